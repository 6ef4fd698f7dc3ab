// Writing the sheets as indexed BMP files and pictures as PNG.
#ifndef TORVANE_ASSETGEN_IMAGE_FILES_H
#define TORVANE_ASSETGEN_IMAGE_FILES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "facts/palette.h"
#include "sheet.h"

namespace assetgen {

using Rgb = PaletteRgb;

// The console's 16 standard colours; index 0 is black (and transparent on sheets).
inline constexpr const Rgb (&kStandardPalette)[kPaletteSize] = kStandardColours;

// 8-bit indexed BMP, bottom-up rows, a 16-entry colour table of the standard
// palette. The host reads only the indices.
std::vector<uint8_t> encode_indexed_bmp(const Sheet& sheet);

struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    RgbImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
};

void write_png(const std::string& path, const RgbImage& image);

// Writes the bytes, replacing the file; throws SourceError on failure.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen

#endif
