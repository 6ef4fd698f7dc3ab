// The console over SDL software surfaces: the desktop host and the tools own
// their picture and sheets as surfaces and hand the console views of them.
#ifndef TORVANE_CONSOLE_SDL_H
#define TORVANE_CONSOLE_SDL_H

#include <SDL.h>

#include "console.h"

// The surface's pixels, or an empty buffer for null. A picture must be
// 32-bit with bytes R, G, B, A in memory (masks 0xFF, 0xFF00, 0xFF0000,
// 0xFF000000); a sheet 8-bit. The pixels are read without locking, so a
// sheet must never be blitted by SDL (that would run-length encode it).
PixelBuffer surface_pixels(SDL_Surface* surface);

// A surface of the picture's layout over a pixel buffer's memory, for SDL's
// own blits; free it with SDL_FreeSurface (the pixels stay the buffer's).
SDL_Surface* surface_over(const PixelBuffer& picture);

// The sheet surfaces a console draws from, owned by whoever owns the console.
struct SheetSurfaces {
    SDL_Surface* sprites = nullptr;
    SDL_Surface* font = nullptr;
};

// Frees the sheets held (unless passed again) and takes these (either may
// be null) as the console's sheets.
void replace_sheets(Console& c, SheetSurfaces& held, SDL_Surface* sprites, SDL_Surface* font);
// Points the console at the sheets held, after they were loaded into place.
void use_sheets(Console& c, const SheetSurfaces& held);

// Shows a whole picture in the window: copied into the streaming texture
// and drawn over the whole window, cleared to black first.
void present_surface(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Surface* picture);

#endif
