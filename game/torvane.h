/* Torvane game library: the whole contract between the game and its hosts.
 *
 * The host installs one callback, seeds, begins, then calls step and render
 * exactly once each per displayed frame. Everything the game shows, hears or
 * asks goes out through the callback as a numbered console service. */
#ifndef TORVANE_H
#define TORVANE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every argument is an int, except the first argument of HOSTCALL_PRINT,
 * which is a NUL-terminated byte string. */
typedef int (*HostCallFn)(int code, ...);

enum {
    HOSTCALL_MUSIC = 0,          /* track, fade ms, ignored        -> 0 */
    HOSTCALL_SPRITE = 1,         /* n, x, y, w, h, flip_x, flip_y  -> 0 */
    HOSTCALL_BUTTON = 2,         /* button                         -> 1 held, 0 not */
    HOSTCALL_SOUND = 3,          /* sound                          -> 0 */
    HOSTCALL_PALETTE = 4,        /* colour, replacement            -> 0 */
    HOSTCALL_PALETTE_RESET = 5,  /*                                -> 0 */
    HOSTCALL_CIRCLE_FILL = 6,    /* x, y, radius, colour           -> 0 */
    HOSTCALL_PRINT = 7,          /* text, x, y, colour             -> 0 */
    HOSTCALL_RECT_FILL = 8,      /* x0, y0, x1, y1, colour         -> 0 */
    HOSTCALL_LINE = 9,           /* x0, y0, x1, y1, colour         -> 0 */
    HOSTCALL_TILE_GET = 10,      /* cell x, cell y                 -> tile */
    HOSTCALL_CAMERA = 11,        /* x, y                           -> 0 */
    HOSTCALL_TILE_FLAG = 12,     /* tile, flag                     -> 1 set, 0 not */
    HOSTCALL_MAP_DRAW = 13       /* cx, cy, sx, sy, w, h, layer    -> 0 */
};

enum {
    TORVANE_BUTTON_LEFT = 0,
    TORVANE_BUTTON_RIGHT = 1,
    TORVANE_BUTTON_UP = 2,
    TORVANE_BUTTON_DOWN = 3,
    TORVANE_BUTTON_JUMP = 4,
    TORVANE_BUTTON_DASH = 5
};

/* The Torvane_VC_ prefix and these names are fixed by the outside contract:
 * hosts built elsewhere link against them. */
void Torvane_VC_set_call_func(HostCallFn callback);
void Torvane_VC_seed_rng(uint32_t seed);
void Torvane_VC_begin(void);
void Torvane_VC_step(void);
void Torvane_VC_render(void);
unsigned Torvane_VC_state_size(void);
void Torvane_VC_save_state(void* block);
void Torvane_VC_load_state(const void* block);

#ifdef __cplusplus
}
#endif

#endif
