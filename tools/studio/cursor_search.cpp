/*
 * Runs a route search from the game's current state on a background thread, so the studio can keep
 * polling while it works. start saves the current state into start_ and keeps a copy in lent_,
 * checks that the room can be left, attaches the game to the search session, and launches the
 * thread. The thread's watch callback publishes progress under progress_lock_ and keeps the search
 * going until stop_ is set. finish joins the thread, gives the host's call function back, reloads
 * lent_ and returns the result, so start and finish must pair up.
 */
#include "cursor_search.h"

#include <new>

#include "facts/rooms.h"
#include "room_hints.h"
#include "snapshot_view.h"

namespace studio {

CursorSearch::~CursorSearch() {
    // A running search is stopped and joined here, so the thread never outlives the members it
    // uses.
    if (!running()) return;
    stop();
    bool verified = false;
    finish(&verified);
}

bool CursorSearch::start(const CursorSearchSettings& settings, uint16_t previous_word, HostCallFn host,
                         std::string& why) {
    if (running()) {
        why = "a search is running already";
        return false;
    }
    start_.reset(new tas::Snapshot);
    start_->save();
    // The search reads start_ while it runs, and this untouched copy is what finish restores.
    lent_.reset(new tas::Snapshot(*start_));
    const int room = start_->view().room();
    const tas::Goal goal = settings.options.goal;
    // The summit counts as a room for exits but not for fruit.
    if (room < 0 || room > tas::kSummitRoom || (goal == tas::Goal::fruit && room == tas::kSummitRoom)) {
        why = room == tas::kTitleRoom ? "the cursor is on the title, not in a room"
                                      : "the cursor is in no room the search can leave";
        return false;
    }
    tas::SearchOptions options = settings.options;
    if (options.waypoints.empty() && settings.room_waypoints &&
        !tas::read_room_waypoints(settings.levels_dir, room, goal, options.waypoints, why))
        return false;
    options.previous_word = previous_word;
    options.game_lines_to_stderr = false;  // the studio's own lines go on to standard output
    options.progress = false;
    // Returning false asks the search to end early. stop_ is atomic because it is written by the
    // studio and read by the search thread.
    options.watch = [this](const tas::SearchResult& r) {
        {
            std::lock_guard<std::mutex> hold(progress_lock_);
            progress_ = SearchProgress{r.expanded, r.stored, r.closest, r.seconds};
        }
        return !stop_.load();
    };
    room_ = room;
    host_ = host;
    done_.store(false);
    stop_.store(false);
    progress_ = SearchProgress{};
    result_ = tas::SearchResult{};
    verified_ = false;
    // The game is the search's from here until finish().
    tas::Session::attach();
    thread_ = std::thread([this, options] {
        try {
            // result_ and verified_ are written on the thread, so they are read only after finish
            // joins it.
            result_ = tas::search_exit(*start_, options);
            long used = 0;
            // A found route also has to reach the goal when replayed from the saved state before
            // it counts as verified.
            verified_ = result_.found && tas::words_reach_goal(*start_, result_.words, &used, options.goal);
        } catch (const std::bad_alloc&) {
            result_ = tas::SearchResult{};
            result_.stopped_by = "not enough memory for the search's states";
        }
        // Set after bad_alloc too, so the done flag is raised even when the search runs out of
        // memory.
        done_.store(true);
    });
    return true;
}

SearchProgress CursorSearch::progress() const {
    std::lock_guard<std::mutex> hold(progress_lock_);
    return progress_;
}

tas::SearchResult CursorSearch::finish(bool* verified) {
    *verified = false;
    if (!running()) return tas::SearchResult{};
    thread_.join();
    // The game back as it was lent.
    Torvane_VC_set_call_func(host_);
    lent_->load();
    *verified = verified_;
    return result_;
}

}  // namespace studio
