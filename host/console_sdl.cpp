/*
 * Connects the console to SDL surfaces: it turns surfaces into PixelBuffer views and back, swaps
 * and frees the sheet surfaces a console draws from, and pushes a finished picture to the window.
 */
#include "console_sdl.h"

PixelBuffer surface_pixels(SDL_Surface* surface) {
    if (!surface) return PixelBuffer{};
    return PixelBuffer{static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

SDL_Surface* surface_over(const PixelBuffer& picture) {
    if (!picture.pixels) return nullptr;
    // The masks name red as the lowest 8 bits of each 32-bit pixel and alpha as the highest.
    return SDL_CreateRGBSurfaceFrom(picture.pixels, picture.width, picture.height, 32, picture.pitch, 0x000000FF,
                                    0x0000FF00, 0x00FF0000, 0xFF000000);
}

void use_sheets(Console& c, const SheetSurfaces& held) {
    c.sprite_sheet = surface_pixels(held.sprites);
    c.font_sheet = surface_pixels(held.font);
}

void replace_sheets(Console& c, SheetSurfaces& held, SDL_Surface* sprites, SDL_Surface* font) {
    // A sheet kept in place is not freed.
    if (held.sprites && held.sprites != sprites) SDL_FreeSurface(held.sprites);
    if (held.font && held.font != font) SDL_FreeSurface(held.font);
    held.sprites = sprites;
    held.font = font;
    // Pointing the console at the sheets again after the swap keeps it from reading a sheet that
    // was just freed.
    use_sheets(c, held);
}

void present_surface(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Surface* picture) {
    SDL_UpdateTexture(texture, nullptr, picture->pixels, picture->pitch);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Null rectangles copy the whole texture, stretched over the whole render target.
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}
