// What a room's level source tells the route search, and changes a designer
// makes to a start state to check what a room needs.
#ifndef TAS_ROOM_HINTS_H
#define TAS_ROOM_HINTS_H

#include <string>
#include <vector>

#include "search.h"
#include "session.h"

namespace tas {

// The levels/ folder of the source tree this program was built from.
const char* default_levels_dir();

// The waypoints room `room`'s source (levels_dir/room_NN.txt) gives for the
// goal: `waypoint` lines for the way out, `fruit-waypoint` lines for the
// fruit. A missing file gives none; a file the build would refuse is an
// error.
bool read_room_waypoints(const std::string& levels_dir, int room, Goal goal, std::vector<Waypoint>& out,
                         std::string& error);

// The start state with another dash count (the player's, and what landing
// restores).
void set_dash_capacity(Snapshot& s, int dashes);

// The start state without its big chest, so without the orb it holds.
void remove_big_chest(Snapshot& s);

}  // namespace tas

#endif
