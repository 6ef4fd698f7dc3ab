/*
 * Plays and re-searches the recorded climb room by room. climb_entry_states plays the lead-in from
 * kPlaybackSeed and then each room's recorded part, keeping a snapshot of the state in which each
 * room is entered. part_clears_room checks one part from such a state. Holds are measured coarsest
 * first: HoldSearch hands out the phases of the current hold and tallies their answers,
 * search_phase runs one search after that many idle frames, and measure_hold drives the two in
 * turn until a hold passes at every phase or none is left.
 */
#include "climb.h"

#include <stdio.h>

#include <algorithm>

#include "playback.h"
#include "room_hints.h"

namespace tas {

const char* default_replay_dir() { return TAS_REPLAY_DIR; }

std::string room_part_path(const std::string& dir, int room) {
    char name[32];
    // %02d pads the number, so room 7 gives "/rooms/room_07.txt". A dir ending in '/' yields a
    // doubled slash.
    snprintf(name, sizeof name, "/rooms/room_%02d.txt", room);
    return dir + name;
}

bool read_room_part(const std::string& dir, int room, std::vector<uint16_t>& words, std::string& error) {
    PlaybackFile file;
    if (!load_playback(room_part_path(dir, room).c_str(), file, error)) return false;
    words = file.words;
    return true;
}

bool part_clears_room(const Snapshot& entry, const std::vector<uint16_t>& words) {
    // The room and the death count are read from the entry snapshot itself, before it is loaded
    // into the game.
    const int room = entry.view().room(), deaths = entry.view().deaths();
    std::unique_ptr<Snapshot> now(new Snapshot);
    entry.load();
    for (size_t i = 0; i < words.size(); ++i) {
        Session::frame(words[i]);
        // Each frame is saved into `now` so that its view shows the state just played, and any
        // change in deaths fails the part. The game is left where the words stopped, which chain
        // relies on.
        now->save();
        if (now->view().deaths() != deaths) return false;
        // A part ends in the frame that leaves: the next part starts after it.
        // Nothing follows the summit's.
        if (reached_goal(now->view(), room, Goal::exit)) return i + 1 == words.size() || room == kSummitRoom;
    }
    return false;
}

void climb_entry_states(const std::string& dir, int last, std::vector<std::unique_ptr<Snapshot>>& entries,
                        std::string& broken) {
    const GameLinesToStderr quiet;
    entries.clear();
    entries.resize(static_cast<size_t>(last + 1));
    Session::start(kPlaybackSeed);
    const PlaybackFile none;
    // The lead-in is kPlaybackLeadFrames frames of the words that an empty PlaybackFile yields.
    for (long f = 0; f < kPlaybackLeadFrames; ++f) Session::frame(playback_word(none, f));
    std::unique_ptr<Snapshot> now(new Snapshot);
    now->save();
    for (int room = 0; room <= last; ++room) {
        if (now->view().room() != room) {
            broken = "the climb enters room " + std::to_string(now->view().room()) + " where room " +
                     std::to_string(room) + " was expected";
            return;
        }
        entries[static_cast<size_t>(room)].reset(new Snapshot(*now));
        // The last room's part is never played, so no part after `last` is read.
        if (room == last) return;
        std::vector<uint16_t> words;
        if (!read_room_part(dir, room, words, broken)) return;
        const int deaths = now->view().deaths();
        for (uint16_t w : words) Session::frame(w);
        now->save();
        // A part must end in room+1 with the same death count. If room 4's part ends in room 4 or
        // room 6, the loop stops here and entries[5] onward stay null.
        if (now->view().room() != room + 1 || now->view().deaths() != deaths) {
            broken = room_part_path(dir, room) + " no longer leaves room " + std::to_string(room) +
                     " through the top without a death";
            return;
        }
    }
}

bool room_search_options(const std::string& levels_dir, int room, SearchOptions& options, std::string& error) {
    // Waypoints the caller already set are kept, and the level source is not read.
    if (!options.waypoints.empty()) return true;
    return read_room_waypoints(levels_dir, room, options.goal, options.waypoints, error);
}

int HoldSearch::next_phase() {
    // Phases run from 0 to hold-1: at hold 4 the calls return 0, 1, 2 and 3, then -1 until a
    // report settles the hold.
    if (done_ || handed_ >= hold()) return -1;
    return handed_++;
}

bool HoldSearch::report(int hold_run, bool found, long route_frames) {
    // An answer for a hold that is no longer current is ignored, since that hold has already
    // failed.
    if (done_ || hold_run != hold()) return false;
    if (found) {
        slowest_ = std::max(slowest_, route_frames);
        // The hold passes once every one of its phases has succeeded, and its frames are the
        // slowest route among them.
        if (++passed_ == hold_run) {
            result_ = HoldMeasure{hold_run, slowest_};
            done_ = true;
        }
        return true;
    }
    // A single failure resets the tally and moves on to the next hold. After the last hold (1),
    // the measure ends with result_ still {0, -1}.
    handed_ = passed_ = 0;
    slowest_ = 0;
    done_ = ++hold_index_ >= kMeasuredHoldCount;
    return true;
}

SearchResult search_phase(const Snapshot& entry, SearchOptions options, int hold, int phase, long* route_frames) {
    std::unique_ptr<Snapshot> phase_start(new Snapshot);
    entry.load();
    // Word 0 is fed `phase` times, so each phase starts the held words at a different frame of the
    // room.
    for (int f = 0; f < phase; ++f) Session::frame(0);
    phase_start->save();
    options.hold = hold;
    const SearchResult r = search_exit(*phase_start, options);
    *route_frames = phase + static_cast<long>(r.words.size());
    return r;
}

HoldMeasure measure_hold(const Snapshot& entry, const SearchOptions& options, long* searches) {
    HoldSearch measure;
    // Run one search at a time, each report either adds a pass or resets the tally, so next_phase
    // never returns -1 here before done().
    while (!measure.done()) {
        const int hold = measure.hold(), phase = measure.next_phase();
        long frames = 0;
        const bool found = search_phase(entry, options, hold, phase, &frames).found;
        // *searches is only added to, so the caller sets its starting value.
        ++*searches;
        measure.report(hold, found, frames);
    }
    return measure.result();
}

}  // namespace tas
