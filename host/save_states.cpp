/*
 * Wraps the core's save, load and reset: the playing music is stored with a save and restored on a
 * load, and a reset needs F9 held on consecutive frames while a reset image is taken.
 */
#include "save_states.h"

#include "frame_pacing.h"
#include "host.h"
#include "key_bindings.h"

void begin_game(Host& host, uint32_t seed) { core_begin(host, seed); }

void save_state(Host& host) {
    core_save_state(host);
    host.saves.saved_music = host.audio.active_music;
}

void load_state(Host& host) {
    const bool was_paused = host.paused;
    if (!core_load_state(host)) return;
    if (was_paused) audio_resume();
    audio_restore_music(host.audio, host.saves.saved_music);
}

void check_reset_key(Host& host, const Uint8* keys, int numkeys) {
    SaveStates& saves = host.saves;
    const bool held = keys && SDL_SCANCODE_F9 < numkeys && keys[SDL_SCANCODE_F9];
    if (!host.reset_image.taken() || !held) {
        saves.reset_hold_frames = 0;
        return;
    }
    // The count starts at 0, so the reset fires when n reaches kResetHoldFrames - 1; with 30 that
    // is the 30th held frame.
    const int n = saves.reset_hold_frames++;
    if (n < kResetHoldFrames - 1) return;
    saves.reset_hold_frames = 0;
    // Everything is halted before the game begins again (no resume).
    audio_halt();
    core_reset(host, clock_seed());
}
