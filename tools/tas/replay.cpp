/*
 * Plays a PlaybackFile through a fresh Session and measures it. After each frame it records room
 * splits and death counts from saved Snapshots, and the Tracker turns these into Split entries in
 * the result. To save time, the state is read only after frames whose signs allow a change. A
 * final check then reruns the replay reading every frame if anything was missed. The result can be
 * printed as a table or as one JSON object per line, with the built-in map's digest added.
 */
#include "replay.h"

#include <inttypes.h>

#include <memory>

#include "map_data.h"

namespace tas {

namespace {

// Holds the result being filled and the death count when the current split began. enter always
// comes before count, so result.splits is never empty when count runs.
struct Tracker {
    ReplayResult& result;
    int deaths_at_entry = 0;

    void enter(int room, long frame, int deaths) {
        result.splits.push_back(Split{room, frame, 0, 0});
        deaths_at_entry = deaths;
    }
    void count(long frame_index, int deaths) {
        Split& s = result.splits.back();
        // A split's length includes both its first and its current frame. Entered at 100 and
        // counted at frame 149, that is 50 frames.
        s.frames = frame_index - s.entered + 1;
        s.deaths = deaths - deaths_at_entry;
    }
};

}  // namespace

ReplayResult run_replay(const PlaybackFile& file, const ReplayOptions& options, FrameHook hook,
                        void* hook_context) {
    ReplayResult result;
    Session::start(kPlaybackSeed);
    // A negative frame count plays the lead-in plus one frame per word. Past the last word,
    // playback_word keeps the last value.
    const long total = options.frames >= 0 ? options.frames
                                           : kPlaybackLeadFrames + static_cast<long>(file.words.size());
    // Saving the state costs several frames' work, so it is read only after
    // a frame whose host calls show it can have changed the room, the death
    // count or the flag; after any other frame only the split's length grows.
    const bool every_frame = options.read_every_frame || hook != nullptr;
    std::unique_ptr<Snapshot> state(new Snapshot);
    // The state saved before the first frame gives the starting room its split at frame 0.
    state->save();
    Tracker track{result};
    track.enter(state->view().room(), 0, state->view().deaths());
    int deaths = state->view().deaths();
    long frame = 0;
    for (; frame < total; ++frame) {
        Session::frame(playback_word(file, frame));
        if (hook != nullptr) hook(frame, hook_context);
        if (!every_frame && !Session::last_frame_signs().room_deaths_or_flag_may_change()) {
            // A skipped frame still lengthens the split, using the last death count that was read.
            track.count(frame, deaths);
            continue;
        }
        state->save();
        const SnapshotView v = state->view();
        const int room = v.room();
        deaths = v.deaths();
        if (room != result.splits.back().room) {
            // The frame that changes room belongs to the new one.
            track.enter(room, frame, deaths);
        }
        track.count(frame, deaths);
        if (!result.summit && v.summit_flag_touched()) {
            result.summit = true;
            result.summit_frame = frame;
            if (options.stop_at_summit) {
                // frame is advanced so the frame count includes the summit frame. A summit at
                // frame 500 gives 501 frames.
                ++frame;
                break;
            }
        }
    }
    if (!every_frame) {
        state->save();
        // A room or death count the signs missed would make wrong splits:
        // then the run is made again reading every frame.
        const SnapshotView v = state->view();
        if (v.room() != result.splits.back().room || v.deaths() != deaths) {
            ReplayOptions careful = options;
            careful.read_every_frame = true;
            // The careful run reads every frame, so it cannot come back here. It starts its own
            // Session, so its hash does not depend on this run.
            ReplayResult again = run_replay(file, careful);
            again.read_again = true;
            return again;
        }
    }
    // When every frame was read, the state saved after the last frame played is used. A run of
    // zero frames uses the first save.
    const SnapshotView v = state->view();
    result.frames = frame;
    result.deaths = v.deaths();
    result.fruit = v.fruit_collected();
    v.clock_text(result.clock);
    result.clock_frames = v.clock_frames();
    result.hash = run_hash(*state);
    return result;
}

void print_replay_text(const ReplayResult& r, FILE* out) {
    fprintf(out, "%-6s %9s %9s %7s\n", "room", "entered", "frames", "deaths");
    for (const Split& s : r.splits) {
        char name[16];
        // The title and summit rooms print by name; any other room prints as its number.
        if (s.room == kTitleRoom)
            snprintf(name, sizeof name, "title");
        else if (s.room == kSummitRoom)
            snprintf(name, sizeof name, "summit");
        else
            snprintf(name, sizeof name, "%d", s.room);
        fprintf(out, "%-6s %9ld %9ld %7d\n", name, s.entered, s.frames, s.deaths);
    }
    fprintf(out, "frames  %ld\n", r.frames);
    fprintf(out, "clock   %s\n", r.clock);
    fprintf(out, "deaths  %d\n", r.deaths);
    fprintf(out, "fruit   %d\n", r.fruit);
    if (r.summit)
        fprintf(out, "summit  flag touched in frame %ld\n", r.summit_frame);
    else
        fprintf(out, "summit  flag not touched\n");
    fprintf(out, "hash    %016" PRIx64 "\n", r.hash);
}

uint64_t built_in_map_digest() {
    // The map's digest is passed into the digest of the tile flag table, so one value covers both
    // tables.
    return fnv1a64(tile_flag_table, sizeof tile_flag_table, fnv1a64(kMountainMap, sizeof kMountainMap));
}

void print_replay_json(const ReplayResult& r, FILE* out) {
    // One JSON object per line: every split first, then the totals, including the map digest, so a
    // reader can tell which map data produced the run.
    for (const Split& s : r.splits)
        fprintf(out, "{\"type\":\"split\",\"room\":%d,\"entered\":%ld,\"frames\":%ld,\"deaths\":%d}\n",
                s.room, s.entered, s.frames, s.deaths);
    fprintf(out,
            "{\"type\":\"total\",\"frames\":%ld,\"clock\":\"%s\",\"clock_frames\":%d,\"deaths\":%d,"
            "\"fruit\":%d,\"summit\":%s,\"summit_frame\":%ld,\"hash\":\"%016" PRIx64 "\","
            "\"map\":\"%016" PRIx64 "\"}\n",
            r.frames, r.clock, r.clock_frames, r.deaths, r.fruit, r.summit ? "true" : "false",
            r.summit_frame, r.hash, built_in_map_digest());
}

}  // namespace tas
