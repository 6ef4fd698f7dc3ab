// Everything the desktop host keeps from frame to frame, by concern. The
// program's main owns one, as it owns its Console; a test or a second
// program creates its own.
#ifndef TORVANE_HOST_H
#define TORVANE_HOST_H

#include <SDL.h>

#include "audio.h"
#include "frame_pacing.h"
#include "input.h"
#include "overlay.h"
#include "playback_file.h"
#include "save_states.h"

struct Console;

struct Host {
    Input input;
    Audio audio;
    Notice notice;
    SaveStates saves;
    PlaybackCursor playback;
    FramePacer pacer;
    bool paused = false;
    bool quit_requested = false;
    int fullscreen = 0;
    SDL_Window* window = nullptr;  // for the full-screen switch; may be null
};

// The console's buttons answer from host.input, its sounds and music play
// through host.audio.
void connect_services(Console& console, Host& host);

#endif
