// The toolkit's route search from the studio's cursor, on a thread of its
// own so the window goes on showing its progress. The game library holds
// one state for the whole process: while the search runs, the studio lends
// it the game and must not step, save or load it; finishing gives the game
// back exactly as it was lent (its state and the studio's host).
#ifndef STUDIO_CURSOR_SEARCH_H
#define STUDIO_CURSOR_SEARCH_H

#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search.h"
#include "session.h"
#include "torvane.h"

namespace studio {

struct CursorSearchSettings {
    tas::SearchOptions options;  // goal, hold, frames, nodes, weight, min window, waypoints
    std::string levels_dir;      // where the rooms' level sources are
    bool room_waypoints = true;  // the room's own waypoints, when options has none
};

struct SearchProgress {
    long expanded = 0;
    long stored = 0;
    double closest = 0;  // least distance to the goal met, in frames
    double seconds = 0;
};

class CursorSearch {
public:
    CursorSearch() = default;
    ~CursorSearch();
    CursorSearch(const CursorSearch&) = delete;
    CursorSearch& operator=(const CursorSearch&) = delete;

    // Starts a search from the game's state as it is now, the state after a
    // frame driven by `previous_word`; `host` is the studio's host, put back
    // when the search is finished. False, lending nothing, with the reason
    // when the state is not in a room the search can leave or the room's
    // level source is refused.
    bool start(const CursorSearchSettings& settings, uint16_t previous_word, HostCallFn host, std::string& why);
    bool running() const { return thread_.joinable(); }
    // The search has ended: finish() returns at once.
    bool done() const { return done_.load(); }
    SearchProgress progress() const;
    int room() const { return room_; }
    // Asks the search to end as soon as it can.
    void stop() { stop_.store(true); }
    // Waits for the search, gives the game back as it was lent, and returns
    // what was found; `verified` says the words were run again from the
    // start and reach the goal.
    tas::SearchResult finish(bool* verified);

private:
    std::thread thread_;
    std::atomic<bool> done_{false}, stop_{false};
    mutable std::mutex progress_lock_;
    SearchProgress progress_;
    std::unique_ptr<tas::Snapshot> start_, lent_;
    HostCallFn host_ = nullptr;
    int room_ = -1;
    tas::SearchResult result_;
    bool verified_ = false;
};

}  // namespace studio

#endif
