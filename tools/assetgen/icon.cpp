/*
 * Builds a 16-by-16 icon, then scales it up into an RGBA buffer and writes it as a PNG. Each icon
 * pixel is chosen in a fixed order: the four corners are transparent, then any non-zero pixel of
 * the climber's sprite cell, then a widening peak with snow on its top two rows, and sky
 * everywhere else. make_icon repeats each icon pixel over a scale-by-scale square. write_rgba_png
 * hands such a buffer to libpng one row at a time.
 */
#include "icon.h"

#include <png.h>
#include <stdio.h>

#include "image_files.h"
#include "text_source.h"

namespace assetgen {

namespace {

constexpr int kClimberCell = 1;  // standing
constexpr int kSky = 1, kRock = 5, kSnow = 7;

// Palette index of icon pixel (x, y), or -1 for transparent.
int icon_pixel(const Sheet& sprites, int x, int y) {
    // Only the four corner pixels are cut away, which gives the rounded square.
    const int last = kIconUnits - 1;
    const bool corner = (x == 0 || x == last) && (y == 0 || y == last);
    if (corner) return -1;
    // The climber stands with its boots on row 8, on the peak's top.
    const int cx = x - 4, cy = y - 1;
    if (cx >= 0 && cx < kCellSize && cy >= 0 && cy < kCellSize) {
        // Sprite index 0 counts as see-through here, so the peak or the sky shows between the
        // climber's pixels.
        const uint8_t p = sprites.cell_pixel(kClimberCell, cx, cy);
        if (p != 0) return p;
    }
    // The peak: one pixel wider each side every row down from row 9.
    if (y >= 9) {
        // Worked rows: y 9 gives half 1, so x 7 and 8; y 10 gives half 2, so x 6 to 9, still snow;
        // from y 11 the pixels are rock; y 15 gives half 7, so x 1 to 14.
        const int half = y - 8;
        if (x >= 8 - half && x < 8 + half) return y <= 10 ? kSnow : kRock;
    }
    return kSky;
}

}  // namespace

std::vector<uint8_t> make_icon(const Sheet& sprites, int size) {
    if (size <= 0 || size % kIconUnits != 0) throw SourceError("an icon's size must be a multiple of 16");
    // For size 48 the scale is 3, so output pixel (47, 5) reads icon pixel (15, 1).
    const int scale = size / kIconUnits;
    // The buffer starts at zero, so every skipped pixel stays fully transparent black.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int index = icon_pixel(sprites, x / scale, y / scale);
            if (index < 0) continue;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            const Rgb& c = kStandardPalette[index];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return rgba;
}

void write_rgba_png(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) throw SourceError(path + ": cannot be written");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng long-jumps back to this setjmp on any later encoding error, so the same cleanup and
    // throw run for both early and late failures.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        throw SourceError(path + ": PNG encoding failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is width times 4 bytes, so rgba must hold at least height times width times 4
    // bytes.
    for (int y = 0; y < height; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

}  // namespace assetgen
