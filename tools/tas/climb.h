// The recorded climb room by room: a folder holding rooms/room_NN.txt (the
// part of the main path spent in room NN) and full_game.txt (the parts one
// after the other), as tests/replays does.
#ifndef TAS_CLIMB_H
#define TAS_CLIMB_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "search.h"
#include "session.h"

namespace tas {

constexpr int kLastClimbedRoom = kSummitRoom;

// The tests/replays folder of the source tree this program was built from.
const char* default_replay_dir();

std::string room_part_path(const std::string& dir, int room);

// Reads room NN's part; false with a message when it cannot be read.
bool read_room_part(const std::string& dir, int room, std::vector<uint16_t>& words, std::string& error);

// The state in which each room of the climb is entered, from the lead-in
// and the recorded parts: entries[n] for rooms 0 to `last` (nullptr for a
// room the parts do not reach, with the reason in `broken`).
void climb_entry_states(const std::string& dir, int last, std::vector<std::unique_ptr<Snapshot>>& entries,
                        std::string& broken);

// Runs words from a state in the game; true when they leave the room
// through the top in their last frame (the summit: touch the flag), without
// a death.
bool part_clears_room(const Snapshot& entry, const std::vector<uint16_t>& words);

// The search one room's way out gets: its own waypoints, read from the
// level source, unless `options` already has some.
bool room_search_options(const std::string& levels_dir, int room, SearchOptions& options, std::string& error);

// The holds a room is measured at, coarsest first.
constexpr int kMeasuredHolds[] = {8, 6, 5, 4, 3, 2, 1};
constexpr int kMeasuredHoldCount = static_cast<int>(sizeof kMeasuredHolds / sizeof kMeasuredHolds[0]);

struct HoldMeasure {
    int hold = 0;      // 0: not cleared at any hold
    long frames = -1;  // the slowest phase's route at that hold, idle frames included
};

// One hold measure, search by search: the phases the current hold still
// needs and what each answer makes of it. The first phase that fails moves
// the measure to the next hold, so the phases of the old one still running
// elsewhere are moot.
class HoldSearch {
public:
    bool done() const { return done_; }
    const HoldMeasure& result() const { return result_; }
    int hold() const { return done_ ? 0 : kMeasuredHolds[hold_index_]; }
    // The next phase of the current hold not yet handed out, or -1.
    int next_phase();
    // A phase's answer; false when it no longer counts (another phase of
    // its hold failed first).
    bool report(int hold, bool found, long route_frames);

private:
    int hold_index_ = 0;
    int handed_ = 0, passed_ = 0;  // phases of the current hold
    long slowest_ = 0;
    bool done_ = false;
    HoldMeasure result_;
};

// The search of one phase: from `entry` after `phase` idle frames, words
// held `hold` frames each. The route's frames count the idle ones.
SearchResult search_phase(const Snapshot& entry, SearchOptions options, int hold, int phase, long* route_frames);

// The largest hold at which the search reaches the goal from `entry` at
// every phase: after 0 .. hold-1 idle frames, words held `hold` frames each.
// `searches` counts the searches run.
HoldMeasure measure_hold(const Snapshot& entry, const SearchOptions& options, long* searches);

}  // namespace tas

#endif
