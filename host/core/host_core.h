// What every interactive host keeps besides its window and sound: the pause,
// the notice, the reset image, the save slot and the playback, and the
// operations on them that every host offers alike (save, load, reset, the
// screen-shake switch, the buttons of a played-back frame). The desktop
// program, the studio and the web page add only what is theirs: audio, the
// window, the keys.
#ifndef TORVANE_HOST_CORE_H
#define TORVANE_HOST_CORE_H

#include <stdint.h>

#include <vector>

#include "overlay.h"
#include "playback_file.h"
#include "state_image.h"

struct Console;

// The picture as the pause began: each paused frame starts again from it,
// so the menu's pages never leave traces of each other.
struct PausedPicture {
    std::vector<uint8_t> bytes;
    bool kept = false;  // false while the game runs: the next pause keeps one
};

struct HostCore {
    bool paused = false;
    Notice notice;
    ResetImage reset_image;
    StateImage saved;
    bool have_saved = false;  // false until the first save
    PlaybackCursor playback;
    PausedPicture paused_picture;
};

// Start-up: keeps the unseeded state as the reset image, seeds and begins.
void core_begin(HostCore& core, uint32_t seed);

// "save state": the game state into the slot.
void core_save_state(HostCore& core);
// "load state": the slot back into the game, unpaused. False, doing
// nothing, before the first save.
bool core_load_state(HostCore& core);
// "reset": unpaused, the game from its reset image with a new seed.
void core_reset(HostCore& core, uint32_t seed);

// A paused frame: the picture as the pause began, then the pause box.
void draw_paused(Console& c, PausedPicture& picture);

// The screen-shake switch, with its notice.
void toggle_screenshake(Console& c, Notice& notice);

// The buttons of this frame while a playback runs: the file's word unless
// paused (then buttons stay as they are). False without a playback, when
// the host's own buttons drive the game.
bool playback_buttons(HostCore& core, uint16_t& buttons);

#endif
