// Practice and replay tools: the save-state slot, the held reset key, input
// playback from a file of per-frame button words, the pause, the hotkeys
// and the full-screen and screen-shake switches.
#ifndef TORVANE_HOST_TOOLS_H
#define TORVANE_HOST_TOOLS_H

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdint.h>
#include <stdio.h>

#include "playback.h"

struct Console;

constexpr int kResetHoldFrames = 30;

extern bool paused;
extern bool quit_requested;
extern int fullscreen;
extern SDL_Window* host_window;  // for the full-screen switch; may be null

extern unsigned char* start_snapshot;
extern unsigned char* saved_snapshot;
extern Mix_Music* saved_music;
extern int reset_hold_frames;

extern FILE* playback_file;
extern int playback_frame;

// Back to the state at process start (frees both snapshots, forgets the
// playback file without closing it). For tests.
void host_tools_reset();

// Seed from the clock: seconds since 1970 plus SDL's ticks, wrapping.
uint32_t clock_seed();

void pause_toggle();

// Frame pacing, 30 frames a second as 33, 33 and 34 ms: the delay owed for a
// frame that took elapsed ms, advancing the phase. A late frame owes nothing
// and is not caught up.
extern int pace_phase;
uint32_t pace_delay(uint32_t elapsed);

// Start-up: keeps the unseeded game state as the reset image.
void take_start_snapshot();
void save_state();
// Does nothing before the first save.
void load_state();
// Once per frame: counts the frames F9 is held and resets on the 30th.
void check_reset_key(const Uint8* keys, int numkeys);

void toggle_screenshake(Console& c);
// Returns SDL_SetWindowFullscreen's result (-1 without a window).
int toggle_fullscreen();
// Start-up: full screen when the marker file exists or the variable is set.
void apply_start_fullscreen();

// A key-down without repeat, looked up by scancode; keys is the keyboard
// state array of numkeys entries (for left shift and Escape).
void handle_hotkey(SDL_Scancode key, const Uint8* keys, int numkeys, Console& c);

// Opens the playback file named on the command line, or prints why not.
bool playback_open(const char* path);
// The buttons of the next unpaused playback frame.
uint16_t playback_buttons();

#endif
