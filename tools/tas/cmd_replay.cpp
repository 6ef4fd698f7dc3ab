#include <stdio.h>
#include <string.h>

#include <chrono>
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
    "exit status: 0 done, 1 flag expected but not touched, 2 bad arguments or file\n";

struct TraceContext {
    const PlaybackFile* file;
    Snapshot state;
};

void trace_frame(long frame, void* p) {
    TraceContext& c = *static_cast<TraceContext*>(p);
    c.state.save();
    const SnapshotView v = c.state.view();
    fprintf(stderr, "%ld word %u room %d", frame, static_cast<unsigned>(playback_word(*c.file, frame)), v.room());
    int slot = v.find(kPlayer);
    const char* who = "player";
    if (slot < 0) {
        slot = v.find(kPlayerSpawn);
        who = "spawn";
    }
    if (slot >= 0) {
        const uint8_t* o = v.object(slot);
        fprintf(stderr, " %s x %.4f y %.4f speed %.4f %.4f", who, obj_i32(o, off::x) / 65536.0,
                obj_i32(o, off::y) / 65536.0, obj_i32(o, off::speed_x) / 65536.0, obj_i32(o, off::speed_y) / 65536.0);
    }
    fprintf(stderr, " deaths %d\n", v.deaths());
}

}  // namespace

int cmd_replay(int argc, char** argv) {
    ReplayOptions options;
    bool json = false, expect_summit = false, trace = false, draw = false, timing = false;
    std::string root;
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(kHelp, stdout);
            return 0;
        } else if (strcmp(a, "--frames") == 0) {
            if (i + 1 >= argc || !parse_long(argv[i + 1], 0, 1000000000L, &options.frames))
                return usage_error("replay", "--frames needs a whole number from 0 to 1000000000");
            ++i;
        } else if (strcmp(a, "--stop-at-summit") == 0) {
            options.stop_at_summit = true;
        } else if (strcmp(a, "--expect-summit") == 0) {
            expect_summit = true;
        } else if (strcmp(a, "--json") == 0) {
            json = true;
        } else if (strcmp(a, "--draw") == 0) {
            draw = true;
        } else if (strcmp(a, "--data-root") == 0) {
            if (i + 1 >= argc) return usage_error("replay", "--data-root needs a directory");
            root = absolute_path(argv[++i]);
        } else if (strcmp(a, "--timing") == 0) {
            timing = true;
        } else if (strcmp(a, "--trace") == 0) {
            trace = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usage_error("replay", std::string("unknown option '") + a + "'");
        } else if (path == nullptr) {
            path = a;
        } else {
            return usage_error("replay", "only one playback file, please");
        }
    }
    if (path == nullptr) return usage_error("replay", "no playback file given");

    PlaybackFile file;
    std::string error;
    if (!load_playback(path, file, error)) {
        fprintf(stderr, "tarnhold-tas replay: %s\n", error.c_str());
        return kExitUsage;
    }
    if (file.stopped_early)
        fprintf(stderr,
                "tarnhold-tas replay: warning: '%s' has something other than numbers after byte %zu; "
                "the host stops reading there and holds the last word\n",
                path, file.usable_bytes);
    std::unique_ptr<Painting> painting;
    if (draw) {
        if (root.empty()) root = default_data_root();
        painting.reset(new Painting);
        if (!painting->load_sheets(root, error)) {
            fprintf(stderr, "tarnhold-tas replay: %s\n", error.c_str());
            return kExitUsage;
        }
        painting->attach();
    }
    std::unique_ptr<TraceContext> context(new TraceContext{&file, {}});
    const auto t0 = std::chrono::steady_clock::now();
    const ReplayResult r = run_replay(file, options, trace ? trace_frame : nullptr, context.get());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (painting) painting->detach();
    if (timing)
        fprintf(stderr, "replay: %ld frames in %.3f s, %.0f frames a second%s\n", r.frames, seconds,
                seconds > 0 ? static_cast<double>(r.frames) / seconds : 0.0, draw ? " (drawn)" : "");
    if (json)
        print_replay_json(r, stdout);
    else
        print_replay_text(r, stdout);
    fflush(stdout);
    return expect_summit && !r.summit ? kExitNo : 0;
}

}  // namespace tas
