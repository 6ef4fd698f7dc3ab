// tarnhold-tas difficulty: how coarse a player's presses may be in each
// room. For a hold K the search must clear the room from its entry state at
// every phase: after 0 .. K-1 idle frames, words held K frames each.
#include <stdio.h>
#include <string.h>
#include <time.h>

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
    "  --jobs N        rooms measured at once, one process each (default 1)\n"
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

double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
    t.value("--levels", "--levels needs a directory", [&c](const char* v) {
        c.levels = v;
        return *v != '\0';
    });
    t.flag("--json", &c.json);
    t.arguments(1, "only one prefix folder, please");
    const int status = t.parse(argc, argv);
    if (status < 0 && !t.plain().empty()) c.dir = t.plain()[0];
    c.fruit = !no_fruit;
    return status;
}

bool room_has_fruit(const SnapshotView& v) {
    const int room = v.room();
    if (room < 0 || room >= kSummitRoom || v.u8(off::fruit_taken + static_cast<size_t>(room)) != 0) return false;
    for (int32_t kind : {kFruit, kFlyFruit, kFakeWall, kKey, kChest})
        if (v.find(kind) >= 0) return true;
    return false;
}

RoomDifficulty measure_room(const DifficultyCommand& c, int room, const Snapshot* entry, std::string& error) {
    RoomDifficulty d;
    d.room = room;
    if (entry == nullptr) return d;
    d.reached = true;
    const double t0 = now_seconds();
    SearchOptions exit = c.search;
    exit.goal = Goal::exit;
    if (!room_search_options(c.levels, room, exit, error)) return d;
    d.exit = measure_hold(*entry, exit, &d.searches);
    d.has_fruit = c.fruit && room_has_fruit(entry->view());
    if (d.has_fruit) {
        SearchOptions fruit = c.search;
        fruit.goal = Goal::fruit;
        if (!room_search_options(c.levels, room, fruit, error)) return d;
        d.fruit = measure_hold(*entry, fruit, &d.searches);
    }
    d.seconds = now_seconds() - t0;
    return d;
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

}  // namespace

int cmd_difficulty(int argc, char** argv) {
    DifficultyCommand c;
    const int status = parse_difficulty_args(argc, argv, c);
    if (status >= 0) return status;

    std::vector<std::unique_ptr<Snapshot>> entries;
    std::string broken;
    climb_entry_states(c.dir, c.last, entries, broken);
    if (!broken.empty()) fprintf(stderr, "tarnhold-tas difficulty: %s\n", broken.c_str());
    if (!c.json) printf("room  hold  frames  fruit_hold  fruit_frames  searches  seconds\n");

    const int count = c.last - c.first + 1;
    std::vector<RoomDifficulty> done(static_cast<size_t>(count));
    std::vector<bool> ready(static_cast<size_t>(count), false);
    int printed = 0;
    bool all_cleared = true, failed = false;
    run_in_processes(
        count, c.jobs,
        [&](int i) {
            const int room = c.first + i;
            std::string error;
            RoomDifficulty d;
            try {
                d = measure_room(c, room, entries[static_cast<size_t>(room)].get(), error);
            } catch (const std::bad_alloc&) {
                error = "not enough memory for --nodes " + std::to_string(c.search.max_nodes);
            }
            if (!error.empty()) fprintf(stderr, "tarnhold-tas difficulty: %s\n", error.c_str());
            return error.empty() ? std::string(reinterpret_cast<const char*>(&d), sizeof d) : std::string();
        },
        [&](int i, const std::string& bytes, bool ok) {
            RoomDifficulty& d = done[static_cast<size_t>(i)];
            d.room = c.first + i;
            if (ok && bytes.size() == sizeof d)
                memcpy(&d, bytes.data(), sizeof d);
            else
                failed = true;
            ready[static_cast<size_t>(i)] = true;
            // Rows in room order, each as soon as the rooms before it are done.
            while (printed < count && ready[static_cast<size_t>(printed)]) {
                const RoomDifficulty& row = done[static_cast<size_t>(printed)];
                print_row(c, row);
                all_cleared = all_cleared && row.reached && row.exit.hold > 0 && (!row.has_fruit || row.fruit.hold > 0);
                ++printed;
            }
        });
    if (failed) return kExitUsage;
    return all_cleared ? 0 : kExitNo;
}

}  // namespace tas
