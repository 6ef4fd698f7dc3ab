/*
 * Keeps the desktop host's session in file-scope globals: pause, quit, full screen, the start and
 * saved snapshots, the F9 hold count and the playback position. handle_hotkey sends key presses to
 * save, load, pause, screen shake, full screen and quit, and check_reset_key takes the keyboard
 * state. take_start_snapshot must run before F9 can reset. host_tools_reset frees the snapshots
 * and returns every global to its starting value.
 */
#include "host_tools.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "audio.h"
#include "console.h"
#include "facts/outside_names.h"
#include "overlay.h"
#include "torvane.h"

bool paused = false;
bool quit_requested = false;
int fullscreen = 0;
SDL_Window* host_window = nullptr;

unsigned char* start_snapshot = nullptr;
unsigned char* saved_snapshot = nullptr;
Mix_Music* saved_music = nullptr;
int reset_hold_frames = 0;

FILE* playback_file = nullptr;
int playback_frame = 0;

namespace {
// Once the file stops giving numbers it is not read again, and the last
// word it gave stays held.
bool playback_ended = false;
uint16_t playback_last = 0;
}  // namespace

// SDL_free accepts null, so this works whether or not snapshots were taken.
void host_tools_reset() {
    SDL_free(start_snapshot);
    SDL_free(saved_snapshot);
    start_snapshot = nullptr;
    saved_snapshot = nullptr;
    saved_music = nullptr;
    paused = false;
    quit_requested = false;
    fullscreen = 0;
    pace_phase = 0;
    host_window = nullptr;
    reset_hold_frames = 0;
    playback_file = nullptr;
    playback_frame = 0;
    playback_ended = false;
    playback_last = 0;
}

uint32_t clock_seed() { return static_cast<uint32_t>(time(nullptr)) + SDL_GetTicks(); }

int pace_phase = 0;

uint32_t pace_delay(uint32_t elapsed) {
    const uint32_t budget = pace_phase == 2 ? 34 : 33;
    pace_phase = (pace_phase + 1) % 3;
    return elapsed < budget ? budget - elapsed : 0;
}

void pause_toggle() {
    paused = !paused;
    if (paused) {
        audio_pause();
    } else {
        audio_resume();
    }
}

void take_start_snapshot() {
    // The size is asked of the game at run time. If allocation fails, start_snapshot stays null
    // and check_reset_key never resets.
    start_snapshot = static_cast<unsigned char*>(SDL_malloc(Torvane_VC_state_size()));
    if (start_snapshot) Torvane_VC_save_state(start_snapshot);
}

void save_state() {
    // The slot is allocated on the first save and reused after that. If allocation fails, the save
    // is dropped without a notice.
    if (!saved_snapshot) {
        saved_snapshot = static_cast<unsigned char*>(SDL_malloc(Torvane_VC_state_size()));
        if (!saved_snapshot) return;
    }
    show_notice("save state");
    Torvane_VC_save_state(saved_snapshot);
    // The active music is remembered so that a load restores it along with the state.
    saved_music = active_music;
}

void load_state() {
    if (!saved_snapshot) return;
    show_notice("load state");
    // A load ends a pause, resuming audio before the state and music return.
    if (paused) {
        paused = false;
        audio_resume();
    }
    Torvane_VC_load_state(saved_snapshot);
    audio_restore_music(saved_music);
}

void check_reset_key(const Uint8* keys, int numkeys) {
    // The scan code is checked against numkeys before the keys array is indexed.
    const bool held = keys && SDL_SCANCODE_F9 < numkeys && keys[SDL_SCANCODE_F9];
    if (!start_snapshot || !held) {
        reset_hold_frames = 0;
        return;
    }
    // F9 must be held kResetHoldFrames calls in a row; with 3, the calls see n = 0, 1, 2 and the
    // third one resets. Any call without F9 starts the count again.
    const int n = reset_hold_frames++;
    if (n < kResetHoldFrames - 1) return;
    reset_hold_frames = 0;
    show_notice("reset");
    paused = false;  // no resume: everything is halted just below
    // The unseeded start state is loaded first, then a fresh seed from the clock goes over it.
    Torvane_VC_load_state(start_snapshot);
    Torvane_VC_seed_rng(clock_seed());
    audio_halt();
    Torvane_VC_begin();
}

void toggle_screenshake(Console& c) {
    c.screenshake_enabled = !c.screenshake_enabled;
    show_notice("screenshake: %s", c.screenshake_enabled ? "on" : "off");
}

// The flag flips even without a window; -1 then reports that no switch happened, and SDL returns 0
// on success.
int toggle_fullscreen() {
    fullscreen = !fullscreen;
    if (!host_window) return -1;
    return SDL_SetWindowFullscreen(host_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Either the marker file or a non-empty variable starts in full screen; with both present it still
// switches only once.
void apply_start_fullscreen() {
    FILE* marker = fopen(kStartFullscreenMarker, "r");
    const char* variable = getenv(kStartFullscreenVariable);
    if (marker) {
        toggle_fullscreen();
        fclose(marker);
    } else if (variable && variable[0] != '\0') {
        toggle_fullscreen();
    }
}

void handle_hotkey(SDL_Scancode key, const Uint8* keys, int numkeys, Console& c) {
    // Scan codes at or beyond numkeys count as not held.
    auto held = [&](SDL_Scancode k) { return keys && k < numkeys && keys[k] != 0; };
    const bool left_shift = held(SDL_SCANCODE_LSHIFT);
    switch (key) {
        case SDL_SCANCODE_S:
            if (left_shift) save_state();
            break;
        case SDL_SCANCODE_D:
            if (left_shift) load_state();
            break;
        case SDL_SCANCODE_E:
            toggle_screenshake(c);
            break;
        case SDL_SCANCODE_ESCAPE:
            pause_toggle();
            break;
        case SDL_SCANCODE_F11:
            // The notice appears only when the switch succeeded; F11 with left shift or Escape
            // held does nothing.
            if (!left_shift && !held(SDL_SCANCODE_ESCAPE) && toggle_fullscreen() == 0) show_notice("toggle fullscreen");
            break;
        case SDL_SCANCODE_DELETE:
            quit_requested = true;
            break;
        default:
            break;
    }
}

bool playback_open(const char* path) {
    playback_file = fopen(path, "r");
    if (!playback_file) {
        printf("couldn't open TAS file '%s': %s\n", path, strerror(errno));
        fflush(stdout);
        return false;
    }
    return true;
}

uint16_t playback_buttons() {
    // The globals go into a cursor, playback_next advances it, and the results are written back,
    // so the lead-in and end-of-file rules match.
    PlaybackCursor cursor{playback_file, playback_frame, playback_ended, playback_last};
    const uint16_t word = playback_next(cursor);
    playback_frame = cursor.frame;
    playback_ended = cursor.ended;
    playback_last = cursor.last;
    return word;
}
