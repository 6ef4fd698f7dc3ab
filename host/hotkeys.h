// The pause, the hotkeys and the full-screen switch (the screen-shake switch
// is the host core's).
#ifndef TORVANE_HOTKEYS_H
#define TORVANE_HOTKEYS_H

#include <SDL.h>

struct Console;
struct Host;

// The pause, with every channel and the music paused alongside.
void set_paused(Host& host, bool paused);
void pause_toggle(Host& host);
// Returns SDL_SetWindowFullscreen's result (-1 without a window).
int toggle_fullscreen(Host& host);
// Start-up: full screen when the marker file exists or the variable is set.
void apply_start_fullscreen(Host& host);

// A key-down without repeat, looked up by scancode; keys is the keyboard
// state array of numkeys entries (for left shift and Escape).
void handle_hotkey(Host& host, Console& c, SDL_Scancode key, const Uint8* keys, int numkeys);

#endif
