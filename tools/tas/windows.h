// How exact a route is: for every press and release of a button while one
// room is current, how many frames it may come later or earlier, everything
// else held at its frame, with the room still passed.
#ifndef TAS_WINDOWS_H
#define TAS_WINDOWS_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "playback.h"
#include "search.h"
#include "session.h"

namespace tas {

// Shifts are tried up to this many frames each way.
constexpr int kMostWindowShift = 8;
// A shifted route has this many frames past the recorded goal frame to
// pass the room before it counts as failed.
constexpr long kWindowGraceFrames = 120;

// One press or release and how far it may move.
struct EdgeWindow {
    long frame = 0;   // the first frame it drives
    int button = 0;   // 0 to 5
    bool press = false;
    int early = 0, late = 0;  // frames it may move each way, every shift between included
    int window() const { return 1 + early + late; }
};

struct RouteWindows {
    bool passed = false;  // the words pass the room at all
    long entry_frame = -1;
    long goal_frame = -1;  // the frame whose step passes the room
    std::vector<EdgeWindow> edges;
    // The edge with the smallest window (the first of equals), or -1.
    int tightest() const;
};

// The words of a route by absolute frame, and where they may be moved.
struct WindowRoute {
    // The state before `entry_frame`, the first frame driven in the room.
    const Snapshot* entry = nullptr;
    long entry_frame = 0;
    // Frames before this one are not the route's to move (the lead-in, or
    // the part of a room a search was given): no edge lies or moves there.
    long first_movable = 0;
    // The word driving any frame (the frame before first_movable included).
    std::function<uint16_t(long frame)> word_at;
    int room = 0;
    Goal goal = Goal::exit;
};

// Runs the route from its entry state and measures every edge's window. The
// game's state afterwards is unspecified.
RouteWindows measure_windows(const WindowRoute& route);

// Runs a playback file as the host does up to room `room`, then measures
// its edges there. False with a reason when the file never enters it.
bool measure_file_windows(const PlaybackFile& file, int room, Goal goal, RouteWindows& out, std::string& why);

// The button's name in words ("left", "jump", ...).
const char* button_name(int button);

}  // namespace tas

#endif
