// tarnhold-tas difficulty: how coarse a player's presses may be in each
// room. For a hold K the search must clear the room from its entry state at
// every phase: after 0 .. K-1 idle frames, words held K frames each.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "climb.h"
#include "commands.h"
#include "process_pool.h"
#include "room_hints.h"
#include "search.h"

namespace tas {

namespace {

const char kHelp[] =
    "usage: tarnhold-tas difficulty [options] [PREFIX-DIR]\n"
    "\n"
    "For each room, the largest hold K of 8, 6, 5, 4, 3, 2, 1 for which the\n"
    "search clears the room from the state the recorded climb enters it in,\n"
    "at every phase: after 0, 1, ..., K-1 frames of nothing, then words held\n"
    "K frames each (a player who can change buttons every K frames, whose\n"
    "presses need not line up with the room's first frame). The route's\n"
    "frames are the slowest phase's, counted from the room's entry. The same\n"
    "for the room's fruit. A hold of 0 means not cleared even at 1.\n"
    "\n"
    "PREFIX-DIR holds the recorded climb, rooms/room_NN.txt (default the\n"
    "source tree's tests/replays). Waypoints come from the rooms' level\n"
    "sources.\n"
    "\n"
    "options:\n"
    "  --rooms A[-B]   the rooms to measure, 0 to 30 (default 0-30)\n"
    "  --jobs N        searches at once, one process each: the phases of a\n"
    "                  room side by side, and the next rooms' as they free up;\n"
    "                  the answers are the same as with one (default 1)\n"
    "  --nodes N       most states one search keeps (default 300000)\n"
    "  --frames N      longest route, in frames (default 900)\n"
    "  --no-fruit      measure the way out only\n"
    "  --levels DIR    where the room sources are (default the source tree's\n"
    "                  levels/)\n"
    "  --json          one JSON line per room instead of the table\n"
    "  --help          this text\n"
    "\n"
    "exit status: 0 every room measured was cleared, 1 some room was not (or\n"
    "not reached), 2 bad arguments or files\n";

struct RoomDifficulty {
    int room = 0;
    bool reached = false;
    bool has_fruit = false;
    HoldMeasure exit, fruit;
    long searches = 0;
    double seconds = 0;
};

struct DifficultyCommand {
    int first = 0, last = kLastClimbedRoom;
    int jobs = 1;
    bool fruit = true, json = false;
    SearchOptions search;
    std::string dir = default_replay_dir();
    std::string levels = default_levels_dir();
};

bool parse_rooms(const char* text, int* first, int* last) {
    long a = 0, b = 0;
    const char* dash = strchr(text, '-');
    if (dash == nullptr) {
        if (!parse_long(text, 0, kLastClimbedRoom, &a)) return false;
        *first = *last = static_cast<int>(a);
        return true;
    }
    const std::string left(text, static_cast<size_t>(dash - text));
    if (!parse_long(left.c_str(), 0, kLastClimbedRoom, &a) || !parse_long(dash + 1, 0, kLastClimbedRoom, &b) || b < a)
        return false;
    *first = static_cast<int>(a);
    *last = static_cast<int>(b);
    return true;
}

int parse_difficulty_args(int argc, char** argv, DifficultyCommand& c) {
    c.search.max_nodes = 300000;
    c.search.arena_mb = 1024;
    bool no_fruit = false;
    OptionTable t("difficulty", kHelp);
    t.value("--rooms", "--rooms needs a room or a range such as 3 or 1-15 (rooms 0 to 30)",
            [&c](const char* v) { return parse_rooms(v, &c.first, &c.last); });
    t.whole("--jobs", 1, 16, &c.jobs);
    t.whole("--nodes", 1, 50000000L, &c.search.max_nodes);
    t.whole("--frames", 1, 100000, &c.search.max_frames);
    t.flag("--no-fruit", &no_fruit);
    t.value("--levels", "--levels needs a directory that exists", [&c](const char* v) {
        c.levels = v;
        return is_directory(v);
    });
    t.flag("--json", &c.json);
    t.arguments(1, "only one prefix folder, please");
    const int status = t.parse(argc, argv);
    if (status < 0 && !t.plain().empty()) c.dir = t.plain()[0];
    c.fruit = !no_fruit;
    if (status < 0 && !is_directory(c.dir.c_str()))
        return command_error("difficulty", "the prefix folder '" + c.dir + "' does not exist");
    return status;
}

bool room_has_fruit(const SnapshotView& v) {
    const int room = v.room();
    if (room < 0 || room >= kSummitRoom || v.u8(off::fruit_taken + static_cast<size_t>(room)) != 0) return false;
    for (int32_t kind : {kFruit, kFlyFruit, kFakeWall, kKey, kChest})
        if (v.find(kind) >= 0) return true;
    return false;
}

void print_number_or_null(long v, bool known) {
    if (known)
        printf("%ld", v);
    else
        fputs("null", stdout);
}

void print_row(const DifficultyCommand& c, const RoomDifficulty& d) {
    if (c.json) {
        printf("{\"room\":%d,\"reached\":%s,\"hold\":%d,\"frames\":", d.room, d.reached ? "true" : "false", d.exit.hold);
        print_number_or_null(d.exit.frames, d.exit.hold > 0);
        fputs(",\"fruit_hold\":", stdout);
        print_number_or_null(d.fruit.hold, d.has_fruit);
        fputs(",\"fruit_frames\":", stdout);
        print_number_or_null(d.fruit.frames, d.has_fruit && d.fruit.hold > 0);
        printf(",\"searches\":%ld,\"seconds\":%.1f}\n", d.searches, d.seconds);
    } else if (!d.reached) {
        printf("%4d  not reached\n", d.room);
    } else {
        char frames[16] = "-", fruit_hold[16] = "-", fruit_frames[16] = "-";
        if (d.exit.hold > 0) snprintf(frames, sizeof frames, "%ld", d.exit.frames);
        if (d.has_fruit) snprintf(fruit_hold, sizeof fruit_hold, "%d", d.fruit.hold);
        if (d.has_fruit && d.fruit.hold > 0) snprintf(fruit_frames, sizeof fruit_frames, "%ld", d.fruit.frames);
        printf("%4d  %4d  %6s  %10s  %12s  %8ld  %7.1f\n", d.room, d.exit.hold, frames, fruit_hold, fruit_frames,
               d.searches, d.seconds);
    }
    fflush(stdout);
}

// One hold measure of one room: the way out or the fruit.
struct Measure {
    int row;  // index of the room's row
    SearchOptions options;
    HoldSearch holds;
};

// One phase search handed out: which measure, at which hold and phase.
struct PhaseTask {
    int measure, hold, phase;
};

// What a phase search sends back from its process.
struct PhaseAnswer {
    bool ok;  // false: the search could not run
    bool found;
    long route_frames;
    double seconds;
};

// The rooms' measures and their rows, filled in as answers arrive; rows are
// printed in room order, each once its measures are done.
class DifficultyRun {
public:
    DifficultyRun(const DifficultyCommand& c, const std::vector<std::unique_ptr<Snapshot>>& entries)
        : c_(c), entries_(entries) {}

    // False after printing why a room's source cannot be read.
    bool plan() {
        for (int room = c_.first; room <= c_.last; ++room) {
            RoomDifficulty d;
            d.room = room;
            const Snapshot* entry = entries_[static_cast<size_t>(room)].get();
            d.reached = entry != nullptr;
            const int row = static_cast<int>(rows_.size());
            if (d.reached && !add_measure(row, room, Goal::exit)) return false;
            d.has_fruit = d.reached && c_.fruit && room_has_fruit(entry->view());
            if (d.has_fruit && !add_measure(row, room, Goal::fruit)) return false;
            rows_.push_back(d);
        }
        return true;
    }

    // Runs every phase search, side by side with --jobs, and prints the rows.
    void run() {
        print_ready_rows();
        if (c_.jobs <= 1) {
            PhaseTask t;
            while (next_task(&t)) answer(t, run_phase(t));
            return;
        }
        ProcessPool pool(c_.jobs);
        std::vector<PhaseTask> started;
        for (;;) {
            PhaseTask t;
            while (!pool.full() && next_task(&t)) {
                const int id = static_cast<int>(started.size());
                started.push_back(t);
                if (!pool.start(id, [this, t] {
                        const PhaseAnswer a = run_phase(t);
                        return std::string(reinterpret_cast<const char*>(&a), sizeof a);
                    }))
                    answer(t, PhaseAnswer{false, false, 0, 0});
            }
            int id = -1;
            std::string bytes;
            bool ok = false;
            if (!pool.wait(&id, &bytes, &ok)) break;
            PhaseAnswer a{false, false, 0, 0};
            if (ok && bytes.size() == sizeof a) memcpy(&a, bytes.data(), sizeof a);
            const PhaseTask done = started[static_cast<size_t>(id)];
            answer(done, a);
            // A failed phase moved its measure on: its siblings still running are moot.
            for (size_t i = 0; i < started.size(); ++i) {
                const PhaseTask& s = started[i];
                const HoldSearch& h = measures_[static_cast<size_t>(s.measure)].holds;
                if (s.measure == done.measure && s.hold != h.hold()) pool.stop(static_cast<int>(i));
            }
        }
    }

    bool all_cleared() const { return all_cleared_; }
    bool failed() const { return failed_; }

private:
    bool add_measure(int row, int room, Goal goal) {
        Measure m{row, c_.search, HoldSearch()};
        m.options.goal = goal;
        std::string error;
        if (!room_search_options(c_.levels, room, m.options, error)) {
            fprintf(stderr, "tarnhold-tas difficulty: %s\n", error.c_str());
            return false;
        }
        measures_.push_back(m);
        return true;
    }

    // The next phase search not yet handed out, earliest room first.
    bool next_task(PhaseTask* t) {
        for (size_t i = 0; i < measures_.size(); ++i) {
            HoldSearch& h = measures_[i].holds;
            const int hold = h.hold(), phase = h.next_phase();
            if (phase < 0) continue;
            *t = PhaseTask{static_cast<int>(i), hold, phase};
            return true;
        }
        return false;
    }

    PhaseAnswer run_phase(const PhaseTask& t) const {
        const Measure& m = measures_[static_cast<size_t>(t.measure)];
        const int room = rows_[static_cast<size_t>(m.row)].room;
        PhaseAnswer a{true, false, 0, 0};
        try {
            const SearchResult r = search_phase(*entries_[static_cast<size_t>(room)], m.options, t.hold, t.phase,
                                                &a.route_frames);
            a.found = r.found;
            a.seconds = r.seconds;
        } catch (const std::bad_alloc&) {
            fprintf(stderr, "tarnhold-tas difficulty: not enough memory for --nodes %ld\n", c_.search.max_nodes);
            a.ok = false;
        }
        return a;
    }

    void answer(const PhaseTask& t, const PhaseAnswer& a) {
        Measure& m = measures_[static_cast<size_t>(t.measure)];
        if (!a.ok) failed_ = true;
        if (!m.holds.report(t.hold, a.ok && a.found, a.route_frames)) return;
        RoomDifficulty& d = rows_[static_cast<size_t>(m.row)];
        ++d.searches;
        d.seconds += a.seconds;
        if (m.holds.done()) (m.options.goal == Goal::fruit ? d.fruit : d.exit) = m.holds.result();
        print_ready_rows();
    }

    bool row_done(size_t row) const {
        for (const Measure& m : measures_)
            if (m.row == static_cast<int>(row) && !m.holds.done()) return false;
        return true;
    }

    // Rows in room order, each as soon as the rooms before it are done.
    void print_ready_rows() {
        while (printed_ < rows_.size() && row_done(printed_)) {
            const RoomDifficulty& row = rows_[printed_];
            print_row(c_, row);
            all_cleared_ = all_cleared_ && row.reached && row.exit.hold > 0 && (!row.has_fruit || row.fruit.hold > 0);
            ++printed_;
        }
    }

    const DifficultyCommand& c_;
    const std::vector<std::unique_ptr<Snapshot>>& entries_;
    std::vector<RoomDifficulty> rows_;
    std::vector<Measure> measures_;
    size_t printed_ = 0;
    bool all_cleared_ = true, failed_ = false;
};

}  // namespace

int cmd_difficulty(int argc, char** argv) {
    DifficultyCommand c;
    const int status = parse_difficulty_args(argc, argv, c);
    if (status >= 0) return status;

    std::vector<std::unique_ptr<Snapshot>> entries;
    std::string broken;
    climb_entry_states(c.dir, c.last, entries, broken);
    if (!broken.empty()) fprintf(stderr, "tarnhold-tas difficulty: %s\n", broken.c_str());
    DifficultyRun run(c, entries);
    if (!run.plan()) return kExitUsage;
    if (!c.json) printf("room  hold  frames  fruit_hold  fruit_frames  searches  seconds\n");
    run.run();
    if (run.failed()) return kExitUsage;
    return run.all_cleared() ? 0 : kExitNo;
}

}  // namespace tas
