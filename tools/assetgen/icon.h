// The program's icon: the climber standing on a snowy peak against the
// night sky, drawn from the sprite sheet at any multiple of 16 pixels.
#ifndef TORVANE_ASSETGEN_ICON_H
#define TORVANE_ASSETGEN_ICON_H

#include <stdint.h>

#include <string>
#include <vector>

#include "sheet.h"

namespace assetgen {

constexpr int kIconUnits = 16;  // the icon's own pixels along each side

// RGBA, row by row; size must be a multiple of 16 (each icon pixel becomes a
// square of size / 16). Transparent outside the rounded square.
std::vector<uint8_t> make_icon(const Sheet& sprites, int size);

void write_rgba_png(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace assetgen

#endif
