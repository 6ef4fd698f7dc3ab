// Running a playback file as the host does, with splits per room.
#ifndef TAS_REPLAY_H
#define TAS_REPLAY_H

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "playback.h"
#include "session.h"

namespace tas {

struct Split {
    int room;
    long entered;  // frame in which the room became current
    long frames;   // frames spent in it
    int deaths;    // deaths counted while in it
};

struct ReplayOptions {
    long frames = -1;  // total frames to run, lead-in included; -1: the whole file
    bool stop_at_summit = false;
    // Read the state after every frame, not only after the frames that can
    // change a split (see run_replay); the results are the same.
    bool read_every_frame = false;
};

struct ReplayResult {
    std::vector<Split> splits;
    long frames = 0;
    int deaths = 0;
    int fruit = 0;
    bool summit = false;
    long summit_frame = -1;  // frame in which the flag was touched
    char clock[32] = {};
    int clock_frames = 0;
    uint64_t hash = 0;
    bool read_again = false;  // the host's signs missed a change; run again reading every frame
};

inline uint64_t run_hash(const Snapshot& s) { return state_hash(s.bytes); }

// FNV-1a of the tile map and the tile flags this program was built with:
// two programs that print the same value climb the same mountain.
uint64_t built_in_map_digest();

// Called after every frame with its index; the state is live in the game.
using FrameHook = void (*)(long frame, void* context);

// Starts a fresh game (seed 8) and runs the file. The final state is left
// in the game.
ReplayResult run_replay(const PlaybackFile& file, const ReplayOptions& options,
                        FrameHook hook = nullptr, void* hook_context = nullptr);

void print_replay_text(const ReplayResult& r, FILE* out);
void print_replay_json(const ReplayResult& r, FILE* out);

}  // namespace tas

#endif
