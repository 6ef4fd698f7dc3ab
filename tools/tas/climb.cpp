#include "climb.h"

#include <stdio.h>

#include <algorithm>

#include "playback.h"
#include "room_hints.h"

namespace tas {

const char* default_replay_dir() { return TAS_REPLAY_DIR; }

std::string room_part_path(const std::string& dir, int room) {
    char name[32];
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
    const int room = entry.view().room(), deaths = entry.view().deaths();
    std::unique_ptr<Snapshot> now(new Snapshot);
    entry.load();
    for (size_t i = 0; i < words.size(); ++i) {
        Session::frame(words[i]);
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
    entries.clear();
    entries.resize(static_cast<size_t>(last + 1));
    Session::start(8);
    const PlaybackFile none;
    for (long f = 0; f < kLeadInFrames; ++f) Session::frame(playback_word(none, f));
    std::unique_ptr<Snapshot> now(new Snapshot);
    now->save();
    for (int room = 0; room <= last; ++room) {
        if (now->view().room() != room) {
            broken = "the climb enters room " + std::to_string(now->view().room()) + " where room " +
                     std::to_string(room) + " was expected";
            return;
        }
        entries[static_cast<size_t>(room)].reset(new Snapshot(*now));
        if (room == last) return;
        std::vector<uint16_t> words;
        if (!read_room_part(dir, room, words, broken)) return;
        const int deaths = now->view().deaths();
        for (uint16_t w : words) Session::frame(w);
        now->save();
        if (now->view().room() != room + 1 || now->view().deaths() != deaths) {
            broken = room_part_path(dir, room) + " no longer leaves room " + std::to_string(room) +
                     " through the top without a death";
            return;
        }
    }
}

bool room_search_options(const std::string& levels_dir, int room, SearchOptions& options, std::string& error) {
    if (!options.waypoints.empty()) return true;
    return read_room_waypoints(levels_dir, room, options.goal, options.waypoints, error);
}

HoldMeasure measure_hold(const Snapshot& entry, SearchOptions options, long* searches) {
    std::unique_ptr<Snapshot> phase_start(new Snapshot);
    for (int hold : kMeasuredHolds) {
        options.hold = hold;
        long slowest = 0;
        bool every_phase = true;
        for (int phase = 0; phase < hold && every_phase; ++phase) {
            entry.load();
            for (int f = 0; f < phase; ++f) Session::frame(0);
            phase_start->save();
            const SearchResult r = search_exit(*phase_start, options);
            ++*searches;
            every_phase = r.found;
            if (r.found) slowest = std::max(slowest, phase + static_cast<long>(r.words.size()));
        }
        if (every_phase) return HoldMeasure{hold, slowest};
    }
    return HoldMeasure{};
}

}  // namespace tas
