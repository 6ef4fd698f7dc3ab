// Everything the desktop host keeps from frame to frame, by concern: the
// host core (pause, notice, reset image, save slot, playback) and what the
// desktop adds to it. The program's main owns one, as it owns its Console;
// a test or a second program creates its own.
#ifndef TORVANE_HOST_H
#define TORVANE_HOST_H

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio.h"
#include "frame_pacing.h"
#include "host_core.h"
#include "input.h"

struct Console;

// The desktop's side of save, load and reset (save_states.h acts on it).
struct SaveStates {
    Mix_Music* saved_music = nullptr;  // the music playing at the save
    int reset_hold_frames = 0;         // frames F9 has been held
};

struct Host : HostCore {
    Input input;
    Audio audio;
    SaveStates saves;
    FramePacer pacer;
    bool quit_requested = false;
    int fullscreen = 0;
    SDL_Window* window = nullptr;  // for the full-screen switch; may be null
};

// The console's buttons answer from host.input, its sounds and music play
// through host.audio.
void connect_services(Console& console, Host& host);

#endif
