#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "cli.h"
#include "commands.h"
#include "replay.h"
#include "parallel_search.h"
#include "search.h"

namespace tas {

namespace {

const char kHelp[] =
    "usage: tarnhold-tas search [options] [PREFIX]\n"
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
    "ready to append to PREFIX; the figures go to standard error.\n"
    "\n"
    "options:\n"
    "  --goal top|fruit  out through the top (the flag in the summit room), or\n"
    "                  the room's fruit collected instead (default top)\n"
    "  --frames N      longest path to consider, in frames (default 900)\n"
    "  --nodes N       most states to keep (default 2000000)\n"
    "  --arena-mb N    memory for kept states, in MiB (default 3072)\n"
    "  --weight W      greed toward the goal, 0 for shortest paths (default 2)\n"
    "  --crowding C    delay, in frames, for each state already tried at the\n"
    "                  same pixel, so crowded spots wait (default 1)\n"
    "  --jobs N        N searches at once in separate processes, each with its\n"
    "                  own greed and crowding, sharing --nodes and --arena-mb;\n"
    "                  the first way found wins (default 1)\n"
    "  --progress      a progress line on standard error every second\n"
    "  --json          one JSON object on standard output instead\n"
    "  --anchored      use the build whose balloons hang still\n"
    "  --help          this text\n"
    "\n"
    "exit status: 0 found, 1 not found within the limits, 2 bad arguments or file\n";

void print_words_json(const std::vector<uint16_t>& words, FILE* out) {
    fputc('[', out);
    for (size_t i = 0; i < words.size(); ++i) fprintf(out, i ? ",%u" : "%u", static_cast<unsigned>(words[i]));
    fputc(']', out);
}

}  // namespace

int cmd_search(int argc, char** argv) {
    SearchOptions options;
    bool json = false;
    int jobs = 1;
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        long n = 0;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(kHelp, stdout);
            return 0;
        } else if (strcmp(a, "--frames") == 0) {
            if (i + 1 >= argc || !parse_long(argv[++i], 1, 100000, &options.max_frames))
                return usage_error("search", "--frames needs a whole number from 1 to 100000");
        } else if (strcmp(a, "--nodes") == 0) {
            if (i + 1 >= argc || !parse_long(argv[++i], 1, 50000000L, &options.max_nodes))
                return usage_error("search", "--nodes needs a whole number from 1 to 50000000");
        } else if (strcmp(a, "--arena-mb") == 0) {
            if (i + 1 >= argc || !parse_long(argv[++i], 1, 1L << 20, &n))
                return usage_error("search", "--arena-mb needs a whole number from 1 to 1048576");
            options.arena_mb = static_cast<size_t>(n);
        } else if (strcmp(a, "--weight") == 0) {
            if (i + 1 >= argc || !parse_double(argv[++i], 0.0, 1000.0, &options.weight))
                return usage_error("search", "--weight needs a number from 0 to 1000");
        } else if (strcmp(a, "--crowding") == 0) {
            if (i + 1 >= argc || !parse_double(argv[++i], 0.0, 1000.0, &options.crowding))
                return usage_error("search", "--crowding needs a number from 0 to 1000");
        } else if (strcmp(a, "--goal") == 0) {
            if (i + 1 >= argc) return usage_error("search", "--goal is top or fruit");
            const char* g = argv[++i];
            if (strcmp(g, "top") == 0)
                options.goal = Goal::exit;
            else if (strcmp(g, "fruit") == 0)
                options.goal = Goal::fruit;
            else
                return usage_error("search", "--goal is top or fruit");
        } else if (strcmp(a, "--jobs") == 0) {
            if (i + 1 >= argc || !parse_long(argv[++i], 1, 8, &n))
                return usage_error("search", "--jobs needs a whole number from 1 to 8");
            jobs = static_cast<int>(n);
        } else if (strcmp(a, "--progress") == 0) {
            options.progress = true;
        } else if (strcmp(a, "--json") == 0) {
            json = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usage_error("search", std::string("unknown option '") + a + "'");
        } else if (path == nullptr) {
            path = a;
        } else {
            return usage_error("search", "only one prefix file, please");
        }
    }

    PlaybackFile prefix;
    if (path != nullptr) {
        std::string error;
        if (!load_playback(path, prefix, error)) {
            fprintf(stderr, "tarnhold-tas search: %s\n", error.c_str());
            return kExitUsage;
        }
        if (prefix.stopped_early) {
            fprintf(stderr,
                    "tarnhold-tas search: '%s' has something other than numbers after byte %zu; words "
                    "appended to it would never be read\n",
                    path, prefix.usable_bytes);
            return kExitUsage;
        }
    }
    run_replay(prefix, ReplayOptions{});
    std::unique_ptr<Snapshot> start(new Snapshot);
    start->save();
    // Still on the title with its start sequence running: let it finish
    // (buttons are not read then) and begin the search at the first room.
    std::vector<uint16_t> lead;
    while (start->view().room() == kTitleRoom && start->view().u8(off::title_starting) != 0 && lead.size() < 200) {
        Session::frame(0);
        lead.push_back(0);
        start->save();
    }
    const int room = start->view().room();
    if (room < 0 || room > kSummitRoom || (options.goal == Goal::fruit && room == kSummitRoom)) {
        fprintf(stderr, "tarnhold-tas search: the prefix ends outside the mountain (room %d)\n", room);
        return kExitUsage;
    }

    int winner = 0;
    SearchResult r;
    try {
        r = jobs > 1 ? search_in_processes(*start, options, jobs, &winner) : search_exit(*start, options);
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "tarnhold-tas search: not enough memory for --nodes %ld and --arena-mb %zu\n",
                options.max_nodes, options.arena_mb);
        return kExitUsage;
    }
    if (r.found) r.words.insert(r.words.begin(), lead.begin(), lead.end());
    long used = 0;
    const bool verified =
        r.found && words_reach_goal(*start, std::vector<uint16_t>(r.words.begin() + static_cast<long>(lead.size()), r.words.end()),
                                    &used, options.goal);
    const char* goal = options.goal == Goal::fruit ? "the fruit" : room == kSummitRoom ? "the flag" : "the top exit";
    if (json) {
        printf("{\"room\":%d,\"goal\":\"%s\",\"found\":%s,\"frames\":%zu,\"expanded\":%ld,\"kept\":%ld,"
               "\"simulated\":%ld,\"duplicates\":%ld,\"arena_bytes\":%zu,\"seconds\":%.3f,\"cpu_seconds\":%.3f,\"words\":",
               room, options.goal == Goal::fruit ? "fruit" : room == kSummitRoom ? "flag" : "top", r.found && verified ? "true" : "false",
               r.words.size(), r.expanded, r.stored, r.simulated, r.duplicates, r.arena_used, r.seconds, r.cpu_seconds);
        print_words_json(r.words, stdout);
        printf(",\"stopped_by\":\"%s\"}\n", r.found ? "" : r.stopped_by);
    } else if (r.found && verified) {
        std::string text;
        // A prefix whose last number ends the file needs a separator first.
        if (prefix.needs_separator) text += '\n';
        format_words(r.words.data(), r.words.size(), text);
        fputs(text.c_str(), stdout);
    }
    fprintf(stderr,
            "search: room %d, %s: %s in %zu frames; %ld states expanded, %ld kept, %ld frames run, "
            "%ld duplicates, %.1f MiB of states, %.3f s (%.3f s of processor time)\n",
            room, goal, r.found ? (verified ? "found" : "found but not confirmed by replay") : "not found",
            r.words.size(), r.expanded, r.stored, r.simulated, r.duplicates,
            static_cast<double>(r.arena_used) / 1048576.0, r.seconds, r.cpu_seconds);
    if (jobs > 1 && r.found) {
        const SearchOptions o = job_options(options, winner, jobs);
        fprintf(stderr, "search: job %d of %d found it (--weight %g --crowding %g); the figures above are its own\n",
                winner, jobs, o.weight, o.crowding);
    }
    if (!r.found) fprintf(stderr, "search: stopped by %s\n", r.stopped_by);
    fflush(stdout);
    return r.found && verified ? 0 : kExitNo;
}

}  // namespace tas
