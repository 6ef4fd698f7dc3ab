// The virtual console's drawing and tile services on plain pixel buffers.
//
// Everything works in console pixels (128 x 128). The picture stores each
// console pixel as a square block (4 x 4 in the 512 x 512 screen_image; the
// block size is the picture's width / 128, so a tool may own a smaller
// picture), and the sheets store each of their pixels as a 4 x 4 block of a
// palette index. No window and no SDL are needed: a Console is a small
// context that any program can own, the desktop host over its SDL surfaces
// and the web page over the canvas's pixels alike.
#ifndef TORVANE_CONSOLE_H
#define TORVANE_CONSOLE_H

#include <stdarg.h>
#include <stdint.h>

#include "facts/palette.h"

constexpr int kConsoleSize = 128;  // console pixels in each direction
constexpr int kSheetScale = 4;     // sheet pixels per console pixel

struct ConsoleColour {
    uint8_t r, g, b, unused;
};

extern const ConsoleColour standard_palette[kPaletteSize];

// Pixels someone else owns. A picture holds 32-bit pixels, bytes R, G, B, A
// in memory (the desktop host's screen image and a browser canvas's image
// data alike); a sheet holds one palette index per byte.
struct PixelBuffer {
    uint8_t* pixels = nullptr;  // null: nothing to draw on or from
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next
};

// The host calls that are not drawing: buttons, sounds and music. A null
// entry answers 0 and does nothing, so a tool without audio leaves them out.
// Each service is handed owner, the context that answers it.
struct ConsoleServices {
    void* owner = nullptr;
    int (*button)(void* owner, int b) = nullptr;
    int (*sound)(void* owner, int n) = nullptr;
    void (*music)(void* owner, int track, int fade_ms) = nullptr;
};

struct Console {
    PixelBuffer picture;       // at least 128 x 128 to be drawn on
    PixelBuffer sprite_sheet;  // palette indices, or empty
    PixelBuffer font_sheet;
    ConsoleColour draw_palette[kPaletteSize];
    int camera_x = 0;
    int camera_y = 0;
    bool screenshake_enabled = true;
    const uint8_t* tile_map = nullptr;    // 128 x 64 bytes, row-major; null reads as empty
    const uint8_t* tile_flags = nullptr;  // 128 bytes; null reads as no flags
    ConsoleServices services;

    // draw_palette as the picture's 32-bit pixels, refreshed lazily.
    uint32_t mapped[kPaletteSize] = {};
    bool mapped_dirty = true;
};

// A console on the given picture with the standard palette, the shipped map
// and flag table, camera 0, 0 and screen shake on.
void console_init(Console& c, PixelBuffer picture);

// The one console that host_call serves.
void console_install(Console* c);
Console* console_installed();

// The host's HostCallFn: applies the camera rule, then serves the code on
// the installed console. Codes outside 0..13 answer 0.
int host_call(int code, ...);
int console_call(Console& c, int code, va_list args);

// Colour number c as a palette index: its low byte, taken as a signed
// 8-bit value, modulo 16 and never negative (so -1 is 15).
inline int colour_index(int c) { return c & 15; }

void palette_reset(Console& c);
// Entry a becomes standard colour b; either outside 0..15 changes nothing.
void palette_set(Console& c, int a, int b);

// The two routines every drawing code is built from. Positions are console
// pixels already moved by the camera.
void blit_cell(Console& c, const PixelBuffer& sheet, int sx, int sy, int w, int h, int dx, int dy,
               int colour, bool mirror);
void draw_line(Console& c, int x0, int y0, int x1, int y1, int colour);
// Fills w x h console pixels at (x, y), clipped to the picture.
void fill_rect(Console& c, int x, int y, int w, int h, int colour);
// Font glyphs, one every 4 pixels, each byte modulo 128; colour 0 (mod 16)
// keeps the glyphs' own colours.
void draw_text(Console& c, const char* text, int x, int y, int colour);

// The services behind the host call codes, camera applied.
void console_sprite(Console& c, int n, int x, int y, int flip_x);
void console_print(Console& c, const char* text, int x, int y, int colour);
void console_rect_fill(Console& c, int x0, int y0, int x1, int y1, int colour);
void console_circle_fill(Console& c, int x, int y, int r, int colour);
// The rows a circle of radius 4 or more around (cx, cy) paints besides its
// upright diameter: row k is covered from column cx - half_width[k] + 1 to
// cx + half_width[k], each end held to 0..511 as lines hold them, or not at
// all for -1. The work is a few searches per picture row whatever the
// arguments; rounds_evaluated counts the circle's rounds it looked at.
struct CircleRows {
    int64_t half_width[kConsoleSize];
    int64_t rounds_evaluated = 0;
};
CircleRows big_circle_rows(int64_t cy, int64_t r);
void console_line(Console& c, int x0, int y0, int x1, int y1, int colour);
void console_map_draw(Console& c, int mx, int my, int sx, int sy, int cw, int ch, int layer);
void console_camera(Console& c, int x, int y);
// Cells outside the 128 x 64 map read as the empty tile 0.
int console_tile_get(const Console& c, int x, int y);
int console_tile_flag(const Console& c, int t, int f);
// Whether tile t is drawn by a map layer.
bool layer_draws(const Console& c, int layer, int t);

#endif
