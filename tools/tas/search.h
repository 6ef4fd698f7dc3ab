// Best-first search for button words that take the player out of a room
// through its top, or to the flag in the summit room.
#ifndef TAS_SEARCH_H
#define TAS_SEARCH_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "session.h"

namespace tas {

enum class Goal {
    exit,   // out through the top of the room (the flag in the summit room)
    fruit,  // the room's fruit collected
};

// A point the route must pass (within kWaypointReach pixels of the player's
// middle, each way), in pixels from the room's top left corner; or, with
// `at_key`, the room's key, wherever it lies.
struct Waypoint {
    int x = 0, y = 0;
    bool at_key = false;
};
constexpr int kWaypointReach = 8;

struct SearchResult;

struct SearchOptions {
    Goal goal = Goal::exit;
    int hold = 0;                     // frames each chosen word is held; 0 for chosen_hold's choice
    std::vector<Waypoint> waypoints;  // passed in order before the goal counts
    long max_frames = 900;       // deepest path, in frames from the start state
    long max_nodes = 2000000;    // states kept
    size_t arena_mb = 1536;      // room for the kept states, in MiB; fits beside a desktop on 8 GB
    double weight = 2.0;         // how greedily the distance to the goal counts
    double crowding = 1.0;       // frames of delay per state already tried at the same pixel
    bool progress = false;       // a line on stderr every second
    // Every press and release of the route must keep a timing window (as
    // `windows` measures it) of at least this many frames; 1 asks nothing.
    int min_window = 1;
    uint16_t previous_word = 0;  // the word that drove the frame before the start state
    // Called about ten times a second, on the searching thread, with the
    // figures so far; returning false stops the search (kStopStopped). For
    // a program that shows the search's progress and lets it be stopped.
    std::function<bool(const SearchResult&)> watch;
    // The game's own lines (a full object pool) go to standard error while
    // searching, keeping standard output for the words; a program whose
    // other threads go on writing to standard output keeps it as it is.
    bool game_lines_to_stderr = true;
};

// The widest window a search can ask for: shifts of up to 8 frames each way
// are all `windows` tries.
constexpr int kMostSearchedWindow = 9;

struct SearchResult {
    bool found = false;
    std::vector<uint16_t> words;
    int start_room = -1;
    long expanded = 0;   // states taken from the queue
    long stored = 0;     // distinct states kept
    long simulated = 0;  // frames run
    long duplicates = 0;
    size_t arena_used = 0;
    double seconds = 0;      // wall clock
    double cpu_seconds = 0;  // this process's processor time
    const char* stopped_by = "";  // why the search ended without a path
    double closest = 1e9;  // least distance to the goal met, in frames
    double closest_x = 0, closest_y = 0;  // where the player stood then
    // With a window asked for: the found route's tightest window as
    // `windows` measures it (0 for a route with no press or release), and
    // how many routes the search's own bookkeeping passed but that measure
    // did not, so the search went on.
    int tightest = 0;
    long rejected = 0;
};

// Why a search ends without a way.
constexpr const char* kStopFrameLimit = "frame limit";
constexpr const char* kStopExhausted = "no way out: every reachable state was tried";
constexpr const char* kStopNodeLimit = "node limit";
constexpr const char* kStopMemoryFull = "state memory full (all --arena-mb MiB in use; raise it if the machine has more)";
constexpr const char* kStopNotInRoom = "the start state is not in a climbable room";
constexpr const char* kStopStopped = "stopped before it was done";

// The reason of that text (one told by another process), or "".
const char* stop_reason(const char* text);

// The button words tried from each state: nothing, left, right, jump alone
// or with a side, and a dash in each of the eight directions.
extern const uint16_t kSearchWords[];
extern const int kSearchWordCount;

// The frames each chosen word is held: the hold asked for, else one, or
// with a window of W asked for, W but at least kLeastWindowHold. A route
// of words changing every frame is mostly taps boxed in by their
// neighbours, and searching only those costs minutes where W-frame words
// take seconds; words of two frames still missed ways out of rooms 2, 9,
// 11 and 12 that words of three find.
constexpr int kLeastWindowHold = 3;
int chosen_hold(const SearchOptions& options);

// Searches from the given state, which is loaded into the game. The game's
// state afterwards is unspecified.
SearchResult search_exit(const Snapshot& start, const SearchOptions& options);

// A hash of what decides a state's future, as the search tells states apart
// (the clock, smoke, hair and the like left out).
uint64_t future_key(const Snapshot& state);

// Did this state leave start_room (through the top), or touch the flag when
// start_room is the summit? Or collect the fruit of start_room?
bool reached_goal(const SnapshotView& v, int start_room, Goal goal = Goal::exit);

// Replays words from the start state and says whether they reach the goal;
// frames_used gets the frame count at which it was reached.
bool words_reach_goal(const Snapshot& start, const std::vector<uint16_t>& words, long* frames_used,
                      Goal goal = Goal::exit);

}  // namespace tas

#endif
