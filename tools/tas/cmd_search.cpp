/*
 * Finds button words that take the player from where a playback file ends to the room's top exit
 * (the flag in the summit room) or to its fruit, and prints them or writes them into the movie.
 * `cmd_search` runs the steps in a fixed order. It parses the options, loads the prefix and
 * replays it into a start snapshot. It then checks the room, loads waypoints and applies the
 * start-state changes. It searches in one or more processes, replays the words found from the
 * start to confirm them, and prepends the title lead-in frames. Only confirmed finds are written
 * or counted as found.
 */
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "cli.h"
#include "commands.h"
#include "replay.h"
#include "parallel_search.h"
#include "room_hints.h"
#include "search.h"

namespace tas {

namespace {

const char kHelp[] =
    "usage: tarnhold-tas search [options] [PREFIX]\n"
    "       tarnhold-tas search [options] --append MOVIE\n"
    "\n"
    "Replays the playback file PREFIX as the host would (no file: only the\n"
    "80 frames that start the climb, which end at the entry of room 0), then\n"
    "searches for button words that take the player out through the top of\n"
    "the room it stands in, or to the flag in the summit room. Tries nothing,\n"
    "left, right, jump alone or with a side, and a dash in each of the eight\n"
    "directions; states that differ only in what is drawn count once; the\n"
    "states nearest the goal are tried first.\n"
    "\n"
    "The words found go to standard output in the playback file's format,\n"
    "ready to append to PREFIX; the figures go to standard error. With\n"
    "--append the search starts where MOVIE ends and the words found are\n"
    "written into it, before its '#' lines (a studio movie's trailer), whose\n"
    "frames and hash are brought up to date; its rerecords, author and every\n"
    "other line stay as they were. Nothing is written when nothing is found.\n"
    "\n"
    "options:\n"
    "  --goal top|fruit  out through the top (the flag in the summit room), or\n"
    "                  the room's fruit collected instead (default top)\n"
    "  --frames N      longest path to consider, in frames (default 900)\n"
    "  --nodes N       most states to keep (default 2000000; 100000 with\n"
    "                  --min-window, whose states cost far more)\n"
    "  --arena-mb N    memory for kept states, in MiB (default 1536)\n"
    "  --weight W      greed toward the goal, 0 for shortest paths (default 2)\n"
    "  --crowding C    delay, in frames, for each state already tried at the\n"
    "                  same pixel, so crowded spots wait (default 1)\n"
    "  --jobs N        N searches at once in separate processes, each with its\n"
    "                  own greed and crowding, sharing --nodes and --arena-mb;\n"
    "                  the first way found wins (default 1)\n"
    "  --hold K        hold every chosen word for K frames, as a player who\n"
    "                  can change buttons only every K frames (default 1;\n"
    "                  with --min-window W, W but at least 3)\n"
    "  --waypoint X,Y  pass this point of the room (pixels) first; may be given\n"
    "                  again, in order; replaces the room's own waypoints.\n"
    "                  --waypoint key takes the room's key at that place in\n"
    "                  the order (else a fruit's key comes after them all)\n"
    "  --no-waypoints  ignore the waypoints the room's level source gives\n"
    "  --levels DIR    where the room sources are (default the source tree's\n"
    "                  levels/)\n"
    "  --dashes N      start with N dashes (landing restores N)\n"
    "  --no-orb        take the room's big chest away, orb and all\n"
    "  --min-window W  a route whose every press and release keeps a timing\n"
    "                  window of at least W frames, as 'windows' measures it\n"
    "                  (1 to 9; default 1, no demand): each edge is watched\n"
    "                  with runs moved up to W-1 frames later and earlier, and\n"
    "                  a route that leaves an edge too tight ends there;\n"
    "                  words are held W frames (at least 3) unless --hold\n"
    "                  says otherwise\n"
    "  --progress      a progress line on standard error every second\n"
    "  --json          one JSON object on standard output instead\n"
    "  --append MOVIE  search from MOVIE's end and write the words into it\n"
    "  --anchored      use the build whose balloons hang still\n"
    "  --help          this text\n"
    "\n"
    "exit status: 0 found, 1 not found within the limits, 2 bad arguments or file\n";

// Writes the words as a JSON array such as [0,4,4].
void print_words_json(const std::vector<uint16_t>& words, FILE* out) {
    fputc('[', out);
    for (size_t i = 0; i < words.size(); ++i) fprintf(out, i ? ",%u" : "%u", static_cast<unsigned>(words[i]));
    fputc(']', out);
}

bool parse_point(const char* text, Waypoint* out) {
    // "key" gives the key waypoint at 0, 0. Anything else must be exactly "X,Y": `%n` catches
    // trailing text, so "5,6x" is refused, and each coordinate must be within the room's 0 to 127
    // pixels.
    if (strcmp(text, "key") == 0) {
        *out = Waypoint{0, 0, true};
        return true;
    }
    int x = 0, y = 0, used = 0;
    if (sscanf(text, "%d,%d%n", &x, &y, &used) != 2 || text[used] != '\0') return false;
    if (x < 0 || x > 127 || y < 0 || y > 127) return false;
    *out = Waypoint{x, y};
    return true;
}

// A min-window search's states each carry moved runs: this many end it
// within about two minutes on the two-core machine.
constexpr long kWindowSearchNodes = 100000;

// The parsed command line. `dashes` stays -1 unless `--dashes` is given, and then the start's dash
// capacity is left alone.
struct SearchCommand {
    SearchOptions options;
    bool json = false;
    int jobs = 1;
    const char* path = nullptr;
    const char* append = nullptr;
    bool waypoints_given = false, no_waypoints = false, no_orb = false;
    int dashes = -1;
    std::string levels = default_levels_dir();
};

// -1 to go on, or the status to exit with.
int parse_search_args(int argc, char** argv, SearchCommand& c) {
    OptionTable t("search", kHelp);
    t.whole("--frames", 1, 100000, &c.options.max_frames);
    t.whole("--nodes", 1, 50000000L, &c.options.max_nodes);
    t.value("--arena-mb", "--arena-mb needs a whole number from 1 to 1048576", [&c](const char* v) {
        long n = 0;
        if (!parse_long(v, 1, 1L << 20, &n)) return false;
        c.options.arena_mb = static_cast<size_t>(n);
        return true;
    });
    t.number("--weight", 0.0, 1000.0, &c.options.weight);
    t.number("--crowding", 0.0, 1000.0, &c.options.crowding);
    t.value("--goal", "--goal is top or fruit", [&c](const char* g) {
        if (strcmp(g, "top") != 0 && strcmp(g, "fruit") != 0) return false;
        c.options.goal = strcmp(g, "top") == 0 ? Goal::exit : Goal::fruit;
        return true;
    });
    t.whole("--jobs", 1, 8, &c.jobs);
    t.whole("--hold", 1, 60, &c.options.hold);
    t.value("--waypoint", "--waypoint needs a point X,Y in the room's pixels (0 to 127 each), or key", [&c](const char* v) {
        Waypoint w;
        if (!parse_point(v, &w)) return false;
        c.options.waypoints.push_back(w);
        c.waypoints_given = true;
        return true;
    });
    t.flag("--no-waypoints", &c.no_waypoints);
    t.value("--levels", "--levels needs a directory that exists", [&c](const char* v) {
        c.levels = v;
        // The path is stored first and then refused if it is not a directory.
        return is_directory(v);
    });
    t.whole("--dashes", 0, 9, &c.dashes);
    t.flag("--no-orb", &c.no_orb);
    t.whole("--min-window", 1, kMostSearchedWindow, &c.options.min_window);
    t.flag("--progress", &c.options.progress);
    t.flag("--json", &c.json);
    t.value("--append", "--append needs a movie file", [&c](const char* v) {
        c.append = v;
        return *v != '\0';
    });
    t.arguments(1, "only one prefix file, please");
    const long nodes_before = c.options.max_nodes;
    // `max_nodes` is set to -1 before parsing, so afterwards it shows whether `--nodes` was given.
    // If it was not, a min-window search gets `kWindowSearchNodes` and any other search keeps the
    // default it had. This is done before the status check, so it also runs when parsing ends
    // early.
    c.options.max_nodes = -1;
    const int status = t.parse(argc, argv);
    if (c.options.max_nodes < 0)
        c.options.max_nodes = c.options.min_window > 1 ? kWindowSearchNodes : nodes_before;
    if (status >= 0) return status;
    if (!t.plain().empty()) c.path = t.plain()[0];
    if (c.append != nullptr) {
        // The movie may also be given as PREFIX, but only as the same path string.
        if (c.path != nullptr && strcmp(c.path, c.append) != 0)
            return usage_error("search", "--append searches from the movie's end: give no other PREFIX");
        c.path = c.append;
    }
    return -1;
}

// Reads the prefix file; false after printing why it cannot be used.
bool load_prefix(const char* path, bool appending, PlaybackFile& prefix) {
    // With no file the prefix stays empty, and the search starts after the lead-in frames alone.
    if (path == nullptr) return true;
    std::string error;
    if (!load_playback(path, prefix, error)) {
        command_error("search", error);
        return false;
    }
    // A prefix that stopped early is refused unless it is being appended to and what follows is
    // notes, whose '#' lines `append_to_movie` keeps after the new words.
    if (prefix.stopped_early && !(appending && prefix.notes_follow)) {
        char why[512];
        snprintf(why, sizeof why,
                 "'%s' has something other than numbers after byte %zu; words appended to it would never be read",
                 path, prefix.usable_bytes);
        command_error("search", why);
        return false;
    }
    return true;
}

// Runs the prefix; a prefix still on the title with its start sequence
// running runs on (buttons are not read then) to the first room. `lead`
// gets those extra frames.
void reach_start(const PlaybackFile& prefix, Snapshot& start, std::vector<uint16_t>& lead, uint16_t* previous) {
    // Replays the whole prefix with no callback, leaving the session at its end. `previous` gets
    // the word played last; with an empty prefix that is the last lead-in frame's word.
    run_replay(prefix, ReplayOptions{});
    *previous = playback_word(prefix, kPlaybackLeadFrames + static_cast<long>(prefix.words.size()) - 1);
    start.save();
    // Runs button-free frames, at most 200, while the title's start sequence is still going.
    // `previous` becomes 0 because those frames press nothing.
    while (start.view().room() == kTitleRoom && start.view().u8(off::title_starting) != 0 && lead.size() < 200) {
        Session::frame(0);
        lead.push_back(0);
        *previous = 0;
        start.save();
    }
}

// The room's own waypoints unless the command line gave some, and the
// designer's changes to the start state.
bool prepare_room(SearchCommand& c, Snapshot& start) {
    const int room = start.view().room();
    // Waypoints given on the command line win: the room's own are read only when none were given,
    // and `--no-waypoints` clears only in that case too.
    if (!c.waypoints_given && !c.no_waypoints) {
        std::string error;
        if (!read_room_waypoints(c.levels, room, c.options.goal, c.options.waypoints, error)) {
            command_error("search", error);
            return false;
        }
    }
    if (c.no_waypoints && !c.waypoints_given) c.options.waypoints.clear();
    // Changes the start snapshot itself, so the search and the check that follows it both start
    // from the changed state.
    if (c.dashes >= 0) set_dash_capacity(start, c.dashes);
    if (c.no_orb) remove_big_chest(start);
    return true;
}

void print_result(const SearchCommand& c, const PlaybackFile& prefix, int room, const SearchResult& r, bool verified,
                  int winner, bool words_out) {
    const SearchOptions& options = c.options;
    // The goal's name depends on the room as well as the option: a top goal in the summit room
    // means the flag.
    const char* goal = options.goal == Goal::fruit ? "the fruit" : room == kSummitRoom ? "the flag" : "the top exit";
    if (c.json) {
        printf("{\"room\":%d,\"goal\":\"%s\",\"found\":%s,\"frames\":%zu,\"expanded\":%ld,\"kept\":%ld,"
               "\"simulated\":%ld,\"duplicates\":%ld,\"arena_bytes\":%zu,\"seconds\":%.3f,\"cpu_seconds\":%.3f,\"words\":",
               room, options.goal == Goal::fruit ? "fruit" : room == kSummitRoom ? "flag" : "top",
               r.found && verified ? "true" : "false", r.words.size(), r.expanded, r.stored, r.simulated,
               r.duplicates, r.arena_used, r.seconds, r.cpu_seconds);
        print_words_json(r.words, stdout);
        if (options.min_window > 1) printf(",\"min_window\":%d,\"tightest\":%d", options.min_window, r.tightest);
        printf(",\"stopped_by\":\"%s\"}\n", r.found ? "" : r.stopped_by);
    } else if (r.found && verified && words_out) {
        std::string text;
        // A prefix whose last number ends the file needs a separator first.
        if (prefix.needs_separator) text += '\n';
        format_words(r.words.data(), r.words.size(), text);
        fputs(text.c_str(), stdout);
    }
    // A failed search names no length: "not found in 0 frames" reads as a find
    // to anyone looking for "found in".
    char outcome[64] = "not found";
    if (r.found)
        snprintf(outcome, sizeof outcome, "%s in %zu frames", verified ? "found" : "found but not confirmed by replay",
                 r.words.size());
    fprintf(stderr,
            "search: room %d, %s: %s; %ld states expanded, %ld kept, %ld frames run, "
            "%ld duplicates, %.1f MiB of states, %.3f s (%.3f s of processor time)\n",
            room, goal, outcome, r.expanded, r.stored, r.simulated, r.duplicates,
            static_cast<double>(r.arena_used) / 1048576.0, r.seconds, r.cpu_seconds);
    // Several jobs search with different greed and crowding, so the winning job's settings are
    // recovered and printed next to its figures.
    if (c.jobs > 1 && r.found) {
        const SearchOptions o = job_options(options, winner, c.jobs);
        fprintf(stderr, "search: job %d of %d found it (--weight %g --crowding %g); the figures above are its own\n",
                winner, c.jobs, o.weight, o.crowding);
    }
    if (options.min_window > 1 && r.found)
        fprintf(stderr, "search: every press and release keeps a window of %d frames or more (tightest %d)\n",
                options.min_window, r.tightest);
    if (options.min_window > 1 && r.rejected > 0)
        fprintf(stderr, "search: %ld routes passed the search's own runs but not the measure, and were passed over\n",
                r.rejected);
    if (!r.found && options.min_window > 1)
        fprintf(stderr, "search: no route with every window of %d frames or more found within %ld states\n",
                options.min_window, r.stored);
    if (!r.found) fprintf(stderr, "search: stopped by %s\n", r.stopped_by);
}

// The movie's words, then the found ones, then its '#' lines with the new
// frames and hash; written beside it and renamed over it.
bool append_to_movie(const char* path, const PlaybackFile& movie, const std::vector<uint16_t>& found) {
    PlaybackFile whole = movie;
    whole.words.insert(whole.words.end(), found.begin(), found.end());
    // The combined words are replayed to get the frames and hash for the updated trailer.
    const ReplayResult r = run_replay(whole, ReplayOptions{});
    std::string text;
    format_words(whole.words.data(), whole.words.size(), text);
    const std::string hash = hash_text(r.hash);
    // The '#' lines are carried over only when notes follow the words; without them the file gets
    // only the words.
    if (movie.notes_follow) text += update_trailer(movie.rest, r.frames, hash);
    std::string error;
    if (!write_file_atomically(path, text.data(), text.size(), error)) {
        command_error("search", "the words found were not written: " + error);
        return false;
    }
    fprintf(stderr, "search: %zu words written into %s: %ld frames, hash %s\n", found.size(), path, r.frames,
            hash.c_str());
    return true;
}

}  // namespace

int cmd_search(int argc, char** argv) {
    SearchCommand c;
    const int status = parse_search_args(argc, argv, c);
    if (status >= 0) return status;
    PlaybackFile prefix;
    if (!load_prefix(c.path, c.append != nullptr, prefix)) return kExitUsage;
    std::unique_ptr<Snapshot> start(new Snapshot);
    std::vector<uint16_t> lead;
    reach_start(prefix, *start, lead, &c.options.previous_word);
    const int room = start->view().room();
    // The search needs a room of the mountain. A fruit goal is refused in the summit room, which
    // this check treats as having no fruit goal.
    if (room < 0 || room > kSummitRoom || (c.options.goal == Goal::fruit && room == kSummitRoom))
        return command_error("search", "the prefix ends outside the mountain (room " + std::to_string(room) + ")");
    if (!prepare_room(c, *start)) return kExitUsage;

    int winner = 0;
    SearchResult r;
    // Memory for the states is allocated inside the search, so running out ends the command with
    // the limits named.
    try {
        r = c.jobs > 1 ? search_in_processes(*start, c.options, c.jobs, &winner) : search_exit(*start, c.options);
    } catch (const std::bad_alloc&) {
        return command_error("search", "not enough memory for --nodes " + std::to_string(c.options.max_nodes) +
                                           " and --arena-mb " + std::to_string(c.options.arena_mb));
    }
    long used = 0;
    // The check replays the words from the start snapshot, which comes after the lead frames, so
    // the lead is prepended only after this. A find that fails the check is reported as not
    // confirmed and exits with `kExitNo`.
    const bool verified = r.found && words_reach_goal(*start, r.words, &used, c.options.goal);
    // With the lead frames in front, the words follow on directly from the prefix file's last
    // word.
    if (r.found) r.words.insert(r.words.begin(), lead.begin(), lead.end());
    // A failed write into the movie ends the command before the result is printed.
    if (c.append != nullptr && r.found && verified && !append_to_movie(c.append, prefix, r.words)) return kExitUsage;
    // Appended words went into the movie, not to standard output.
    print_result(c, prefix, room, r, verified, winner, c.append == nullptr);
    fflush(stdout);
    return r.found && verified ? 0 : kExitNo;
}

}  // namespace tas
