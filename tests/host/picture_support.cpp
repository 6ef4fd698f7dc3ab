#include "picture_support.h"

#include <string.h>

namespace {
constexpr uint32_t kUndrawn = 0x12345678;
}

SDL_Surface* make_screen_image(int size) {
    return SDL_CreateRGBSurface(0, size, size, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

SDL_Surface* make_sheet(int w, int h, const std::function<int(int, int)>& index) {
    SDL_Surface* sheet = SDL_CreateRGBSurface(0, w * 4, h * 4, 8, 0, 0, 0, 0);
    for (int y = 0; y < h * 4; ++y) {
        uint8_t* row = static_cast<uint8_t*>(sheet->pixels) + y * sheet->pitch;
        for (int x = 0; x < w * 4; ++x) row[x] = static_cast<uint8_t>(index(x / 4, y / 4));
    }
    return sheet;
}

void clear_picture(SDL_Surface* picture) { SDL_FillRect(picture, nullptr, kUndrawn); }

namespace {
uint32_t raw_pixel(const SDL_Surface* picture, int x, int y) {
    uint32_t v;
    memcpy(&v, static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch + x * 4, 4);
    return v;
}
}  // namespace

char console_pixel(const SDL_Surface* picture, int x, int y) {
    const int scale = picture->w / 128;
    const uint32_t v = raw_pixel(picture, x * scale, y * scale);
    for (int m = 0; m < scale; ++m)
        for (int k = 0; k < scale; ++k)
            if (raw_pixel(picture, x * scale + k, y * scale + m) != v) return '!';
    if (v == kUndrawn) return '.';
    for (int i = 0; i < 16; ++i) {
        const ConsoleColour& col = standard_palette[i];
        if (v == SDL_MapRGB(picture->format, col.r, col.g, col.b)) return "0123456789abcdef"[i];
    }
    return '?';
}

std::string region(const SDL_Surface* picture, int x, int y, int w, int h) {
    std::string out;
    for (int j = 0; j < h; ++j) {
        if (j) out += '\n';
        for (int i = 0; i < w; ++i) out += console_pixel(picture, x + i, y + j);
    }
    return out;
}

TestConsole::TestConsole() {
    console_init(c, make_screen_image());
    clear_picture(c.picture);
}

TestConsole::~TestConsole() {
    SDL_FreeSurface(c.picture);
    SDL_FreeSurface(c.sprite_sheet);
    SDL_FreeSurface(c.font_sheet);
}
