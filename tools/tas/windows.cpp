#include "windows.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "facts/buttons.h"
#include "input.h"

namespace tas {

namespace {

// Same block but for the objects' ids (they count objects made since the
// process started): the same future from here on.
bool same_state(const uint8_t* a, const uint8_t* b) {
    size_t at = 0;
    for (int slot = 0; slot < off::slots; ++slot) {
        const size_t id = off::object_pool + off::record * static_cast<size_t>(slot) + off::id;
        if (memcmp(a + at, b + at, id - at) != 0) return false;
        at = id + 2;
    }
    return memcmp(a + at, b + at, kStateSize - at) == 0;
}

// A route longer than this in one room is taken as not passing it.
constexpr long kMostRoomFrames = 20000;

bool bit_of(uint16_t word, int button) { return ((word >> button) & 1u) != 0; }

class WindowRun {
public:
    explicit WindowRun(const WindowRoute& route) : route_(route) {}

    RouteWindows measure() {
        RouteWindows out;
        out.entry_frame = route_.entry_frame;
        if (!record_route(out)) return out;
        out.passed = true;
        const long first = std::max(route_.entry_frame, route_.first_movable);
        for (long f = first; f <= out.goal_frame; ++f) {
            const uint16_t now = route_.word_at(f), before = route_.word_at(f - 1);
            for (int b = 0; b < kGameButtonCount; ++b) {
                if (bit_of(now, b) == bit_of(before, b)) continue;
                EdgeWindow e;
                e.frame = f;
                e.button = b;
                e.press = bit_of(now, b);
                measure_edge(e, first);
                out.edges.push_back(e);
            }
        }
        return out;
    }

private:
    // Runs the route as it is, once to find its goal frame, then again
    // keeping the state before every frame of the room. False when it does
    // not pass the room.
    bool record_route(RouteWindows& out) {
        deaths_ = route_.entry->view().deaths();
        route_.entry->load();
        long goal = -1;
        for (long f = route_.entry_frame; f < route_.entry_frame + kMostRoomFrames && goal < 0; ++f) {
            Session::frame(route_.word_at(f));
            now_->save();
            if (now_->view().deaths() != deaths_) return false;
            if (reached_goal(now_->view(), route_.room, route_.goal)) goal = f;
            // Out of the room some other way (the goal was the fruit).
            else if (now_->view().room() != route_.room) return false;
        }
        if (goal < 0) return false;
        out.goal_frame = goal_frame_ = goal;
        route_.entry->load();
        for (long f = route_.entry_frame; f <= goal; ++f) {
            before_.emplace_back(new Snapshot);
            before_.back()->save();
            Session::frame(route_.word_at(f));
        }
        return true;
    }

    // Each way, shift by shift until one fails, stopping short of the same
    // button's next edge and of the first frame the route may move.
    void measure_edge(EdgeWindow& e, long first) {
        int late = 0;
        for (int d = 1; d <= kMostWindowShift; ++d) {
            if (edge_at(e.frame + d, e.button)) break;  // onto the next edge
            if (!shifted_passes(e, d)) break;
            late = d;
        }
        int early = 0;
        for (int d = 1; d <= kMostWindowShift; ++d) {
            if (e.frame - d < first || edge_at(e.frame - d, e.button)) break;
            if (!shifted_passes(e, -d)) break;
            early = d;
        }
        e.early = early;
        e.late = late;
    }

    bool edge_at(long frame, int button) const {
        return bit_of(route_.word_at(frame), button) != bit_of(route_.word_at(frame - 1), button);
    }

    // The route with one edge moved by `shift` frames: between its old and
    // new frame the button holds what it held before the edge (moved later)
    // or after it (moved earlier).
    bool shifted_passes(const EdgeWindow& e, int shift) {
        const long from = shift > 0 ? e.frame : e.frame + shift;
        const long to = shift > 0 ? e.frame + shift : e.frame;  // frames [from, to) are changed
        const uint16_t mask = button_bit(e.button);
        const uint16_t held = shift > 0 ? (e.press ? 0 : mask) : (e.press ? mask : 0);
        before_[static_cast<size_t>(from - route_.entry_frame)]->load();
        for (long f = from; f <= goal_frame_ + kWindowGraceFrames; ++f) {
            uint16_t w = route_.word_at(f);
            if (f < to) w = static_cast<uint16_t>((w & ~mask) | held);
            Session::frame(w);
            now_->save();
            if (now_->view().deaths() != deaths_) return false;
            if (reached_goal(now_->view(), route_.room, route_.goal)) return true;
            if (now_->view().room() != route_.room) return false;
            // Back on the recorded route: it passes as that one does.
            if (f + 1 >= to && f + 1 <= goal_frame_ &&
                same_state(now_->bytes, before_[static_cast<size_t>(f + 1 - route_.entry_frame)]->bytes))
                return true;
        }
        return false;
    }

    const WindowRoute& route_;
    std::vector<std::unique_ptr<Snapshot>> before_;
    std::unique_ptr<Snapshot> now_{new Snapshot};
    int deaths_ = 0;
    long goal_frame_ = 0;
};

}  // namespace

int RouteWindows::tightest() const {
    int best = -1;
    for (size_t i = 0; i < edges.size(); ++i)
        if (best < 0 || edges[i].window() < edges[static_cast<size_t>(best)].window()) best = static_cast<int>(i);
    return best;
}

RouteWindows measure_windows(const WindowRoute& route) {
    const GameLinesToStderr quiet;
    WindowRun run(route);
    return run.measure();
}

bool measure_file_windows(const PlaybackFile& file, int room, Goal goal, RouteWindows& out, std::string& why) {
    std::unique_ptr<Snapshot> entry(new Snapshot);
    long f = 0;
    {
        const GameLinesToStderr quiet;
        Session::start(kPlaybackSeed);
        const long most = kPlaybackLeadFrames + static_cast<long>(file.words.size()) + 1;
        for (; f < most; ++f) {
            entry->save();
            if (entry->view().room() == room) break;
            Session::frame(playback_word(file, f));
        }
    }
    if (entry->view().room() != room) {
        why = "the file never enters room " + std::to_string(room);
        return false;
    }
    WindowRoute route;
    route.entry = entry.get();
    route.entry_frame = f;
    route.first_movable = kPlaybackLeadFrames;
    route.word_at = [&file](long frame) { return playback_word(file, frame); };
    route.room = room;
    route.goal = goal;
    out = measure_windows(route);
    return true;
}

const char* button_name(int button) { return input_action_name(button); }

}  // namespace tas
