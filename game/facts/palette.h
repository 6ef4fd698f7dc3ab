// The console's 16 standard colours, as the host draws them and as the
// generated sheets carry them.
#ifndef TORVANE_FACTS_PALETTE_H
#define TORVANE_FACTS_PALETTE_H

#include <stdint.h>

constexpr int kPaletteSize = 16;

struct PaletteRgb {
    uint8_t r, g, b;
};

inline constexpr PaletteRgb kStandardColours[kPaletteSize] = {
    {0, 0, 0},       {29, 43, 83},    {126, 37, 83},   {0, 135, 81},
    {171, 82, 54},   {95, 87, 79},    {194, 195, 199}, {255, 241, 232},
    {255, 0, 77},    {255, 163, 0},   {255, 236, 39},  {0, 228, 54},
    {41, 173, 255},  {131, 118, 156}, {255, 119, 168}, {255, 204, 170},
};

#endif
