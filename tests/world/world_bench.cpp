// Headless frames per second of step + render over room 0 of the mountain,
// with a host that answers tiles, flags and buttons and draws nothing.
#include <benchmark/benchmark.h>
#include <stdarg.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "answers.h"
#include "collision.h"
#include "facts/playback.h"
#include "playback_file.h"
#include "state.h"
#include "state_image.h"
#include "torvane.h"

namespace {

GameAnswers g_answers;
ResetImage g_reset_image;

int quiet_host(int code, ...) {
    va_list ap;
    va_start(ap, code);
    int result = 0;
    answer_question(g_answers, code, ap, result);
    va_end(ap);
    return result;
}

void frame(uint16_t buttons) {
    g_answers.buttons = buttons;
    Torvane_VC_step();
    Torvane_VC_render();
}

void start_in_room_zero() {
    Torvane_VC_set_call_func(&quiet_host);
    g_reset_image.restart(kPlaybackSeed);
    // The playback lead-in: jump starts the climb, then room 0 is entered.
    uint16_t word;
    for (long n = 0; lead_in_word(n, word); ++n) frame(word);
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
