/*
 * Builds the SDL surfaces the drawing tests use and reads their pictures back as text.
 * clear_picture fills a picture with kUndrawn before drawing, so console_pixel can tell untouched
 * pixels from palette colours and from blocks that are not uniform. TestConsole ties a Console to
 * its own screen image and frees both when the test ends.
 */
#include "picture_support.h"

#include <string.h>

namespace {
// console_pixel reports '.' for this value, so any pixel still holding it was never drawn.
constexpr uint32_t kUndrawn = 0x12345678;
}

SDL_Surface* make_screen_image(int size) {
    return SDL_CreateRGBSurface(0, size, size, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

SDL_Surface* make_sheet(int w, int h, const std::function<int(int, int)>& index) {
    SDL_Surface* sheet = SDL_CreateRGBSurface(0, w * 4, h * 4, 8, 0, 0, 0, 0);
    for (int y = 0; y < h * 4; ++y) {
        uint8_t* row = static_cast<uint8_t*>(sheet->pixels) + y * sheet->pitch;
        // Each console pixel fills a 4 x 4 block, so sheet pixel (9, 5) takes index(2, 1). Rows
        // are reached through pitch, which may be wider than the row.
        for (int x = 0; x < w * 4; ++x) row[x] = static_cast<uint8_t>(index(x / 4, y / 4));
    }
    return sheet;
}

void clear_picture(const PixelBuffer& picture) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) memcpy(picture.pixels + y * picture.pitch + x * 4, &kUndrawn, 4);
}

namespace {
uint32_t raw_pixel(const PixelBuffer& picture, int x, int y) {
    uint32_t v;
    memcpy(&v, picture.pixels + y * picture.pitch + x * 4, 4);
    return v;
}
}  // namespace

char console_pixel(const PixelBuffer& picture, int x, int y) {
    // A 512-wide picture gives scale 4, so console pixel (x, y) covers picture pixels 4x to 4x + 3
    // each way, and all 16 must equal the top-left one.
    const int scale = picture.width / 128;
    const uint32_t v = raw_pixel(picture, x * scale, y * scale);
    for (int m = 0; m < scale; ++m)
        for (int k = 0; k < scale; ++k)
            if (raw_pixel(picture, x * scale + k, y * scale + m) != v) return '!';
    if (v == kUndrawn) return '.';
    for (int i = 0; i < 16; ++i) {
        const ConsoleColour& col = standard_palette[i];
        // The digit is given only when the bytes are exactly r, g, b, 255, so a palette colour
        // with any other alpha reads as '?'.
        const uint8_t opaque[4] = {col.r, col.g, col.b, 255};
        if (memcmp(&v, opaque, 4) == 0) return "0123456789abcdef"[i];
    }
    return '?';
}

std::string region(const PixelBuffer& picture, int x, int y, int w, int h) {
    std::string out;
    for (int j = 0; j < h; ++j) {
        if (j) out += '\n';
        for (int i = 0; i < w; ++i) out += console_pixel(picture, x + i, y + j);
    }
    return out;
}

TestConsole::TestConsole() : screen(make_screen_image()) {
    console_init(c, surface_pixels(screen));
    clear_picture(c.picture);
}

// Handing the console null sheets frees the ones it holds before the screen they were drawn onto
// is freed.
TestConsole::~TestConsole() {
    set_sheets(nullptr, nullptr);
    SDL_FreeSurface(screen);
}
