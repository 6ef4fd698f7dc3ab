// The two picture sheets and the readers of their text sources.
//
// Sprite sources (assets/sprites/*.txt) give one character per pixel:
// "." is index 0 (transparent), "1" to "9" and "a" to "f" the indices 1 to 15.
// A picture starts with a header line, then its rows:
//   cell 26 fruit                 one 8 x 8 cell
//   block 64 2x2 breakable wall   2 cells across, 2 down: 64, 65, 80, 81
// The font source (assets/font.txt) draws each glyph's 3 x 5 pixels with "X".
#ifndef TORVANE_ASSETGEN_SHEET_H
#define TORVANE_ASSETGEN_SHEET_H

#include <stdint.h>

#include <array>
#include <string>

namespace assetgen {

constexpr int kSheetWidth = 128;
constexpr int kSheetHeight = 64;
constexpr int kCellSize = 8;
constexpr int kCellsPerRow = 16;
constexpr int kCellCount = 128;
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

struct Sheet {
    uint8_t pixels[kSheetHeight][kSheetWidth] = {};

    uint8_t cell_pixel(int cell, int x, int y) const {
        return pixels[(cell / kCellsPerRow) * kCellSize + y][(cell % kCellsPerRow) * kCellSize + x];
    }
    uint8_t& cell_pixel(int cell, int x, int y) {
        return pixels[(cell / kCellsPerRow) * kCellSize + y][(cell % kCellsPerRow) * kCellSize + x];
    }
};

struct SpriteSheet {
    Sheet sheet;
    std::array<std::string, kCellCount> names;  // empty for a cell no source draws
};

// Reads one sprite source into `out`; a cell drawn twice is an error.
void read_sprite_source(const std::string& path, SpriteSheet& out);

// Reads every "*.txt" in the directory, in name order.
SpriteSheet read_sprite_sources(const std::string& directory);

// Reads the font source. Capital letters without a drawing of their own take
// the small letter's; every printable character must end up drawn.
Sheet read_font_source(const std::string& path);

}  // namespace assetgen

#endif
