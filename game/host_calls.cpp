/*
 * Holds a single host callback and turns each typed console service into one call of it: a
 * HOSTCALL code followed by that service's arguments in a fixed order. Torvane_VC_set_call_func
 * installs the callback, and every wrapper goes through call(), which checks it on each use. With
 * no callback installed, nothing is sent, the void services do nothing, host_tile_get answers 0
 * and the bool services answer false.
 */
#include "host_calls.h"

namespace {
// The one callback every wrapper shares; it stays null until the host installs one.
HostCallFn Torvane_VC_call = nullptr;
}

// Replaces any earlier callback; passing null takes the host away again.
extern "C" void Torvane_VC_set_call_func(HostCallFn callback) { Torvane_VC_call = callback; }

bool host_call_installed() { return Torvane_VC_call != nullptr; }

// Forwards one call; with no host there is nobody to answer, so 0.
template <typename... Args>
static int call(int code, Args... args) {
    // The arguments go to the callback exactly as given, so each wrapper fixes the order and the
    // types the host sees.
    return Torvane_VC_call ? Torvane_VC_call(code, args...) : 0;
}

void host_music(int track, int fade_ms, int extra) { call(HOSTCALL_MUSIC, track, fade_ms, extra); }
void host_sprite(int n, int x, int y, bool flip_x, bool flip_y) {
    // Two fixed 1s go between the position and the flips, and the flips go as 0 or 1, not as
    // bools.
    call(HOSTCALL_SPRITE, n, x, y, 1, 1, flip_x ? 1 : 0, flip_y ? 1 : 0);
}
// Any nonzero answer counts as pressed.
bool host_button(int button) { return call(HOSTCALL_BUTTON, button) != 0; }
void host_sound(int n) { call(HOSTCALL_SOUND, n); }
void host_palette(int colour, int replacement) { call(HOSTCALL_PALETTE, colour, replacement); }
void host_palette_reset() { call(HOSTCALL_PALETTE_RESET); }
void host_circle_fill(int x, int y, int radius, int colour) { call(HOSTCALL_CIRCLE_FILL, x, y, radius, colour); }
void host_print(const char* text, int x, int y, int colour) { call(HOSTCALL_PRINT, text, x, y, colour); }
void host_rect_fill(int x0, int y0, int x1, int y1, int colour) {
    call(HOSTCALL_RECT_FILL, x0, y0, x1, y1, colour);
}
void host_line(int x0, int y0, int x1, int y1, int colour) { call(HOSTCALL_LINE, x0, y0, x1, y1, colour); }
// With no host this is 0, so every cell reads as kTileEmpty.
int host_tile_get(int cell_x, int cell_y) { return call(HOSTCALL_TILE_GET, cell_x, cell_y); }
void host_camera(int x, int y) { call(HOSTCALL_CAMERA, x, y); }
bool host_tile_flag(int tile, int flag) { return call(HOSTCALL_TILE_FLAG, tile, flag) != 0; }
void host_map_draw(int cell_x, int cell_y, int screen_x, int screen_y, int w, int h, int layer) {
    call(HOSTCALL_MAP_DRAW, cell_x, cell_y, screen_x, screen_y, w, h, layer);
}
