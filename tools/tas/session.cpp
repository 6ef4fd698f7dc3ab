/*
 * Connects the game to the tool by installing one host-call handler. It answers the game's
 * questions from a shared copy of the mountain map and the current button word. Calls it does not
 * answer go to an optional painter. Each frame it also counts tile reads and notes a death or flag
 * sound. `install` must run before any stepping, and `start` and `attach` both call it.
 */
#include "session.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "answers.h"
#include "cli.h"
#include "facts/sounds.h"
#include "map_data.h"
#include "state_image.h"
#include "torvane.h"

namespace tas {

// Flushing first sends text already buffered to the real standard output; if `dup2` fails,
// `saved_stdout_` stays -1 and the destructor restores nothing.
GameLinesToStderr::GameLinesToStderr() : saved_stdout_(-1) {
    fflush(stdout);
    saved_stdout_ = dup(STDOUT_FILENO);
    if (saved_stdout_ >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(saved_stdout_);
        saved_stdout_ = -1;
    }
}

GameLinesToStderr::~GameLinesToStderr() {
    if (saved_stdout_ < 0) return;
    fflush(stdout);
    dup2(saved_stdout_, STDOUT_FILENO);
    close(saved_stdout_);
}

namespace {

uint8_t g_map[kMapBytes];
GameAnswers g_answers;
Painter g_painter;
ResetImage g_reset_image;
bool g_installed;
FrameSigns g_signs;

int tool_host_call(int code, ...) {
    va_list ap;
    va_start(ap, code);
    int result = 0;
    if (code == HOSTCALL_TILE_GET) {
        ++g_signs.tile_reads;
    } else if (code == HOSTCALL_SOUND) {
        // Reads the sound number from a copy, so `ap` still starts at the first argument when
        // `answer_question` reads it.
        va_list copy;
        va_copy(copy, ap);
        const int sound = va_arg(copy, int);
        va_end(copy);
        if (sound == kSoundDeath || sound == kSoundFlag) g_signs.death_or_flag_sound = true;
    }
    // The painter sees only calls `answer_question` leaves unanswered; with no painter such calls
    // return 0.
    if (!answer_question(g_answers, code, ap, result) && g_painter != nullptr) result = g_painter(code, ap);
    va_end(ap);
    return result;
}

}  // namespace

bool state_size_matches(unsigned game_size, std::string& why) {
    if (game_size == kStateSize) return true;
    why = "the game's state block is " + std::to_string(game_size) + " bytes, but this tool reads blocks of " +
          std::to_string(kStateSize) + "; build the tool and the game from the same sources";
    return false;
}

void Session::install() {
    // Repeated calls do nothing; the flag is set only after the size check, which exits on a
    // mismatch.
    if (g_installed) return;
    // Every snapshot below is a fixed array of the published size: a game
    // of another layout would be written past its end.
    std::string why;
    if (!state_size_matches(Torvane_VC_state_size(), why)) {
        fprintf(stderr, "tarnhold-tas: %s\n", why.c_str());
        exit(kExitUsage);
    }
    g_installed = true;
    memcpy(g_map, kMountainMap, sizeof g_map);
    g_answers.map = g_map;
    Torvane_VC_set_call_func(&tool_host_call);
    // Taken before anything is seeded: the reset image.
    g_reset_image.take();
}

uint8_t* Session::map() { return g_map; }
void Session::set_painter(Painter painter) { g_painter = painter; }
const uint8_t* Session::pristine() { return g_reset_image.bytes(); }

void Session::start(uint32_t seed) {
    install();
    // Another host may have been installed meanwhile (tests compare with one).
    Torvane_VC_set_call_func(&tool_host_call);
    g_reset_image.restart(seed);
}

void Session::attach() {
    install();
    Torvane_VC_set_call_func(&tool_host_call);
}

void Session::set_buttons(uint16_t word) { g_answers.buttons = word; }

const FrameSigns& Session::last_frame_signs() { return g_signs; }

void Session::frame(uint16_t word) {
    g_answers.buttons = word;
    // Cleared before stepping, so `last_frame_signs` reports only this frame's tile reads and
    // sounds.
    g_signs = FrameSigns{};
    Torvane_VC_step();
    Torvane_VC_render();
}

}  // namespace tas
