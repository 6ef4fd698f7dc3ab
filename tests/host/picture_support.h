// Small pictures for the host's drawing tests: a 512 x 512 screen image like
// the program's, sheets built from console-resolution patterns, and a reader
// that turns a region of the picture back into palette digits.
#ifndef TORVANE_PICTURE_SUPPORT_H
#define TORVANE_PICTURE_SUPPORT_H

#include <SDL.h>

#include <functional>
#include <string>

#include "console.h"
#include "console_sdl.h"

// The screen image's format: 32 bits, bytes R, G, B, A in memory.
SDL_Surface* make_screen_image(int size = 512);

// An 8-bit sheet of w x h console pixels (stored 4 x 4 each) whose pixel
// (x, y) holds index(x, y).
SDL_Surface* make_sheet(int w, int h, const std::function<int(int, int)>& index);

// Fills the picture with a colour no palette entry has.
void clear_picture(const PixelBuffer& picture);
inline void clear_picture(SDL_Surface* picture) { clear_picture(surface_pixels(picture)); }

// The standard colour at a console pixel as a hex digit, '.' where the
// picture was not drawn, '?' for any other colour (an opaque one included).
// Checks that the block of picture pixels is uniform ('!' otherwise).
char console_pixel(const PixelBuffer& picture, int x, int y);

// Rows of console_pixel, separated by '\n'.
std::string region(const PixelBuffer& picture, int x, int y, int w, int h);
inline std::string region(SDL_Surface* picture, int x, int y, int w, int h) {
    return region(surface_pixels(picture), x, y, w, h);
}

// A console owning its picture and sheets, freed at the end of the test.
struct TestConsole {
    TestConsole();
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
    // Frees the sheets held and draws from these (either may be null).
    void set_sheets(SDL_Surface* sprites, SDL_Surface* font) { replace_sheets(c, sheets, sprites, font); }
    Console c;
    SDL_Surface* screen = nullptr;
    SheetSurfaces sheets;
};

#endif
