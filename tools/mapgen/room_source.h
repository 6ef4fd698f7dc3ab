// Room sources: the readable text form of the mountain, one file per room,
// and their conversion into the host's tile map.
#ifndef TORVANE_ROOM_SOURCE_H
#define TORVANE_ROOM_SOURCE_H

#include <stdint.h>

#include <string>

#include "facts/tiles.h"

constexpr int kMountainBytes = kMapBytes;

struct RoomTiles {
    uint8_t tile[kRoomCells][kRoomCells] = {};  // [row][column]
};

// Parses one room source. `name` prefixes every error ("room_03.txt:7: ...").
// `room` only varies the inner-ground pieces. On failure returns false with
// the reason in `error`; `out` is then left unspecified.
bool parse_room(const std::string& text, const std::string& name, int room, RoomTiles& out,
                std::string& error);

// Reads levels/room_00.txt .. room_31.txt into the 128 x 64 map.
bool build_mountain(const std::string& levels_dir, uint8_t (&map)[kMountainBytes], std::string& error);

// C++ source defining kMountainMap with the given bytes.
std::string mountain_source(const uint8_t (&map)[kMountainBytes]);

// Writes a room's cells into the map at its place in the 8 x 4 grid.
void place_room(const RoomTiles& room, int number, uint8_t (&map)[kMountainBytes]);

#endif
