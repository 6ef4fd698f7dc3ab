/*
 * Reads a room's waypoints for the route search from its level source, and rewrites a start
 * snapshot's bytes in place: the dash count in the game state and in the player's record, and the
 * big chest's record taken out of the object pool.
 */
#include "room_hints.h"

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "cli.h"
#include "room_source.h"

namespace tas {

const char* default_levels_dir() { return TAS_LEVELS_DIR; }

bool read_room_waypoints(const std::string& levels_dir, int room, Goal goal, std::vector<Waypoint>& out,
                         std::string& error) {
    // Cleared first, so a failed parse leaves no waypoints behind.
    out.clear();
    if (!is_directory(levels_dir.c_str())) {
        error = "the levels folder '" + levels_dir + "' does not exist";
        return false;
    }
    char file[32];
    // Room 3 gives "/room_03.txt".
    snprintf(file, sizeof file, "/room_%02d.txt", room);
    const std::string path = levels_dir + file;
    std::ifstream in(path, std::ios::binary);
    // An unopenable file is not an error: the room gives no waypoints.
    if (!in) return true;
    std::ostringstream text;
    text << in.rdbuf();
    RoomTiles tiles;
    if (!parse_room(text.str(), path, room, tiles, error)) return false;
    const RoomWaypoints& w = tiles.waypoints;
    const RoomPoint* points = goal == Goal::fruit ? w.fruit : w.exit;
    const int count = goal == Goal::fruit ? w.fruit_count : w.exit_count;
    for (int i = 0; i < count; ++i) out.push_back(Waypoint{points[i].x, points[i].y, points[i].at_key});
    return true;
}

namespace {

void write_i32(uint8_t* at, int32_t v) { memcpy(at, &v, 4); }

}  // namespace

void set_dash_capacity(Snapshot& s, int dashes) {
    write_i32(s.bytes + off::dash_capacity, dashes);
    const int player = s.view().find(kPlayer);
    // Without a player record only the capacity is written.
    if (player >= 0)
        write_i32(s.bytes + off::object_pool + off::record * static_cast<size_t>(player) + off::dashes_left, dashes);
}

void remove_big_chest(Snapshot& s) {
    // Finds again after each removal because records shift, so every big chest goes.
    for (int slot = s.view().find(kBigChest); slot >= 0; slot = s.view().find(kBigChest)) {
        // The pool has no gaps: the later records move down one.
        uint8_t* pool = s.bytes + off::object_pool;
        const size_t at = off::record * static_cast<size_t>(slot);
        memmove(pool + at, pool + at + off::record, off::record * static_cast<size_t>(off::slots - 1 - slot));
        // The last record now duplicates its neighbour; zeroing it leaves none twice.
        memset(pool + off::record * static_cast<size_t>(off::slots - 1), 0, off::record);
    }
}

}  // namespace tas
