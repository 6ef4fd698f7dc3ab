// Room sources: the readable text form of the mountain, one file per room,
// and their conversion into the host's tile map.
#ifndef TORVANE_ROOM_SOURCE_H
#define TORVANE_ROOM_SOURCE_H

#include <stdint.h>

#include <string>

#include "facts/tiles.h"

constexpr int kMountainBytes = kMapBytes;

// A point in a room, in pixels from its top left corner (0..127 each way),
// or, on the way to a fruit, wherever the room's key lies.
struct RoomPoint {
    int x = 0, y = 0;
    bool at_key = false;
};

constexpr int kMaxRoomWaypoints = 8;

// Points a route must pass, in order, before its goal: the build ignores
// them; the route search reads them where the way first leads away from the
// goal (to an orb, a key, a spring). A fruit's key is passed after all of
// them unless one of them names it (`fruit-waypoint key`), so a chest far
// from its key can have points on the way back.
struct RoomWaypoints {
    RoomPoint exit[kMaxRoomWaypoints];   // on the way out through the top
    int exit_count = 0;
    RoomPoint fruit[kMaxRoomWaypoints];  // on the way to the room's fruit
    int fruit_count = 0;
};

struct RoomTiles {
    uint8_t tile[kRoomCells][kRoomCells] = {};  // [row][column]
    RoomWaypoints waypoints;
    bool raw = false;  // given tile for tile: kept exactly, never dressed
};

// Parses one room source. `name` prefixes every error ("room_03.txt:7: ...").
// `room` only varies the inner-ground pieces. On failure returns false with
// the reason in `error`; `out` is then left unspecified.
bool parse_room(const std::string& text, const std::string& name, int room, RoomTiles& out,
                std::string& error);

// Dresses a room drawn as a map with its zone's look: the zone's back wall
// pieces, what stands on its rock and hangs under it, distant peaks. Only
// empty cells change, and only to cells that are neither solid nor ice nor
// objects, so the game plays the room the same. Raw rooms stay as given.
void dress_room(RoomTiles& room, int number);

// Reads levels/room_00.txt .. room_31.txt into the 128 x 64 map.
bool build_mountain(const std::string& levels_dir, uint8_t (&map)[kMountainBytes], std::string& error);

// C++ source defining kMountainMap with the given bytes.
std::string mountain_source(const uint8_t (&map)[kMountainBytes]);

// Writes a room's cells into the map at its place in the 8 x 4 grid.
void place_room(const RoomTiles& room, int number, uint8_t (&map)[kMountainBytes]);

#endif
