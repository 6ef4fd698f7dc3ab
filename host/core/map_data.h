// The console's fixed data: the tile map of the mountain and the tile flag
// table. No SDL here: the game's tests and the headless tools use it as is.
#ifndef TORVANE_MAP_DATA_H
#define TORVANE_MAP_DATA_H

#include <stdint.h>

#include "facts/tiles.h"

// Row-major, 128 cells a row: the tile in cell (x, y) is byte y * 128 + x.
extern const uint8_t kMountainMap[kMapBytes];
extern const uint8_t tile_flag_table[kTileCount];

#endif
