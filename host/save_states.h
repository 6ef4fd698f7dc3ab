// The save-state slot, the reset image and the held reset key.
#ifndef TORVANE_SAVE_STATES_H
#define TORVANE_SAVE_STATES_H

#include <SDL.h>
#include <SDL_mixer.h>

#include "key_bindings.h"

struct Host;

struct SaveStates {
    unsigned char* start_snapshot = nullptr;  // the unseeded game state: the reset image
    unsigned char* saved_snapshot = nullptr;  // null until the first save
    Mix_Music* saved_music = nullptr;         // the music playing at the save
    int reset_hold_frames = 0;                // frames F9 has been held

    SaveStates() = default;
    SaveStates(const SaveStates&) = delete;
    SaveStates& operator=(const SaveStates&) = delete;
    ~SaveStates();
};

// Frees both snapshots.
void free_snapshots(SaveStates& saves);

// Start-up: keeps the unseeded game state as the reset image.
void take_start_snapshot(SaveStates& saves);
void save_state(Host& host);
// Does nothing before the first save.
void load_state(Host& host);
// Once per frame: counts the frames F9 is held and resets on the 30th.
void check_reset_key(Host& host, const Uint8* keys, int numkeys);

#endif
