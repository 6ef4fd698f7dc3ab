// How long an edit of the piano roll takes to show: the climb's words
// padded to 5,000 frames, the cursor at the end, a button painted at
// several distances before it; the time is the edit and the re-run from
// the nearest kept state to the cursor, drawing its picture.
//
//   greenzone_bench [MOVIE]   (default the recorded climb)
#include <stdio.h>

#include <chrono>
#include <memory>
#include <vector>

#include "console.h"
#include "facts/playback.h"
#include "host.h"
#include "playback.h"
#include "state_image.h"
#include "studio.h"
#include "torvane.h"

using namespace studio;

int main(int argc, char** argv) {
    ResetImage power;
    power.take();
    const char* path = argc > 1 ? argv[1] : TAS_REPLAY_DIR "/full_game.txt";
    tas::PlaybackFile file;
    std::string error;
    if (!tas::load_playback(path, file, error)) {
        fprintf(stderr, "greenzone_bench: %s\n", error.c_str());
        return 2;
    }
    Movie movie;
    movie.words = file.words;
    movie.words.resize(5000 - kPlaybackLeadFrames, 0);

    std::vector<uint8_t> pixels(512 * 512 * 4, 0);
    Console console;
    Host host;
    console_init(console, PixelBuffer{pixels.data(), 512, 512, 512 * 4});
    connect_services(console, host);
    console_install(&console);
    Torvane_VC_set_call_func(host_call);
    Studio s(console, host, power, Build::Plain, movie, Mode::ReadOnly);
    s.power_on();
    while (s.advance(0)) {
    }
    printf("movie %ld frames, cursor %ld, greenzone %zu states, %.1f MiB\n", s.movie().end_frame(), s.frame(),
           s.greenzone().count(), static_cast<double>(s.greenzone().bytes()) / 1048576.0);
    using clock = std::chrono::steady_clock;
    for (long back : {1L, 10L, 100L, 1000L, 4000L, 4900L}) {
        const long frame = s.frame() - back;
        double worst = 0, total = 0;
        const int rounds = 5;
        for (int i = 0; i < rounds; ++i) {
            const auto t0 = clock::now();
            s.words_changed(s.editor().paint(frame, 4, i % 2 == 0));
            const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
            total += ms;
            worst = ms > worst ? ms : worst;
        }
        printf("paint %5ld frames before the cursor: %.2f ms on average, %.2f ms at most\n", back, total / rounds, worst);
    }
    const auto t0 = clock::now();
    s.seek(2500);
    const double seek_ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    printf("seek to frame 2500 from the end: %.2f ms\n", seek_ms);
    console_install(nullptr);
    return 0;
}
