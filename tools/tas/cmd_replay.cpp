/*
 * Replays a playback file as the host does and prints the rooms visited and the totals as text or
 * JSON. It can also draw every frame, trace each frame's state on standard error, time the run,
 * and check the file's trailer against the result. `cmd_replay` parses the options and loads the
 * file, attaches a painting when drawing is asked for, and runs `run_replay` once. It passes
 * `trace_frame` as the per-frame callback only for `--trace`, then prints the result and picks the
 * exit status.
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "cli.h"
#include "commands.h"
#include "picture.h"
#include "replay.h"

namespace tas {

namespace {

const char kHelp[] =
    "usage: tarnhold-tas replay [options] FILE\n"
    "\n"
    "Runs an input playback file exactly as the game's host plays it back:\n"
    "seed 8, jump alone in frame 0, nothing in frames 1 to 79, the file's words\n"
    "from frame 80 on, and the last word held once the file has no more.\n"
    "Prints the rooms visited (room, frame entered, frames spent, deaths there)\n"
    "and the totals: frames, the game clock as shown, deaths, fruit, whether the\n"
    "summit flag was touched, and a 64-bit FNV-1a hash of the final state\n"
    "(object ids, which count objects since the process started, read as 0).\n"
    "\n"
    "options:\n"
    "  --frames N        run N frames in all (lead-in included), holding the\n"
    "                    last word past the end of the file\n"
    "  --stop-at-summit  stop after the frame in which the flag is touched\n"
    "  --expect-summit   exit with status 1 when the flag was not touched\n"
    "  --json            one JSON object per line: the splits, then the totals\n"
    "  --draw            draw every frame with the host's console code, as the\n"
    "                    program does (needs the data directory; see render)\n"
    "  --data-root DIR   the directory holding data/ for --draw\n"
    "  --timing          frames per second of the run on standard error\n"
    "  --trace           a line per frame on standard error: frame, word, room,\n"
    "                    player position and speed\n"
    "  --anchored        use the build whose balloons hang still\n"
    "  --help            this text\n"
    "\n"
    "exit status: 0 done, 1 flag expected but not touched or the trailer does not\n"
    "match, 2 bad arguments or file (a number above 63, bits beyond the six\n"
    "buttons, is refused with its line)\n";

// Passed to `trace_frame` through `run_replay`'s `void*`. The snapshot is reused each frame to
// read the state.
struct TraceContext {
    const PlaybackFile* file;
    Snapshot state;
};

void trace_frame(long frame, void* p) {
    TraceContext& c = *static_cast<TraceContext*>(p);
    // The live state is saved into the snapshot each frame, so the view shows the state after this
    // frame.
    c.state.save();
    const SnapshotView v = c.state.view();
    fprintf(stderr, "%ld word %u room %d", frame, static_cast<unsigned>(playback_word(*c.file, frame)), v.room());
    int slot = v.find(kPlayer);
    const char* who = "player";
    // Before the climber exists, the spawn object's position is printed instead; when neither
    // exists, only the room and deaths appear.
    if (slot < 0) {
        slot = v.find(kPlayerSpawn);
        who = "spawn";
    }
    if (slot >= 0) {
        const uint8_t* o = v.object(slot);
        // Positions and speeds are 16.16 fixed point, so dividing by 65536 gives pixels; 98304
        // prints as 1.5000.
        fprintf(stderr, " %s x %.4f y %.4f speed %.4f %.4f", who, obj_i32(o, off::x) / 65536.0,
                obj_i32(o, off::y) / 65536.0, obj_i32(o, off::speed_x) / 65536.0, obj_i32(o, off::speed_y) / 65536.0);
    }
    fprintf(stderr, " deaths %d\n", v.deaths());
}

// The trailer's frames and hash against the run; says what differs.
bool trailer_matches(const char* path, const PlaybackFile& file, const ReplayResult& r) {
    const MovieTrailer t = read_trailer(file.rest);
    // A file with neither line has nothing to check and counts as a mismatch.
    if (t.frames < 0 && t.hash.empty()) {
        fprintf(stderr, "tarnhold-tas replay: %s: no '# frames' or '# hash' line after the words to check\n", path);
        return false;
    }
    char hash[17];
    // The run's hash is formatted as 16 zero-padded lowercase hex digits, so it can be compared
    // with the trailer as text.
    snprintf(hash, sizeof hash, "%016" PRIx64, r.hash);
    bool ok = true;
    // Each trailer line is checked only when present, and every mismatch is reported, not just the
    // first.
    if (t.frames >= 0 && t.frames != r.frames) {
        fprintf(stderr, "tarnhold-tas replay: %s: the trailer says %ld frames, the words run %ld\n", path, t.frames,
                r.frames);
        ok = false;
    }
    if (!t.hash.empty() && t.hash != hash) {
        fprintf(stderr, "tarnhold-tas replay: %s: the trailer says hash %s, the run ends with %s\n", path,
                t.hash.c_str(), hash);
        ok = false;
    }
    if (ok) fprintf(stderr, "replay: %s: the trailer's frames and hash match the run\n", path);
    return ok;
}

}  // namespace

// Runs the `replay` command. Returns 0, `kExitNo` when `--expect-summit` finds no summit or
// `--check` finds a mismatch, or the status of a usage or command error.
int cmd_replay(int argc, char** argv) {
    ReplayOptions options;
    bool json = false, expect_summit = false, trace = false, draw = false, timing = false, check = false;
    std::string root;
    const char* path = nullptr;
    OptionTable t("replay", kHelp);
    t.whole("--frames", 0, 1000000000L, &options.frames);
    t.flag("--stop-at-summit", &options.stop_at_summit);
    t.flag("--expect-summit", &expect_summit);
    t.flag("--check", &check);
    t.flag("--json", &json);
    t.flag("--draw", &draw);
    t.value("--data-root", "--data-root needs a directory", [&root](const char* v) {
        root = absolute_path(v);
        return true;
    });
    t.flag("--timing", &timing);
    t.flag("--trace", &trace);
    t.arguments(1, "only one playback file, please");
    const int status = t.parse(argc, argv);
    if (status >= 0) return status;
    if (!t.plain().empty()) path = t.plain()[0];
    if (path == nullptr) return usage_error("replay", "no playback file given");
    // `--check` compares against the whole file's run, so options that shorten the run are refused
    // with it.
    if (check && (options.frames >= 0 || options.stop_at_summit))
        return usage_error("replay", "--check runs the whole file: no --frames or --stop-at-summit with it");

    PlaybackFile file;
    std::string error;
    if (!load_playback(path, file, error)) return command_error("replay", error);
    // A file that stopped early is warned about only when no notes follow the words.
    if (file.stopped_early && !file.notes_follow)
        fprintf(stderr,
                "tarnhold-tas replay: warning: '%s' has something other than numbers after byte %zu; "
                "the host stops reading there and holds the last word\n",
                path, file.usable_bytes);
    std::unique_ptr<Painting> painting;
    if (draw) {
        if (root.empty()) root = default_data_root();
        painting.reset(new Painting);
        if (!painting->load_sheets(root, error)) return command_error("replay", error);
        // Attached before the replay so each frame is drawn through the painting; it is detached
        // once the run ends.
        painting->attach();
    }
    std::unique_ptr<TraceContext> context(new TraceContext{&file, {}});
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    // Without `--trace` the callback is null, so the context is passed but never read.
    const ReplayResult r = run_replay(file, options, trace ? trace_frame : nullptr, context.get());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu_seconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    if (painting) painting->detach();
    // The processor time beside the clock's: on a shared machine the clock
    // also counts the time other programs ran.
    auto rate = [&r](double s) { return s > 0 ? static_cast<double>(r.frames) / s : 0.0; };
    if (timing)
        fprintf(stderr, "replay: %ld frames in %.3f s, %.0f frames a second%s; processor %.3f s, %.0f frames a second\n",
                r.frames, seconds, rate(seconds), draw ? " (drawn)" : "", cpu_seconds, rate(cpu_seconds));
    if (json)
        print_replay_json(r, stdout);
    else
        print_replay_text(r, stdout);
    // Standard output is flushed before the trailer messages go to standard error, so the summary
    // appears first when both share a terminal.
    fflush(stdout);
    if (check && !trailer_matches(path, file, r)) return kExitNo;
    return expect_summit && !r.summit ? kExitNo : 0;
}

}  // namespace tas
