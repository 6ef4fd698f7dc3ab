// The tile map and its tiles: the map's size, the flag bits, the tiles the
// game gives a meaning, the terrain pieces and the room-text legend that the
// level files (and the test rooms) are drawn with.
#ifndef TORVANE_FACTS_TILES_H
#define TORVANE_FACTS_TILES_H

#include <stdint.h>

#include "rooms.h"

constexpr int kMapColumns = kRoomsAcross * kRoomCells;  // 128
constexpr int kMapRows = kRoomsDown * kRoomCells;       // 64
constexpr int kMapBytes = kMapColumns * kMapRows;
constexpr int kTileCount = 128;
// The sprite sheet holds one 8 x 8 cell per tile, 16 to a row: a tile's
// picture sits one row above the tile 16 further on.
constexpr int kSheetCellsAcross = 16;

// Flag numbers HOSTCALL_TILE_FLAG asks about, and their bits in the flag table.
constexpr int kFlagSolidBit = 0;
constexpr int kFlagIceBit = 4;
constexpr uint8_t kFlagSolid = 1u << kFlagSolidBit;
constexpr uint8_t kFlagIce = 1u << kFlagIceBit;

// Map layers HOSTCALL_MAP_DRAW draws: every tile, or only the tiles whose
// flags pass one of the three filters the frame draws in this order.
constexpr int kLayerAll = 0;
constexpr int kLayerBackground = 4;
constexpr int kLayerTerrain = 2;
constexpr int kLayerForeground = 8;

// Tiles that make objects, or that the game otherwise tells apart.
constexpr uint8_t kTileEmpty = 0;
constexpr uint8_t kTileSpawn = 1;
constexpr uint8_t kTileKey = 8;
constexpr uint8_t kTilePlatformLeft = 11;
constexpr uint8_t kTilePlatformRight = 12;
constexpr uint8_t kTileSpikeUp = 17;
constexpr uint8_t kTileSpring = 18;
constexpr uint8_t kTileChest = 20;
constexpr uint8_t kTileBalloon = 22;
constexpr uint8_t kTileFallFloor = 23;
constexpr uint8_t kTileFruit = 26;
constexpr uint8_t kTileSpikeDown = 27;
constexpr uint8_t kTileFlyFruit = 28;
constexpr uint8_t kTileGround = 32;
constexpr uint8_t kTileBackWall = 40;
constexpr uint8_t kTileSpikeRight = 43;
constexpr uint8_t kTileGrass = 44;
constexpr uint8_t kTileSpikeLeft = 59;
constexpr uint8_t kTileFirstPlant = 61;  // the small flowers are 61..63
constexpr int kPlantKinds = 3;
constexpr uint8_t kTileFakeWall = 64;
constexpr uint8_t kTileIce = 66;
constexpr uint8_t kTileMessage = 86;
constexpr uint8_t kTileBigChest = 96;
constexpr uint8_t kTileFlag = 118;

// Terrain pieces by neighbour mask (up 1, right 2, down 4, left 8): the edge,
// corner or inside piece that joins the same material on the masked sides.
inline constexpr uint8_t kGroundPiece[16] = {55, 51, 52, 48, 35, 39, 32, 36, 54, 50, 53, 49, 34, 38, 33, 37};
inline constexpr uint8_t kIcePiece[16] = {66, 67, 68, 69, 82, 83, 84, 85, 98, 99, 100, 101, 114, 115, 116, 117};
constexpr uint8_t kGroundInsideVariant = 72;  // a cracked inside block, now and then

// The room-text legend: symbols with one meaning in every room.
struct LegendSymbol {
    char symbol;
    uint8_t tile;
};
inline constexpr LegendSymbol kFixedLegend[] = {
    {'.', kTileEmpty},        {'"', kTileGrass},        {'P', kTileSpawn},         {'^', kTileSpikeUp},
    {'v', kTileSpikeDown},    {'>', kTileSpikeRight},   {'<', kTileSpikeLeft},     {'S', kTileSpring},
    {'B', kTileBalloon},      {'F', kTileFallFloor},    {'f', kTileFruit},         {'w', kTileFlyFruit},
    {'W', kTileFakeWall},     {'k', kTileKey},          {'c', kTileChest},         {'M', kTileMessage},
    {'C', kTileBigChest},     {'G', kTileFlag},         {'=', kTilePlatformLeft},  {'+', kTilePlatformRight},
};
// Symbols whose tile depends on the cell's neighbours or place.
constexpr char kGroundSymbol = '#';    // a kGroundPiece
constexpr char kIceSymbol = '%';       // a kIcePiece
constexpr char kPlantSymbol = ',';     // one of the plants from kTileFirstPlant
constexpr char kBackWallSymbol = ':';  // kTileBackWall or now and then a variant

// The tile of a fixed symbol, or -1.
constexpr int legend_tile(char symbol) {
    for (const LegendSymbol& entry : kFixedLegend)
        if (entry.symbol == symbol) return entry.tile;
    return -1;
}

#endif
