#include "save_states.h"

#include "frame_pacing.h"
#include "host.h"
#include "torvane.h"

SaveStates::~SaveStates() { free_snapshots(*this); }

void free_snapshots(SaveStates& saves) {
    SDL_free(saves.saved_snapshot);
    SDL_free(saves.start_snapshot);
    saves.saved_snapshot = nullptr;
    saves.start_snapshot = nullptr;
}

void take_start_snapshot(SaveStates& saves) {
    saves.start_snapshot = static_cast<unsigned char*>(SDL_malloc(Torvane_VC_state_size()));
    if (saves.start_snapshot) Torvane_VC_save_state(saves.start_snapshot);
}

void save_state(Host& host) {
    SaveStates& saves = host.saves;
    if (!saves.saved_snapshot) {
        saves.saved_snapshot = static_cast<unsigned char*>(SDL_malloc(Torvane_VC_state_size()));
        if (!saves.saved_snapshot) return;
    }
    show_notice(host.notice, "save state");
    Torvane_VC_save_state(saves.saved_snapshot);
    saves.saved_music = host.audio.active_music;
}

void load_state(Host& host) {
    const SaveStates& saves = host.saves;
    if (!saves.saved_snapshot) return;
    show_notice(host.notice, "load state");
    if (host.paused) {
        host.paused = false;
        audio_resume();
    }
    Torvane_VC_load_state(saves.saved_snapshot);
    audio_restore_music(host.audio, saves.saved_music);
}

void check_reset_key(Host& host, const Uint8* keys, int numkeys) {
    SaveStates& saves = host.saves;
    const bool held = keys && SDL_SCANCODE_F9 < numkeys && keys[SDL_SCANCODE_F9];
    if (!saves.start_snapshot || !held) {
        saves.reset_hold_frames = 0;
        return;
    }
    const int n = saves.reset_hold_frames++;
    if (n < kResetHoldFrames - 1) return;
    saves.reset_hold_frames = 0;
    show_notice(host.notice, "reset");
    host.paused = false;  // no resume: everything is halted just below
    Torvane_VC_load_state(saves.start_snapshot);
    Torvane_VC_seed_rng(clock_seed());
    audio_halt();
    Torvane_VC_begin();
}
