// tarnhold-tas: replays, route search and pictures of runs, without a window.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "line_buffered.h"
#include "process_pool.h"

namespace {

#ifdef TAS_ANCHORED
// Set from TAS_ANCHORED at compile time. It decides whether --anchored can be served in this
// process or must be handed to the sibling program.
constexpr bool kAnchoredBuild = true;
#else
constexpr bool kAnchoredBuild = false;
#endif

// Printed to stdout when asked for, and to stderr when the command is missing or unknown.
const char kHelp[] =
    "usage: tarnhold-tas [--anchored] COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  replay FILE   run an input playback file; splits, totals, final hash\n"
    "  search [FILE] find button words out of the room a playback file ends in\n"
    "  windows FILE  how many frames each press and release in a room may move\n"
    "  difficulty    the largest hold each room can be cleared with, and its route\n"
    "  chain FIRST   re-record the main path from room FIRST on\n"
    "  probe         jump and dash figures in an open room\n"
    "  render FILE   pictures of chosen frames of a playback run (PNG, GIF), or\n"
    "                a video of it with its sound (MP4, WebM)\n"
    "  atlas         one PNG of the whole map with every room's objects\n"
    "\n"
    "  --anchored    run the build whose balloons hang still\n"
    "\n"
    "'tarnhold-tas COMMAND --help' tells more about each.\n";

// The two builds of the game each hold one static state, so the anchored
// build is a program of its own beside this one.
int run_anchored_sibling(char** argv, const std::vector<char*>& rest) {
    const std::string program = tas::sibling_program("tarnhold-tas-anchored");
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (char* a : rest) args.push_back(a);
    // execv needs a null-terminated argument array whose first entry is the program itself. The
    // strings must live until the call, which program and rest do.
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    // execv returns only on failure, so reaching this line means the sibling could not be started.
    fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], program.c_str(), strerror(errno));
    return tas::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    line_buffered_logs();
    bool anchored = false;
    std::vector<char*> rest;
    // --anchored is removed wherever it appears, before or after the command word, so no
    // subcommand ever sees it.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--anchored") == 0)
            anchored = true;
        else
            rest.push_back(argv[i]);
    }
    // In the anchored build itself the flag has already been dropped, and the command runs here.
    if (anchored && !kAnchoredBuild) return run_anchored_sibling(argv, rest);

    if (rest.empty()) {
        fputs(kHelp, stderr);
        return tas::kExitUsage;
    }
    const char* command = rest[0];
    // n and args skip the command word, so each cmd_ function sees its own options as its argument
    // list, with args[0] already its first option.
    const int n = static_cast<int>(rest.size()) - 1;
    char** args = rest.data() + 1;
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 || strcmp(command, "help") == 0) {
        fputs(kHelp, stdout);
        return 0;
    }
    if (strcmp(command, "replay") == 0) return tas::cmd_replay(n, args);
    if (strcmp(command, "search") == 0) return tas::cmd_search(n, args);
    if (strcmp(command, "windows") == 0) return tas::cmd_windows(n, args);
    if (strcmp(command, "difficulty") == 0) return tas::cmd_difficulty(n, args);
    if (strcmp(command, "chain") == 0) return tas::cmd_chain(n, args);
    if (strcmp(command, "probe") == 0) return tas::cmd_probe(n, args);
    if (strcmp(command, "render") == 0) return tas::cmd_render(n, args);
    if (strcmp(command, "atlas") == 0) return tas::cmd_atlas(n, args);
    fprintf(stderr, "tarnhold-tas: unknown command '%s'\n\n%s", command, kHelp);
    return tas::kExitUsage;
}
