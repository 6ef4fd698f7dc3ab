// tarnhold-tas difficulty: how coarse a player's presses may be in each
// room. For a hold K the search must clear the room from its entry state at
// every phase: after 0 .. K-1 idle frames, words held K frames each.
#include <stdio.h>
#include <string.h>

#include <errno.h>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "climb.h"
#include "commands.h"
#include "map_data.h"
#include "picture.h"
#include "process_pool.h"
#include "room_hints.h"
#include "search.h"

namespace tas {

namespace {

// The --help text handed to OptionTable; the defaults it quotes for --nodes and --window-nodes are
// the ones parse_difficulty_args and DifficultyCommand set, so a change to either side must be
// made in both.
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
    "Beside it, the widest timing window W of 6, 5, ..., 1 for which\n"
    "'search --min-window W' passes the room from its entry (every press and\n"
    "release of the route may move by W-1 frames in all), that route's\n"
    "frames, and the same for the fruit (0: not found).\n"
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
    "  --window-nodes N  most states one --min-window search keeps while\n"
    "                  looking for the widest window (default 20000)\n"
    "  --no-window     leave the window columns out\n"
    "  --cache FILE    where results are kept between runs, keyed by each\n"
    "                  room's cells, its entry state and these options\n"
    "                  (default difficulty-cache.txt beside this program)\n"
    "  --no-cache      measure every room again and keep nothing\n"
    "  --levels DIR    where the room sources are (default the source tree's\n"
    "                  levels/)\n"
    "  --json          one JSON line per room instead of the table\n"
    "  --jobs-out FILE  measure nothing: write to FILE one line per search\n"
    "                  the measure needs next (room, goal, hold and phase, or\n"
    "                  window), each a tarnhold-tas command that prints its\n"
    "                  answer as one JSON line; run them anywhere, in any\n"
    "                  order (GNU parallel, a Slurm job array) and keep what\n"
    "                  they print. With --merge, the searches the answers so\n"
    "                  far still leave open; when none is left, an empty\n"
    "                  FILE, and the table is printed\n"
    "  --merge         fold such answers into the table: the plain arguments\n"
    "                  are the files of answers (and the prefix folder, if\n"
    "                  given); the other options as for --jobs-out\n"
    "  --unit SPEC     run one line's search (ROOM:exit|fruit:hold:K:PHASE or\n"
    "                  ROOM:exit|fruit:window:W) and print its answer\n"
    "  --help          this text\n"
    "\n"
    "exit status: 0 every room measured was cleared, 1 some room was not (or\n"
    "not reached), 2 bad arguments or files, or answers missing or damaged\n"
    "for --merge; --jobs-out and --unit: 0 written or run, 2 otherwise\n";

// The widest window a min-window search reaches, and its route's frames.
struct WindowMeasure {
    int window = 0;  // 0: not cleared even at 1
    // Stays -1 unless a window clears; widest_window then takes it from that search's answer,
    // which search_window counts as the route's words.
    long frames = -1;
};
// Window searches count down from this value to 1, in widest_window and in fold, and parse_unit
// refuses a window unit above it.
constexpr int kWidestMeasuredWindow = 6;

// One row of the table and also one line of the cache file; read_cache and write_cache list these
// fields in the same order.
struct RoomDifficulty {
    int room = 0;
    // False when climb_entry_states gave no entry state for the room; such a row gets no measures
    // and prints as "not reached".
    bool reached = false;
    // Set only for reached rooms with fruit measuring on and room_has_fruit true; it decides
    // whether the fruit columns are printed or shown as "-" and null.
    bool has_fruit = false;
    HoldMeasure exit, fruit;
    WindowMeasure exit_window, fruit_window;
    // Counts every phase search and window search behind the row, and seconds adds up their
    // reported search times; these are not wall-clock time, since searches may run side by side.
    long searches = 0;
    double seconds = 0;
    // A cached row is copied from the cache whole, gets no measures, and is not written back by
    // finish.
    bool cached = false;
    uint64_t key = 0;  // the cache's key: cells, entry state, options
};

// One search of the measure, as a line of --jobs-out runs it: a phase of a
// hold, or a window.
struct WorkUnit {
    int room = 0;
    Goal goal = Goal::exit;
    bool window = false;
    int size = 0;  // the hold, or the window
    // The number of idle frames before the first held word; always 0 for window units.
    int phase = 0;
};

// Gives the text form used both as the --unit argument and as the key of UnitAnswers; parse_unit
// reads it back. For example, room 7, fruit, hold 4, phase 2 gives "7:fruit:hold:4:2", and room
// 12, exit, window 3 gives "12:exit:window:3".
std::string unit_name(const WorkUnit& u) {
    char text[64];
    const char* goal = u.goal == Goal::fruit ? "fruit" : "exit";
    if (u.window)
        snprintf(text, sizeof text, "%d:%s:window:%d", u.room, goal, u.size);
    else
        snprintf(text, sizeof text, "%d:%s:hold:%d:%d", u.room, goal, u.size, u.phase);
    return text;
}

// Fills `u` and accepts only text that unit_name could have written. On failure some fields may
// already be overwritten.
bool parse_unit(const char* text, WorkUnit* u) {
    char goal[8] = "", kind[8] = "";
    int used = 0;
    // %7[a-z] stores at most 7 letters in each 8-byte array, and a longer word then fails the
    // following ':' match. %n is not counted in the result, so 4 means every field was read, and
    // `used` marks where the text after the size starts.
    if (sscanf(text, "%d:%7[a-z]:%7[a-z]:%d%n", &u->room, goal, kind, &u->size, &used) != 4) return false;
    if (u->room < 0 || u->room > kLastClimbedRoom) return false;
    if (strcmp(goal, "exit") == 0)
        u->goal = Goal::exit;
    else if (strcmp(goal, "fruit") == 0)
        u->goal = Goal::fruit;
    else
        return false;
    // A window unit must end right after its size, and the size must lie in
    // 1..kWidestMeasuredWindow. Anything that is not "window" or "hold" is refused below.
    u->window = strcmp(kind, "window") == 0;
    if (u->window) return text[used] == '\0' && u->size >= 1 && u->size <= kWidestMeasuredWindow;
    if (strcmp(kind, "hold") != 0) return false;
    int phase_used = 0;
    // A hold unit needs ":PHASE" right after the hold and nothing after that.
    if (sscanf(text + used, ":%d%n", &u->phase, &phase_used) != 1 || text[used + phase_used] != '\0') return false;
    // The hold must be one of kMeasuredHolds and the phase must lie in 0..hold-1. So
    // "4:exit:hold:4:3" passes, while "4:exit:hold:4:4" and a hold missing from the list are
    // refused.
    for (int hold : kMeasuredHolds)
        if (hold == u->size) return u->phase >= 0 && u->phase < hold;
    return false;
}

// What a unit's search answers.
struct UnitAnswer {
    bool found = false;
    long frames = -1;  // the route's, idle phase frames included
    // The search's own reported time. read_answers takes it back from the JSON line printed with
    // three decimals.
    double seconds = 0;
};

using UnitAnswers = std::map<std::string, UnitAnswer>;

// The parsed command line. Several defaults are set here, and the search limits are set in
// parse_difficulty_args before OptionTable runs, so that the options can override them.
struct DifficultyCommand {
    int first = 0, last = kLastClimbedRoom;
    int jobs = 1;
    bool fruit = true, json = false;
    bool window = true, cache = true;
    long window_nodes = 20000;
    std::string cache_path = sibling_program("difficulty-cache.txt");
    // Node, frame and arena limits shared by every search. Each Measure copies it and adds its
    // goal and waypoints, and the window searches replace max_nodes.
    SearchOptions search;
    std::string dir = default_replay_dir();
    std::string levels = default_levels_dir();
    // When empty, no job file is written.
    std::string jobs_out;
    bool merge = false;
    std::vector<std::string> answer_files;  // with --merge
    bool unit_given = false;
    // Meaningful only when unit_given is set. unit_given is set as soon as --unit is seen, even if
    // the parse fails.
    WorkUnit unit;
};

// Accepts a single room or "A-B" with A <= B, both in 0..kLastClimbedRoom. "5" gives 5..5, "3-12"
// gives 3..12, and "12-3" is refused.
bool parse_rooms(const char* text, int* first, int* last) {
    long a = 0, b = 0;
    const char* dash = strchr(text, '-');
    if (dash == nullptr) {
        if (!parse_long(text, 0, kLastClimbedRoom, &a)) return false;
        *first = *last = static_cast<int>(a);
        return true;
    }
    // The left number is copied out so it can be parsed on its own, without the dash and the
    // right-hand number after it.
    const std::string left(text, static_cast<size_t>(dash - text));
    if (!parse_long(left.c_str(), 0, kLastClimbedRoom, &a) || !parse_long(dash + 1, 0, kLastClimbedRoom, &b) || b < a)
        return false;
    *first = static_cast<int>(a);
    *last = static_cast<int>(b);
    return true;
}

// Returns a negative value when the run should go on; otherwise it returns the exit status to
// return at once, from --help or from an error.
int parse_difficulty_args(int argc, char** argv, DifficultyCommand& c) {
    c.search.max_nodes = 300000;
    // Every search is given a 1024 MB arena unless the SearchOptions defaults are changed
    // elsewhere; no option here changes this value.
    c.search.arena_mb = 1024;
    bool no_fruit = false;
    OptionTable t("difficulty", kHelp);
    t.value("--rooms", "--rooms needs a room or a range such as 3 or 1-15 (rooms 0 to 30)",
            [&c](const char* v) { return parse_rooms(v, &c.first, &c.last); });
    // --jobs is limited to 1..16 processes.
    t.whole("--jobs", 1, 16, &c.jobs);
    t.whole("--nodes", 1, 50000000L, &c.search.max_nodes);
    t.whole("--frames", 1, 100000, &c.search.max_frames);
    t.flag("--no-fruit", &no_fruit);
    t.whole("--window-nodes", 1, 50000000L, &c.window_nodes);
    bool no_window = false, no_cache = false;
    t.flag("--no-window", &no_window);
    t.flag("--no-cache", &no_cache);
    t.value("--cache", "--cache needs a file", [&c](const char* v) {
        c.cache_path = v;
        return *v != '\0';
    });
    t.value("--levels", "--levels needs a directory that exists", [&c](const char* v) {
        c.levels = v;
        return is_directory(v);
    });
    t.flag("--json", &c.json);
    t.value("--jobs-out", "--jobs-out needs a file", [&c](const char* v) {
        c.jobs_out = v;
        return *v != '\0';
    });
    t.flag("--merge", &c.merge);
    t.value("--unit", "--unit needs ROOM:exit|fruit:hold:K:PHASE or ROOM:exit|fruit:window:W", [&c](const char* v) {
        c.unit_given = true;
        return parse_unit(v, &c.unit);
    });
    // With --merge, answer files come in as plain arguments, so many plain arguments are allowed;
    // the folder-count rule is checked below.
    t.arguments(100000, "too many arguments");
    int status = t.parse(argc, argv);
    // A status of zero or more means OptionTable has already printed help or an error.
    if (status >= 0) return status;
    bool dir_given = false;
    // With --merge, every plain argument that is not a directory is taken as an answer file.
    // Otherwise, and for the directory under --merge, only one prefix folder is allowed. So
    // "--merge a.txt b.txt tests/replays" reads two answer files from the given folder.
    for (const char* plain : t.plain()) {
        if (c.merge && !is_directory(plain)) {
            c.answer_files.push_back(plain);
        } else if (dir_given) {
            return usage_error("difficulty", "only one prefix folder, please");
        } else {
            c.dir = plain;
            dir_given = true;
        }
    }
    if (c.merge && c.answer_files.empty()) return usage_error("difficulty", "--merge needs the files of answers");
    // --unit runs one search and prints it, so it is refused with either of the batch modes.
    if (c.unit_given && (c.merge || !c.jobs_out.empty()))
        return usage_error("difficulty", "--unit runs one search: no --jobs-out or --merge with it");
    // The flags only ever set their booleans to true, so the "--no-" options are turned into the
    // positive settings here, after parsing.
    c.fruit = !no_fruit;
    c.window = !no_window;
    c.cache = !no_cache;
    if (status < 0 && !is_directory(c.dir.c_str()))
        return command_error("difficulty", "the prefix folder '" + c.dir + "' does not exist");
    return status;
}

// The fruit counts only for rooms before kSummitRoom whose byte in the snapshot's fruit_taken
// table is still zero. It is then measured if the view finds any of the five object kinds that
// carry or guard a fruit.
bool room_has_fruit(const SnapshotView& v) {
    const int room = v.room();
    if (room < 0 || room >= kSummitRoom || v.u8(off::fruit_taken + static_cast<size_t>(room)) != 0) return false;
    for (int32_t kind : {kFruit, kFlyFruit, kFakeWall, kKey, kChest})
        if (v.find(kind) >= 0) return true;
    return false;
}

// JSON has no "-", so any value the row does not know is printed as null.
void print_number_or_null(long v, bool known) {
    if (known)
        printf("%ld", v);
    else
        fputs("null", stdout);
}

// Prints one row as a JSON line or as a table line. A value with no meaning becomes null or "-":
// the route frames when the hold is 0, and all the fruit values when the room has no fruit.
void print_row(const DifficultyCommand& c, const RoomDifficulty& d) {
    if (c.json) {
        printf("{\"room\":%d,\"reached\":%s,\"hold\":%d,\"frames\":", d.room, d.reached ? "true" : "false", d.exit.hold);
        print_number_or_null(d.exit.frames, d.exit.hold > 0);
        fputs(",\"fruit_hold\":", stdout);
        print_number_or_null(d.fruit.hold, d.has_fruit);
        fputs(",\"fruit_frames\":", stdout);
        print_number_or_null(d.fruit.frames, d.has_fruit && d.fruit.hold > 0);
        if (c.window) {
            fputs(",\"window\":", stdout);
            // The window is always known once measured: 0 is a real answer meaning not cleared, so
            // it is never printed as null.
            print_number_or_null(d.exit_window.window, true);
            fputs(",\"window_frames\":", stdout);
            print_number_or_null(d.exit_window.frames, d.exit_window.window > 0);
            fputs(",\"fruit_window\":", stdout);
            print_number_or_null(d.fruit_window.window, d.has_fruit);
            fputs(",\"fruit_window_frames\":", stdout);
            print_number_or_null(d.fruit_window.frames, d.has_fruit && d.fruit_window.window > 0);
        }
        printf(",\"searches\":%ld,\"seconds\":%.1f,\"cached\":%s}\n", d.searches, d.seconds,
               d.cached ? "true" : "false");
    } else if (!d.reached) {
        printf("%4d  not reached\n", d.room);
    } else {
        // Each 16-byte buffer holds any long printed with %ld. A value not filled in keeps the "-"
        // placeholder.
        char frames[16] = "-", fruit_hold[16] = "-", fruit_frames[16] = "-";
        if (d.exit.hold > 0) snprintf(frames, sizeof frames, "%ld", d.exit.frames);
        if (d.has_fruit) snprintf(fruit_hold, sizeof fruit_hold, "%d", d.fruit.hold);
        if (d.has_fruit && d.fruit.hold > 0) snprintf(fruit_frames, sizeof fruit_frames, "%ld", d.fruit.frames);
        printf("%4d  %4d  %6s  %10s  %12s", d.room, d.exit.hold, frames, fruit_hold, fruit_frames);
        if (c.window) {
            char wf[16] = "-", fw[16] = "-";
            if (d.exit_window.window > 0) snprintf(wf, sizeof wf, "%ld", d.exit_window.frames);
            if (d.has_fruit) snprintf(fw, sizeof fw, "%d", d.fruit_window.window);
            printf("  %6d  %13s  %12s", d.exit_window.window, wf, fw);
        }
        printf("  %8ld  %7.1f%s\n", d.searches, d.seconds, d.cached ? "  (cached)" : "");
    }
    // Flushed after each row so that rows show up as their rooms finish, even when stdout is a
    // pipe or a file.
    fflush(stdout);
}

// Results kept between runs, one line per room measured, keyed by what
// decides them. A file that does not read back whole is ignored (with a
// warning) and written anew.
// Raised whenever the searches behind a row change, so no old row is trusted.
constexpr const char* kCacheHeading = "tarnhold-tas difficulty cache 2";

using DifficultyCache = std::map<uint64_t, RoomDifficulty>;

// Returns true with an empty cache when the file does not exist. On any bad line it warns, empties
// the whole cache and returns false, so every room is measured again and finish writes the file
// anew.
bool read_cache(const std::string& path, DifficultyCache& cache) {
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return true;  // none yet
    char line[512];
    // The first line must be exactly the heading followed by a newline. A file written under
    // another heading is therefore rejected whole.
    bool ok = fgets(line, sizeof line, f) != nullptr && strncmp(line, kCacheHeading, strlen(kCacheHeading)) == 0 &&
              line[strlen(kCacheHeading)] == '\n';
    while (ok && fgets(line, sizeof line, f) != nullptr) {
        RoomDifficulty d;
        unsigned long long key = 0;
        int reached = 0, fruit = 0, used = 0;
        // %n is taken after the last field, and the character there must be '\n'. So trailing
        // text, a last line with no newline, or a line longer than the 511-byte buffer all mark
        // the file as damaged.
        ok = sscanf(line, "%llx %d %d %d %d %ld %d %ld %d %ld %d %ld %ld %lf%n", &key, &d.room, &reached, &fruit,
                    &d.exit.hold, &d.exit.frames, &d.fruit.hold, &d.fruit.frames, &d.exit_window.window,
                    &d.exit_window.frames, &d.fruit_window.window, &d.fruit_window.frames, &d.searches, &d.seconds,
                    &used) == 14 &&
             line[used] == '\n' && d.room >= 0 && d.room <= kLastClimbedRoom;
        d.reached = reached != 0;
        d.has_fruit = fruit != 0;
        d.key = key;
        // If a key appears twice, the later line wins.
        if (ok) cache[d.key] = d;
    }
    fclose(f);
    if (!ok) {
        fprintf(stderr, "tarnhold-tas difficulty: %s is damaged; ignoring it and measuring again\n", path.c_str());
        cache.clear();
    }
    return ok;
}

// Writes to "<path>.new" and renames it over the path, so a run that stops partway through writing
// leaves the old cache in place. On failure it warns and does nothing else, and the run goes on.
void write_cache(const std::string& path, const DifficultyCache& cache) {
    const std::string temporary = path + ".new";
    FILE* f = fopen(temporary.c_str(), "w");
    if (f == nullptr) {
        fprintf(stderr, "tarnhold-tas difficulty: cannot write %s: %s\n", temporary.c_str(), strerror(errno));
        return;
    }
    fprintf(f, "%s\n", kCacheHeading);
    for (const auto& entry : cache) {
        const RoomDifficulty& d = entry.second;
        // The key is written as 16 hex digits to match read_cache's %llx, and seconds with one
        // decimal, so a value read back may differ from the measured one by up to 0.05.
        fprintf(f, "%016llx %d %d %d %d %ld %d %ld %d %ld %d %ld %ld %.1f\n", static_cast<unsigned long long>(d.key),
                d.room, d.reached ? 1 : 0, d.has_fruit ? 1 : 0, d.exit.hold, d.exit.frames, d.fruit.hold,
                d.fruit.frames, d.exit_window.window, d.exit_window.frames, d.fruit_window.window,
                d.fruit_window.frames, d.searches, d.seconds);
    }
    // fclose is checked because buffered writes may only fail when they are flushed at close; in
    // that case the old file is kept.
    const bool written = fclose(f) == 0;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
        fprintf(stderr, "tarnhold-tas difficulty: cannot write %s\n", path.c_str());
}

// What decides a room's row: its cells, the state the climb enters it in,
// the word before, its waypoints and the options.
uint64_t room_key(const DifficultyCommand& c, int room, const Snapshot& entry, uint16_t previous,
                  const std::vector<Waypoint>& exit_points, const std::vector<Waypoint>& fruit_points) {
    // The hash is seeded with the heading, so raising the heading's number changes every key and
    // old rows are never matched.
    uint64_t h = fnv1a64(kCacheHeading, strlen(kCacheHeading));
    // The map holds rooms 8 across, each 16 by 16 cells. For room 10, col is 2 and row is 1, so
    // the hash takes 16 bytes from each of map rows 16..31, starting at column 32.
    const int col = room % 8, row = room / 8;
    for (int y = 0; y < 16; ++y) h = fnv1a64(Session::map() + (row * 16 + y) * kMapColumns + col * 16, 16, h);
    // The entry as the search sees it: a room entered a few frames later,
    // the clock on, is the same room to measure.
    const uint64_t state = future_key(entry);
    h = fnv1a64(&state, sizeof state, h);
    // The fruit and window flags are hashed along with the limits, so a --no-fruit or --no-window
    // row never stands in for a full one. --jobs is not hashed, since it does not change the
    // answers.
    const long numbers[] = {room, previous, c.search.max_nodes, c.search.max_frames, c.fruit, c.window,
                            c.window_nodes};
    h = fnv1a64(numbers, sizeof numbers, h);
    // Both goals' waypoints are hashed, each list closed by "|", so moving a point from the exit
    // list to the fruit list still changes the key.
    for (const std::vector<Waypoint>* points : {&exit_points, &fruit_points}) {
        for (const Waypoint& w : *points) {
            const int at[3] = {w.x, w.y, w.at_key ? 1 : 0};
            h = fnv1a64(at, sizeof at, h);
        }
        h = fnv1a64("|", 1, h);
    }
    return h;
}

// The search for a route whose every window is at least `window` frames. A
// window of 1 asks nothing of the route: that search is the plain one, with
// the plain search's states.
UnitAnswer search_window(const Snapshot& entry, SearchOptions options, int window, long plain_nodes) {
    // The caller passes options whose max_nodes is already the window node limit. Only window 1
    // goes back to the plain node limit, matching the comment above.
    options.min_window = window;
    if (window == 1) options.max_nodes = plain_nodes;
    const SearchResult r = search_exit(entry, options);
    // The route's frames are its number of words; the value is -1 when nothing is found.
    return UnitAnswer{r.found, r.found ? static_cast<long>(r.words.size()) : -1, r.seconds};
}

// The widest window of kWidestMeasuredWindow .. 1 a min-window search
// reaches the goal with from the entry; `answer` gives each window's search.
WindowMeasure widest_window(const std::function<bool(int window, UnitAnswer*)>& answer, long* searches,
                            double* seconds) {
    // Stops at the first window that clears. For example, if 6 and 5 fail and 4 clears, the result
    // is {4, its frames} and 3 searches are added. If none clears, the result is {0, -1} and all 6
    // searches are counted. If `answer` returns false, the result is an empty measure and that
    // search is not counted.
    for (int w = kWidestMeasuredWindow; w >= 1; --w) {
        UnitAnswer a;
        if (!answer(w, &a)) return WindowMeasure{};
        ++*searches;
        *seconds += a.seconds;
        if (a.found) return WindowMeasure{w, a.frames};
    }
    return WindowMeasure{};
}

// One hold measure of one room: the way out or the fruit.
struct Measure {
    // The index into DifficultyRun's rows_, not the room number.
    int row;  // index of the room's row
    // A copy of the command's search options with this measure's goal and the room's waypoints
    // from its level source.
    SearchOptions options;
    // Tracks the hold being tried. next_task asks it for the next phase, answer reports each phase
    // back to it, and once done() is true its result() becomes the row's HoldMeasure.
    HoldSearch holds;
};

// One phase search handed out: which measure, at which hold and phase.
struct PhaseTask {
    // `measure` is an index into measures_; `hold` and `phase` are the unit's size and phase.
    int measure, hold, phase;
};

// What a phase search sends back from its process.
struct PhaseAnswer {
    bool ok;  // false: the search could not run
    bool found;
    // Filled by search_phase through its out-pointer. answer passes it to the HoldSearch whether
    // or not the search found a route.
    long route_frames;
    double seconds;
};

// The rooms' measures and their rows, filled in as answers arrive; rows are
// printed in room order, each once its measures are done.
class DifficultyRun {
public:
    // Holds references only, so the command, the entry states, the previous words and the cache
    // must outlive the run. cache_ is also written through by finish.
    DifficultyRun(const DifficultyCommand& c, const std::vector<std::unique_ptr<Snapshot>>& entries,
                  const std::vector<uint16_t>& previous, DifficultyCache& cache)
        : c_(c), entries_(entries), previous_(previous), cache_(cache) {}

    // False after printing why a room's source cannot be read. Rooms the
    // cache knows are not measured again.
    bool plan() {
        // Makes one row per room in range. For a reached room, both goals' options are read first,
        // even when the fruit will not be measured, because the key is built from both waypoint
        // lists.
        for (int room = c_.first; room <= c_.last; ++room) {
            RoomDifficulty d;
            d.room = room;
            const Snapshot* entry = entries_[static_cast<size_t>(room)].get();
            d.reached = entry != nullptr;
            // The index of the row about to be pushed, recorded before any push so that this row's
            // measures point at it.
            const int row = static_cast<int>(rows_.size());
            if (d.reached) {
                SearchOptions exit_options = c_.search, fruit_options = c_.search;
                exit_options.goal = Goal::exit;
                fruit_options.goal = Goal::fruit;
                std::string error;
                if (!room_search_options(c_.levels, room, exit_options, error) ||
                    !room_search_options(c_.levels, room, fruit_options, error)) {
                    fprintf(stderr, "tarnhold-tas difficulty: %s\n", error.c_str());
                    return false;
                }
                d.key = room_key(c_, room, *entry, previous_[static_cast<size_t>(room)], exit_options.waypoints,
                                 fruit_options.waypoints);
                const auto known = cache_.find(d.key);
                // The room check guards against two rooms' keys colliding. With --no-cache the
                // file may still be read, but its rows are not used.
                if (c_.cache && known != cache_.end() && known->second.room == room) {
                    d = known->second;
                    d.cached = true;
                    rows_.push_back(d);
                    continue;
                }
            }
            // An unreached room gets no measures; its row stays reached=false and is ready to
            // print at once.
            if (d.reached && !add_measure(row, room, Goal::exit)) return false;
            d.has_fruit = d.reached && c_.fruit && room_has_fruit(entry->view());
            if (d.has_fruit && !add_measure(row, room, Goal::fruit)) return false;
            rows_.push_back(d);
        }
        // With --no-window every row starts as done. Cached and unreached rows never need window
        // searches either.
        windows_done_.assign(rows_.size(), !c_.window);
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].cached || !rows_[i].reached) windows_done_[i] = true;
        return true;
    }

    // The widest windows of the rooms measured (not the cached ones), one
    // process per room with --jobs; then the rows left, and the cache.
    void measure_windows_and_finish() {
        std::vector<size_t> todo;
        for (size_t i = 0; i < rows_.size(); ++i)
            if (!windows_done_[i]) todo.push_back(i);
        // A plain struct, copied byte for byte through a child process's output. Both ends are
        // this same program, so the layouts match.
        struct Answer {
            WindowMeasure exit, fruit;
            long searches;
            double seconds;
        };
        run_in_processes(
            static_cast<int>(todo.size()), c_.jobs,
            [&](int t) {
                const RoomDifficulty& d = rows_[todo[static_cast<size_t>(t)]];
                Answer a{WindowMeasure{}, WindowMeasure{}, 0, 0};
                for (const Measure& m : measures_) {
                    if (m.row != static_cast<int>(todo[static_cast<size_t>(t)])) continue;
                    const WindowMeasure w = widest_window(
                        [&](int window, UnitAnswer* answer) {
                            *answer = search_window(*entries_[static_cast<size_t>(d.room)], window_options(m),
                                                    window, c_.search.max_nodes);
                            return true;
                        },
                        &a.searches, &a.seconds);
                    (m.options.goal == Goal::fruit ? a.fruit : a.exit) = w;
                }
                return std::string(reinterpret_cast<const char*>(&a), sizeof a);
            },
            [&](int t, const std::string& bytes, bool ok) {
                RoomDifficulty& d = rows_[todo[static_cast<size_t>(t)]];
                Answer a{WindowMeasure{}, WindowMeasure{}, 0, 0};
                if (ok && bytes.size() == sizeof a) memcpy(&a, bytes.data(), sizeof a);
                else failed_ = true;
                d.exit_window = a.exit;
                d.fruit_window = a.fruit;
                d.searches += a.searches;
                d.seconds += a.seconds;
                // Once a row's windows are in, it may be printed, provided its hold measures and
                // all earlier rows are done.
                windows_done_[todo[static_cast<size_t>(t)]] = true;
                print_ready_rows();
                return true;
            });
        finish();
    }

    // The searches `needed`, one command line each, into `path`.
    bool write_jobs(const std::string& path, const std::vector<WorkUnit>& needed) const {
        // An empty `needed` list still writes an empty file, which tells a --jobs-out loop that
        // every answer is in.
        FILE* f = fopen(path.c_str(), "w");
        if (f == nullptr) {
            fprintf(stderr, "tarnhold-tas difficulty: cannot write %s: %s\n", path.c_str(), strerror(errno));
            return false;
        }
        for (const WorkUnit& u : needed) fprintf(f, "%s\n", unit_command(u).c_str());
        if (fclose(f) != 0) {
            fprintf(stderr, "tarnhold-tas difficulty: cannot write %s\n", path.c_str());
            return false;
        }
        fprintf(stderr, "tarnhold-tas difficulty: %zu searches %s to %s\n", needed.size(),
                needed.empty() ? "still needed (every answer is in): none written" : "still needed, written",
                path.c_str());
        return true;
    }

    // Feeds the answers of --jobs-out lines to the measures, as one process
    // would have met them; the searches still needed go to `needed`: every
    // phase of the hold each measure has come to, and the windows not yet
    // answered down to the widest found. One phase that fails fails its
    // hold, whatever the order, so the answers may come in any order.
    // Prints the rows, and keeps them, once nothing is needed.
    void fold(const UnitAnswers& answers, std::vector<WorkUnit>& needed) {
        // Rows are not printed while answers are fed in. answer would otherwise print rows partway
        // through, before their windows are folded.
        printing_ = false;
        const auto find = [&answers](const WorkUnit& u) {
            const auto at = answers.find(unit_name(u));
            return at == answers.end() ? nullptr : &at->second;
        };
        PhaseTask t;
        // Each phase of a current hold is fed its answer if one is in the files. A unit with no
        // answer is added to `needed`. The loop ends when next_task has no phase left to hand out,
        // which leaves `needed` with the phases of whatever holds are still unsettled.
        while (next_task(&t)) {
            const Measure& m = measures_[static_cast<size_t>(t.measure)];
            const WorkUnit u{rows_[static_cast<size_t>(m.row)].room, m.options.goal, false, t.hold, t.phase};
            if (const UnitAnswer* a = find(u))
                answer(t, PhaseAnswer{true, a->found, a->frames, a->seconds});
            else
                needed.push_back(u);
        }
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (windows_done_[row]) continue;
            RoomDifficulty& d = rows_[row];
            bool known = true;
            for (const Measure& m : measures_) {
                if (m.row != static_cast<int>(row)) continue;
                WindowMeasure widest;
                long searches = 0;
                double seconds = 0;
                bool complete = true;
                // Missing windows are listed and skipped rather than ending the walk, so one pass
                // lists every window still needed down to the first one found clearing. For
                // example, with answers for 6 (not found) and 4 (found) but none for 5, 5 is
                // needed and the row stays open.
                for (int w = kWidestMeasuredWindow; w >= 1; --w) {
                    const WorkUnit u{d.room, m.options.goal, true, w, 0};
                    const UnitAnswer* a = find(u);
                    if (a == nullptr) {
                        needed.push_back(u);
                        complete = false;
                        continue;
                    }
                    ++searches;
                    seconds += a->seconds;
                    if (a->found) {
                        widest = WindowMeasure{w, a->frames};
                        break;
                    }
                }
                // The row's windows are marked done only when every measure of the row is
                // complete, so a half-known row is never printed.
                known = known && complete;
                if (!complete) continue;
                (m.options.goal == Goal::fruit ? d.fruit_window : d.exit_window) = widest;
                d.searches += searches;
                d.seconds += seconds;
            }
            windows_done_[row] = known;
        }
        // When nothing is needed, finish prints every row and stores them in the cache. This
        // happens for both --merge and --jobs-out.
        printing_ = true;
        if (needed.empty()) finish();
    }

    // Runs one unit's search here.
    UnitAnswer run_unit(const WorkUnit& u) const {
        // Finds the measure for the unit's room and goal. Window units go through search_window
        // with the window options. Hold units go through search_phase, whose route frames are
        // replaced by -1 when the search fails. If no measure is found, the answer is empty, which
        // is why cmd_difficulty checks has_measure first.
        for (const Measure& m : measures_) {
            if (rows_[static_cast<size_t>(m.row)].room != u.room || m.options.goal != u.goal) continue;
            const Snapshot& entry = *entries_[static_cast<size_t>(u.room)];
            if (u.window) return search_window(entry, window_options(m), u.size, c_.search.max_nodes);
            UnitAnswer a;
            const SearchResult r = search_phase(entry, m.options, u.size, u.phase, &a.frames);
            a.found = r.found;
            a.seconds = r.seconds;
            if (!a.found) a.frames = -1;
            return a;
        }
        return UnitAnswer{};
    }

    // False for an unreached room, and for the fruit of a room with no fruit measure. It is only
    // asked with the cache off, as --unit sets it, since cached rows get no measures.
    bool has_measure(const WorkUnit& u) const {
        for (const Measure& m : measures_)
            if (rows_[static_cast<size_t>(m.row)].room == u.room && m.options.goal == u.goal) return true;
        return false;
    }

private:
    // Window searches use the window node limit and are also given the word that drove the frame
    // before the room's entry.
    SearchOptions window_options(const Measure& m) const {
        SearchOptions o = m.options;
        o.max_nodes = c_.window_nodes;
        o.previous_word = previous_[static_cast<size_t>(rows_[static_cast<size_t>(m.row)].room)];
        return o;
    }

    // A unit as a command line: this program, the unit, the options that
    // decide its answer, and the folders as absolute paths.
    std::string unit_command(const WorkUnit& u) const {
        // The line carries only the options that decide a unit's answer, plus the program and both
        // folders as absolute paths, so the line runs the same from any directory or machine that
        // shares those paths.
        std::string line = shell_quoted(this_program()) + " difficulty --unit " + unit_name(u);
        line += " --nodes " + std::to_string(c_.search.max_nodes) + " --frames " + std::to_string(c_.search.max_frames);
        line += " --window-nodes " + std::to_string(c_.window_nodes);
        line += " --levels " + shell_quoted(absolute_path(c_.levels.c_str()));
        line += " " + shell_quoted(absolute_path(c_.dir.c_str()));
        return line;
    }

    static std::string shell_quoted(const std::string& text) {
        std::string out = "'";
        // Each single quote becomes '\'': close the quoting, add an escaped quote, then reopen.
        // For example, it's becomes 'it'\''s'.
        for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        return out + "'";
    }

    // The rows left, and the cache.
    void finish() {
        // Nothing is stored when the cache is off or any search failed, so a row built on a failed
        // search is never kept. Cached rows are already in cache_.
        print_ready_rows();
        if (!c_.cache || failed_) return;
        for (const RoomDifficulty& d : rows_)
            if (d.reached && !d.cached) cache_[d.key] = d;
        write_cache(c_.cache_path, cache_);
    }

public:
    // Runs every phase search, side by side with --jobs, and prints the rows.
    void run() {
        // Rows ready before any search runs, cached or unreached ones at the front, are printed at
        // once.
        print_ready_rows();
        if (c_.jobs <= 1) {
            PhaseTask t;
            while (next_task(&t)) answer(t, run_phase(t));
            return;
        }
        // Starts phase searches until the pool is full, then waits for one to finish, feeds its
        // answer in, and repeats. The ids passed to the pool are indexes into `started`.
        ProcessPool pool(c_.jobs);
        std::vector<PhaseTask> started;
        for (;;) {
            PhaseTask t;
            while (!pool.full() && next_task(&t)) {
                const int id = static_cast<int>(started.size());
                started.push_back(t);
                // `t` is captured by value because the vector and the loop variable change while
                // the child runs. The child returns the PhaseAnswer as raw bytes.
                if (!pool.start(id, [this, t] {
                        const PhaseAnswer a = run_phase(t);
                        return std::string(reinterpret_cast<const char*>(&a), sizeof a);
                    }))
                    answer(t, PhaseAnswer{false, false, 0, 0});
            }
            int id = -1;
            std::string bytes;
            bool ok = false;
            // Waits for one search to finish; the loop ends when wait returns false.
            if (!pool.wait(&id, &bytes, &ok)) break;
            PhaseAnswer a{false, false, 0, 0};
            // A child that fails or sends a reply of the wrong size leaves ok false, so its phase
            // counts as failed.
            if (ok && bytes.size() == sizeof a) memcpy(&a, bytes.data(), sizeof a);
            const PhaseTask done = started[static_cast<size_t>(id)];
            answer(done, a);
            // A failed phase moved its measure on: its siblings still running are moot.
            for (size_t i = 0; i < started.size(); ++i) {
                const PhaseTask& s = started[i];
                const HoldSearch& h = measures_[static_cast<size_t>(s.measure)].holds;
                // The searches to stop are those of the same measure whose hold is no longer its
                // current one.
                if (s.measure == done.measure && s.hold != h.hold()) pool.stop(static_cast<int>(i));
            }
        }
    }

public:
    // The table's heading, once, before its first row.
    void print_header() {
        // Printed at most once, and never with --json, because cmd_difficulty and print_ready_rows
        // may both ask for it.
        if (header_printed_ || c_.json) return;
        printf("room  hold  frames  fruit_hold  fruit_frames%s  searches  seconds\n",
               c_.window ? "  window  window_frames  fruit_window" : "");
        header_printed_ = true;
    }

    bool all_cleared() const { return all_cleared_; }
    bool failed() const { return failed_; }

private:
    // Each measure reads its room's options again into its own copy, with its own goal.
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
        // Measures are added in room order, the way out before the fruit, so earlier rooms' phases
        // are handed out first and rows can print sooner.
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
        // Running out of memory is caught here, so a child process still sends back an answer with
        // ok false.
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
        // When report returns false, the answer is dropped and adds no search or seconds to the
        // row. A search that could not run is reported as not cleared.
        if (!m.holds.report(t.hold, a.ok && a.found, a.route_frames)) return;
        RoomDifficulty& d = rows_[static_cast<size_t>(m.row)];
        ++d.searches;
        d.seconds += a.seconds;
        // The row's HoldMeasure for this goal is set only once the HoldSearch is done.
        if (m.holds.done()) (m.options.goal == Goal::fruit ? d.fruit : d.exit) = m.holds.result();
        print_ready_rows();
    }

    bool row_done(size_t row) const {
        // A row is done only when its windows are in and every one of its hold measures is done.
        if (!windows_done_[row]) return false;
        for (const Measure& m : measures_)
            if (m.row == static_cast<int>(row) && !m.holds.done()) return false;
        return true;
    }

    // Rows in room order, each as soon as the rooms before it are done.
    void print_ready_rows() {
        // Prints in room order only, so one slow room holds back the rows after it. all_cleared_
        // needs every printed row reached, its exit hold above 0, and its fruit hold above 0 when
        // it has a fruit; cached rows count too.
        while (printing_ && printed_ < rows_.size() && row_done(printed_)) {
            print_header();
            const RoomDifficulty& row = rows_[printed_];
            print_row(c_, row);
            all_cleared_ = all_cleared_ && row.reached && row.exit.hold > 0 && (!row.has_fruit || row.fruit.hold > 0);
            ++printed_;
        }
    }

    const DifficultyCommand& c_;
    const std::vector<std::unique_ptr<Snapshot>>& entries_;
    const std::vector<uint16_t>& previous_;
    DifficultyCache& cache_;
    // One flag per row, meaning its window columns are known or not wanted.
    std::vector<bool> windows_done_;
    std::vector<RoomDifficulty> rows_;
    std::vector<Measure> measures_;
    // The index of the next row to print; every row before it has been printed.
    size_t printed_ = 0;
    bool printing_ = true;  // off while answers are folded in
    bool header_printed_ = false;
    bool all_cleared_ = true, failed_ = false;
};

}  // namespace

// Reads the answers printed by --jobs-out lines: one JSON object a line;
// blank lines are skipped, anything else is an error.
bool read_answers(const std::vector<std::string>& files, UnitAnswers& answers) {
    for (const std::string& path : files) {
        FILE* f = fopen(path.c_str(), "r");
        if (f == nullptr) {
            fprintf(stderr, "tarnhold-tas difficulty: cannot open %s: %s\n", path.c_str(), strerror(errno));
            return false;
        }
        char line[512];
        long number = 0;
        bool ok = true;
        // Each line must have exactly the shape --unit prints. A line that does not match, a bad
        // unit, a found value other than true or false, or a line over the 511-byte buffer stops
        // the read.
        while (ok && fgets(line, sizeof line, f) != nullptr) {
            ++number;
            if (line[0] == '\n') continue;
            char name[64] = "", found[8] = "";
            UnitAnswer a;
            WorkUnit u;
            int used = 0;
            // The unit is keyed by unit_name of what parse_unit read, so "03:exit:hold:2:1" and
            // "3:exit:hold:2:1" land on the same key. A later answer for the same unit replaces
            // the earlier one.
            ok = sscanf(line, "{\"unit\":\"%63[^\"]\",\"found\":%7[a-z],\"frames\":%ld,\"seconds\":%lf}%n", name, found,
                        &a.frames, &a.seconds, &used) == 4 &&
                 (line[used] == '\n' || line[used] == '\0') && parse_unit(name, &u) &&
                 (strcmp(found, "true") == 0 || strcmp(found, "false") == 0);
            a.found = strcmp(found, "true") == 0;
            if (ok) answers[unit_name(u)] = a;
        }
        fclose(f);
        if (!ok) {
            // `number` is the failing line, since reading stops there.
            fprintf(stderr, "tarnhold-tas difficulty: line %ld of %s is not an answer\n", number, path.c_str());
            return false;
        }
    }
    return true;
}

// Parses the options, then reads the entry state each room is reached in and the word before it,
// plans the rows, and either runs one unit, writes job lines, merges answers, or measures
// everything here. It returns 0 when every row is cleared, kExitNo when one is not, and kExitUsage
// on errors.
int cmd_difficulty(int argc, char** argv) {
    DifficultyCommand c;
    const int status = parse_difficulty_args(argc, argv, c);
    if (status >= 0) return status;
    UnitAnswers answers;
    if (c.merge && !read_answers(c.answer_files, answers)) return kExitUsage;
    if (c.unit_given) {
        // One search: the unit's room alone, nothing cached.
        c.first = c.last = c.unit.room;
        c.cache = false;
        c.fruit = c.unit.goal == Goal::fruit;
    }

    std::vector<std::unique_ptr<Snapshot>> entries;
    std::string broken;
    // Asks for entry states up to the last room asked for; a room the climb does not reach gets a
    // null entry. A broken replay is reported but does not stop the run, and the rooms after it
    // count as not reached.
    climb_entry_states(c.dir, c.last, entries, broken);
    if (!broken.empty()) fprintf(stderr, "tarnhold-tas difficulty: %s\n", broken.c_str());
    // The word that drove the frame before each room's entry: the last of
    // the part before (the lead-in's nothing before room 0).
    std::vector<uint16_t> previous(entries.size(), 0);
    // Room 0 keeps 0, as does any room whose previous part cannot be read or is empty.
    for (size_t room = 1; room < entries.size(); ++room) {
        std::vector<uint16_t> words;
        std::string error;
        if (read_room_part(c.dir, static_cast<int>(room) - 1, words, error) && !words.empty())
            previous[room] = words.back();
    }
    DifficultyCache cache;
    // A missing or damaged cache only means measuring again; read_cache's result is not needed
    // here.
    if (c.cache) read_cache(c.cache_path, cache);
    DifficultyRun run(c, entries, previous, cache);
    if (!run.plan()) return kExitUsage;
    if (c.unit_given) {
        // The error says why: an unreached room, or a reached room that has no fruit to measure.
        if (!run.has_measure(c.unit))
            return command_error("difficulty", "room " + std::to_string(c.unit.room) +
                                                   (entries[static_cast<size_t>(c.unit.room)] ? " has no fruit to measure"
                                                                                              : " is not reached"));
        const UnitAnswer a = run.run_unit(c.unit);
        // Prints the same JSON shape read_answers expects, with seconds to three decimals.
        printf("{\"unit\":\"%s\",\"found\":%s,\"frames\":%ld,\"seconds\":%.3f}\n", unit_name(c.unit).c_str(),
               a.found ? "true" : "false", a.frames, a.seconds);
        return 0;
    }
    if (!c.jobs_out.empty()) {
        std::vector<WorkUnit> needed;
        // Without --merge the answers are empty, so every phase of the first holds and all the
        // windows are listed.
        run.fold(answers, needed);
        return run.write_jobs(c.jobs_out, needed) ? 0 : kExitUsage;
    }
    // The header goes out before any row, even when the first rows come from the cache.
    run.print_header();
    if (c.merge) {
        std::vector<WorkUnit> needed;
        run.fold(answers, needed);
        // A merge must be complete; the first missing unit is named, and --jobs-out with the same
        // files lists the rest.
        if (!needed.empty()) {
            fprintf(stderr,
                    "tarnhold-tas difficulty: no answer for %s among the files given (%zu searches still needed; "
                    "--jobs-out FILE with these --merge files writes them)\n",
                    unit_name(needed.front()).c_str(), needed.size());
            return kExitUsage;
        }
    } else {
        run.run();
        run.measure_windows_and_finish();
    }
    // A search that could not run makes the whole measure count as an error, ahead of the cleared
    // status.
    if (run.failed()) return kExitUsage;
    return run.all_cleared() ? 0 : kExitNo;
}

}  // namespace tas
