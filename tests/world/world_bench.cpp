// Headless frames per second of step + render over room 0 of the mountain,
// with a host that answers tiles, flags and buttons and draws nothing.
#include <benchmark/benchmark.h>
#include <stdarg.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "collision.h"
#include "facts/playback.h"
#include "map_data.h"
#include "state.h"
#include "torvane.h"

namespace {

uint8_t g_buttons = 0;

int quiet_host(int code, ...) {
    va_list ap;
    va_start(ap, code);
    int result = 0;
    if (code == HOSTCALL_TILE_GET) {
        const int x = va_arg(ap, int), y = va_arg(ap, int);
        result = (x >= 0 && x < kMapColumns && y >= 0 && y < kMapRows) ? kMountainMap[y * kMapColumns + x] : 0;
    } else if (code == HOSTCALL_TILE_FLAG) {
        const int t = va_arg(ap, int), f = va_arg(ap, int);
        result = (t >= 0 && t < kTileCount) ? (tile_flag_table[t] >> (f & 7)) & 1 : 0;
    } else if (code == HOSTCALL_BUTTON) {
        const int b = va_arg(ap, int);
        result = (b >= 0 && b < kGameButtonCount) ? (g_buttons >> b) & 1 : 0;
    }
    va_end(ap);
    return result;
}

void frame(uint8_t buttons) {
    g_buttons = buttons;
    Torvane_VC_step();
    Torvane_VC_render();
}

void start_in_room_zero() {
    Torvane_VC_set_call_func(&quiet_host);
    Torvane_VC_seed_rng(kPlaybackSeed);
    Torvane_VC_begin();
    // The playback lead-in: jump starts the climb, then room 0 is entered.
    frame(kPlaybackFirstButtons);
    for (int i = 1; i < kPlaybackLeadFrames; ++i) frame(0);
}

// Random words, each held for 0 to 11 frames, from a fixed seed: the same
// frames in the same order on every run.
struct HeldButtons {
    std::mt19937 rng{99};
    uint8_t word = 0;
    int hold = 0;
    uint8_t next() {
        if (hold-- <= 0) {
            word = static_cast<uint8_t>(rng() & 63u);
            hold = static_cast<int>(rng() % 12u);
        }
        return word;
    }
};

void BM_StepAndRender(benchmark::State& state) {
    start_in_room_zero();
    HeldButtons buttons;
    for (auto _ : state) frame(buttons.next());
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepAndRender);

// The two collision queries every moving object asks many times a frame.
void BM_BlockedAtAndFindOverlap(benchmark::State& state) {
    start_in_room_zero();
    for (int i = 0; i < 60; ++i) frame(0);  // let the player land
    const GameObject& probe = object_pool[0];
    for (auto _ : state) {
        benchmark::DoNotOptimize(blocked_at(probe, kFxOne, kFxZero));
        benchmark::DoNotOptimize(find_overlap(probe, PLAYER, kFxZero, kFxZero));
    }
}
BENCHMARK(BM_BlockedAtAndFindOverlap);

}  // namespace

// "--frames N" plays exactly N frames of the benchmark's sequence and exits,
// so an instruction counter sees the same work on every run (the timed
// benchmark runs as many frames as its clock asks for).
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        const long frames = std::strtol(argv[2], nullptr, 10);
        start_in_room_zero();
        HeldButtons buttons;
        for (long i = 0; i < frames; ++i) frame(buttons.next());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
