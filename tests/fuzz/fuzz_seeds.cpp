// Seeds for the state and console fuzzers from a real climb: plays a
// playback file from the title and, every kEvery frames, writes the saved
// block followed by the next frames' buttons (a fuzz_state input) and the
// host calls of that frame (a fuzz_console input). The input configuration
// fuzzer gets the file the host writes with its default mappings.
//
//   fuzz_seeds PLAYBACK_FILE STATE_DIR CONSOLE_DIR INPUT_CFG_DIR
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "console.h"
#include "input.h"
#include "../../tools/tas/playback.h"
#include "torvane.h"

namespace {

// Sampling happens where f % kEvery == kEvery - 1, that is on frames 149, 299, 449 and so on, so
// the first sample comes after the playback has already moved.
constexpr long kEvery = 150;
// This equals kMaxFrames in the state fuzzer, so that fuzzer plays every button byte appended to a
// seed.
constexpr int kFollowingFrames = 30;

// main sets this before the first step, so host can forward tile reads to it without a null check.
Console* tiles = nullptr;
uint16_t buttons = 0;
// The flag is set only around the render of a sampled frame, so the console seed holds that
// frame's drawing calls and no others.
bool recording = false;
std::vector<uint8_t> recorded;

// A record is one code byte, then seven ints of four bytes each in host byte order with unused
// ones left zero, then for print its text with the closing zero: 29 bytes plus the text.
void record(int code, const int32_t (&a)[7], const char* text) {
    recorded.push_back(static_cast<uint8_t>(code));
    for (int32_t v : a) {
        uint8_t bytes[4];
        memcpy(bytes, &v, 4);
        recorded.insert(recorded.end(), bytes, bytes + 4);
    }
    if (text) recorded.insert(recorded.end(), text, text + strlen(text) + 1);
}

// The number of int arguments each call carries, by code.
constexpr int kArgCount[] = {3, 7, 1, 1, 2, 0, 4, 3, 5, 5, 2, 2, 2, 7};

// Button codes are answered from the current playback word and tile codes by the real console.
// Other codes up to HOSTCALL_MAP_DRAW are only recorded, and only while sampling; every other call
// answers 0.
int host(int code, ...) {
    va_list args;
    va_start(args, code);
    int answer = 0;
    if (code == HOSTCALL_BUTTON) {
        answer = (buttons >> va_arg(args, int)) & 1;
    } else if (code == HOSTCALL_TILE_GET || code == HOSTCALL_TILE_FLAG) {
        answer = console_call(*tiles, code, args);
    } else if (recording && code >= 0 && code <= HOSTCALL_MAP_DRAW) {
        int32_t a[7] = {};
        // Print passes its string before its ints, so the string is read first and the ints land
        // one slot further on in a.
        const char* text = code == HOSTCALL_PRINT ? va_arg(args, const char*) : nullptr;
        // Arguments are read in order, so kArgCount has to give each code exactly the number of
        // ints the game passes with it.
        for (int i = 0; i < kArgCount[code]; ++i) a[i + (text ? 1 : 0)] = va_arg(args, int);
        record(code, a, text);
    }
    va_end(args);
    return answer;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return false;
    }
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file counts as written only if every byte went out and the close succeeded.
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: fuzz_seeds PLAYBACK_FILE STATE_DIR CONSOLE_DIR INPUT_CFG_DIR\n");
        return 2;
    }
    const std::string cfg_path = argv[4] + std::string("/default_mappings.txt");
    FILE* cfg = fopen(cfg_path.c_str(), "w");
    if (!cfg) {
        perror(cfg_path.c_str());
        return 1;
    }
    ControllerMapping map[kControllerMapSize];
    default_controller_map(map);
    write_input_cfg(cfg, map);
    fclose(cfg);
    tas::PlaybackFile playback;
    std::string error;
    if (!tas::load_playback(argv[1], playback, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // host forwards only tile reads to this console, so it gets an empty pixel buffer and never
    // draws.
    static Console console;
    console_init(console, PixelBuffer{});
    tiles = &console;
    Torvane_VC_set_call_func(host);
    Torvane_VC_seed_rng(kPlaybackSeed);
    Torvane_VC_begin();
    // The run covers the lead frames plus one frame per playback word.
    const long frames = kPlaybackLeadFrames + static_cast<long>(playback.words.size());
    std::vector<uint8_t> block(Torvane_VC_state_size());
    int written = 0;
    for (long f = 0; f < frames; ++f) {
        const bool sample = f % kEvery == kEvery - 1;
        if (sample) {
            // The block is saved before frame f is stepped, so the state fuzzer starts from the
            // same point and plays frames f to f + 29 with the buttons appended here.
            Torvane_VC_save_state(block.data());
            for (int k = 0; k < kFollowingFrames; ++k) block.push_back(static_cast<uint8_t>(tas::playback_word(playback, f + k)));
            const std::string name = "/frame_" + std::to_string(f);
            if (!write_file(argv[2] + name, block)) return 1;
            // This drops the appended button bytes, so the next sample writes a block of exactly
            // the state size again.
            block.resize(Torvane_VC_state_size());
        }
        buttons = tas::playback_word(playback, f);
        Torvane_VC_step();
        // Recording starts after the step and covers only the render. The buffer is cleared first,
        // so each console seed holds a single frame's calls.
        recording = sample;
        recorded.clear();
        Torvane_VC_render();
        recording = false;
        if (sample) {
            if (!write_file(argv[3] + ("/frame_" + std::to_string(f)), recorded)) return 1;
            ++written;
        }
    }
    // Each sample writes one file of each kind, so the two counts are always equal.
    printf("%d state and %d console seeds from %ld frames\n", written, written, frames);
    return 0;
}
