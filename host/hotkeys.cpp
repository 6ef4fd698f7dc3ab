/*
 * Turns key presses into host actions: pausing with the audio, the full-screen switch, save and
 * load states, screen shake and quitting. Each action reads or writes fields of the Host passed
 * in, so every caller shares one pause flag, one full-screen flag and one quit request.
 */
#include "hotkeys.h"

#include <stdio.h>
#include <stdlib.h>

#include "console.h"
#include "facts/outside_names.h"
#include "host.h"
#include "save_states.h"

// An unchanged value returns at once, so audio_pause and audio_resume are called only on a real
// change.
void set_paused(Host& host, bool paused) {
    if (paused == host.paused) return;
    host.paused = paused;
    if (paused) {
        audio_pause();
    } else {
        audio_resume();
    }
}

void pause_toggle(Host& host) { set_paused(host, !host.paused); }

int toggle_fullscreen(Host& host) {
    // The flag flips even without a window, so it still records the wanted mode.
    host.fullscreen = !host.fullscreen;
    if (!host.window) return -1;
    return SDL_SetWindowFullscreen(host.window, host.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void apply_start_fullscreen(Host& host) {
    FILE* marker = fopen(kStartFullscreenMarker, "r");
    const char* variable = getenv(kStartFullscreenVariable);
    // The marker is checked first and the variable only without one, so the switch is toggled at
    // most once.
    if (marker) {
        toggle_fullscreen(host);
        fclose(marker);
    } else if (variable && variable[0] != '\0') {
        toggle_fullscreen(host);
    }
}

void handle_hotkey(Host& host, Console& c, SDL_Scancode key, const Uint8* keys, int numkeys) {
    // Null keys, or a scancode past the array's end, count as released.
    auto held = [&](SDL_Scancode k) { return keys && k < numkeys && keys[k] != 0; };
    const bool left_shift = held(SDL_SCANCODE_LSHIFT);
    switch (key) {
        case SDL_SCANCODE_S:
            if (left_shift) save_state(host);
            break;
        case SDL_SCANCODE_D:
            if (left_shift) load_state(host);
            break;
        case SDL_SCANCODE_E:
            toggle_screenshake(c, host.notice);
            break;
        case SDL_SCANCODE_ESCAPE:
            pause_toggle(host);
            break;
        case SDL_SCANCODE_F11:
            // F11 with left shift or Escape held does nothing; the notice shows only when SDL
            // reports success (0).
            if (!left_shift && !held(SDL_SCANCODE_ESCAPE) && toggle_fullscreen(host) == 0)
                show_notice(host.notice, "toggle fullscreen");
            break;
        case SDL_SCANCODE_DELETE:
            host.quit_requested = true;
            break;
        default:
            break;
    }
}
