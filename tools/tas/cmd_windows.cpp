// tarnhold-tas windows: how many frames each press and release of a route
// may come early or late with the room still passed.
#include <stdio.h>
#include <string.h>

#include <string>

#include "cli.h"
#include "commands.h"
#include "windows.h"

namespace tas {

namespace {

// The table shows this text for --help and in its usage errors. The shifting it describes happens
// in measure_file_windows; this file only reports what comes back.
const char kHelp[] =
    "usage: tarnhold-tas windows FILE --room N [options]\n"
    "\n"
    "Replays the playback file FILE as the host would and looks at every\n"
    "press and release of a button among the words that drive frames while\n"
    "room N is the current room. Each is moved on its own, one frame at a\n"
    "time, later and then earlier (up to 8 frames each way, never onto or\n"
    "past the same button's next or previous press or release, never before\n"
    "the room's first frame), every other press and release left where it\n"
    "is. Its window is 1 + the frames it may come later + the frames it may\n"
    "come earlier with the room still passed: the next room entered with no\n"
    "death in room N (or, with --goal fruit, room N's fruit taken with no\n"
    "death). Windows of 1 and 2 are marked.\n"
    "\n"
    "options:\n"
    "  --room N        the room to measure, 0 to 30 (required)\n"
    "  --goal exit|fruit  what passing the room means (default exit)\n"
    "  --json          one JSON object per press or release, then one for\n"
    "                  the room\n"
    "  --help          this text\n"
    "\n"
    "exit status: 0 measured, 1 FILE does not pass the room, 2 bad arguments\n"
    "or file\n";

// Filled in by parse_windows_args. A room of -1 means --room was never given, and path stays null
// until the plain file argument has been accepted.
struct WindowsCommand {
    const char* path = nullptr;
    int room = -1;
    Goal goal = Goal::exit;
    bool json = false;
};

// Returns -1 when the command should go on. Otherwise it returns an exit status from the table or
// from usage_error, and cmd_windows returns that status as it stands.
int parse_windows_args(int argc, char** argv, WindowsCommand& c) {
    OptionTable t("windows", kHelp);
    // Registers --room as a whole number bounded by 0 and kSummitRoom.
    t.whole("--room", 0, kSummitRoom, &c.room);
    // The callback returns false for any other word, so the table can report the message given
    // here.
    t.value("--goal", "--goal is exit or fruit", [&c](const char* g) {
        // "top" as the search names it.
        if (strcmp(g, "exit") == 0 || strcmp(g, "top") == 0)
            c.goal = Goal::exit;
        else if (strcmp(g, "fruit") == 0)
            c.goal = Goal::fruit;
        else
            return false;
        return true;
    });
    t.flag("--json", &c.json);
    t.arguments(1, "only one playback file, please");
    const int status = t.parse(argc, argv);
    // Any non-negative status ends the command with that status; -1 means parsing went through.
    if (status >= 0) return status;
    if (t.plain().empty()) return usage_error("windows", "which playback file?");
    // The check comes after parsing because the field's default of -1 is what marks --room as
    // missing.
    if (c.room < 0) return usage_error("windows", "which room? (--room N)");
    // Refused up front, since a fruit goal in the summit room could never be passed.
    if (c.goal == Goal::fruit && c.room == kSummitRoom) return usage_error("windows", "the summit has no fruit");
    c.path = t.plain()[0];
    // -1 tells the caller to load and measure.
    return -1;
}

// "-1..+2", "0..0".
std::string shift_range(const EdgeWindow& e) {
    // Shifts are printed as magnitudes, with a sign only when nonzero. 32 bytes holds the longest
    // form: two ints of up to 11 characters each, two signs and the "..".
    char text[32];
    snprintf(text, sizeof text, "%s%d..%s%d", e.early ? "-" : "", e.early, e.late ? "+" : "", e.late);
    return text;
}

void print_table(const WindowsCommand& c, const RouteWindows& w) {
    // Picks the label in this order: the fruit goal first, then the summit room's flag, else the
    // way out.
    const char* goal = c.goal == Goal::fruit ? "the fruit" : c.room == kSummitRoom ? "the flag" : "the way out";
    printf("room %d, %s: frames %ld to %ld, %zu presses and releases\n", c.room, goal, w.entry_frame, w.goal_frame,
           w.edges.size());
    printf(" frame   word  button  edge      range  window\n");
    // The word column is the frame less kPlaybackLeadFrames. Windows of 1 and 2 get a marker, as
    // the help text promises.
    for (const EdgeWindow& e : w.edges)
        printf("%6ld %6ld  %-6s  %-7s %8s  %6d%s\n", e.frame, e.frame - kPlaybackLeadFrames, button_name(e.button),
               e.press ? "press" : "release", shift_range(e).c_str(), e.window(),
               e.window() == 1 ? "  <- one frame" : e.window() == 2 ? "  <- two frames" : "");
    // tightest gives an index into edges, or a negative value when there are none; the guard keeps
    // an empty vector from being indexed.
    const int t = w.tightest();
    if (t < 0) {
        printf("no press or release in the room\n");
        return;
    }
    const EdgeWindow& e = w.edges[static_cast<size_t>(t)];
    printf("tightest: %d (frame %ld, %s %s)\n", e.window(), e.frame, button_name(e.button),
           e.press ? "press" : "release");
}

// Each object goes on its own line so the output can be read line by line. The closing room object
// uses nulls and "edges":0 when the room had no press or release.
void print_json(const WindowsCommand& c, const RouteWindows& w) {
    for (const EdgeWindow& e : w.edges)
        printf("{\"word\":%ld,\"frame\":%ld,\"button\":%d,\"press\":%s,\"early\":%d,\"late\":%d,\"window\":%d}\n",
               e.frame - kPlaybackLeadFrames, e.frame, e.button, e.press ? "true" : "false", e.early, e.late, e.window());
    const int t = w.tightest();
    if (t < 0) {
        printf("{\"room\":%d,\"tightest\":null,\"word\":null,\"button\":null,\"edges\":0}\n", c.room);
        return;
    }
    const EdgeWindow& e = w.edges[static_cast<size_t>(t)];
    printf("{\"room\":%d,\"tightest\":%d,\"word\":%ld,\"button\":%d,\"edges\":%zu}\n", c.room, e.window(),
           e.frame - kPlaybackLeadFrames, e.button, w.edges.size());
}

}  // namespace

// Steps run in order: parse, load, measure, check the room was passed, then print. Load errors use
// command_error's default status, while failed measurement and an unpassed room both return
// kExitNo.
int cmd_windows(int argc, char** argv) {
    WindowsCommand c;
    const int status = parse_windows_args(argc, argv, c);
    if (status >= 0) return status;
    PlaybackFile file;
    std::string error;
    if (!load_playback(c.path, file, error)) return command_error("windows", error);
    RouteWindows w;
    if (!measure_file_windows(file, c.room, c.goal, w, error)) return command_error("windows", error, kExitNo);
    // A run that does not pass the room has no windows to report, so it ends as an error rather
    // than printing an empty table.
    if (!w.passed) {
        const std::string goal = c.goal == Goal::fruit ? "take room " + std::to_string(c.room) + "'s fruit"
                                                       : "pass room " + std::to_string(c.room);
        return command_error("windows", std::string(c.path) + " does not " + goal + " without a death", kExitNo);
    }
    if (c.json)
        print_json(c, w);
    else
        print_table(c, w);
    return 0;
}

}  // namespace tas
