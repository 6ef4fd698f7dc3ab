// What a host offers a player around the game, without a window or sound of
// its own: the pause menu under the pause box, retrying a room, the options,
// the clock and counters, the kept climb and the offer to continue it, and
// the controls at the first start. The desktop program and the web page run
// this one copy; each gives it its pause, its sound and its storage through
// PlayerServices. The game is untouched: the host reads and loads state
// blocks through the published layout.
#ifndef TORVANE_PLAYER_CORE_H
#define TORVANE_PLAYER_CORE_H

#include <stdint.h>

#include "climb_file.h"
#include "pause_menu.h"
#include "settings.h"
#include "state_image.h"

struct Console;
struct HostCore;

// The notice a start may show before the game goes on: the controls at the
// first start, or the kept climb's offer.
enum class StartOffer { none, controls, continue_climb };

// What the host does for the player's side. Every entry is set.
struct PlayerServices {
    void* owner = nullptr;
    // The host applies the settings that are its own (the volumes), and
    // keeps them all where it keeps them.
    void (*apply_settings)(void* owner) = nullptr;
    void (*keep_settings)(void* owner) = nullptr;
    // The pause switched, with the host's sound alongside.
    void (*set_paused)(void* owner, bool paused) = nullptr;
    // The menu's last line.
    void (*quit)(void* owner) = nullptr;
    // The music track the game last asked for (-1 for none), and that track
    // brought back as a load state brings back its music.
    int (*music_track)(void* owner) = nullptr;
    void (*restore_music)(void* owner, int track) = nullptr;
    KeyNamer key_name = nullptr;
};

struct PlayerCore {
    Settings settings;
    PauseMenu menu;
    PlayerServices services;
    bool was_paused = false;
    // The state of the moment the current room was entered, and its music.
    StateImage room_arrival;
    bool have_arrival = false;
    int arrival_room = -1;
    int arrival_music = -1;
    bool fruit_rooms[kRoomsPlayed] = {};
    StartOffer offer = StartOffer::none;
    int offer_frames = 0;
    KeptClimb kept;
    // Buttons held when the menu or an offer let the game go on: they reach
    // the game only once released, so the jump that chose "continue" is not
    // also a jump in the room.
    uint16_t held_at_resume = 0;
    uint16_t previous_pad = 0;
};

// Start-up, after the game began and the settings were read into
// player.settings: applies them (screen shake here, the rest through the
// services). Then, unless a file plays back, acts on what the look-up of a
// kept climb found (a loaded one is in player.kept): continues it
// (continue_now) or offers it; a damaged one is reported on the picture (the
// host has set it aside). Without a climb, first_start shows the controls.
void player_core_start(PlayerCore& player, HostCore& host, Console& c, ClimbFileStatus climb, bool continue_now,
                       bool first_start);

// A key pressed (no repeat), by its USB HID usage. True when the key was the
// menu's or an offer's alone and the hotkeys must not see it.
bool player_core_key(PlayerCore& player, HostCore& host, Console& c, int usage);

// Once a frame: a controller's game buttons pressed since the last frame
// move through the menu and answer the start's offers.
void player_core_controller(PlayerCore& player, HostCore& host, Console& c, uint16_t pad_buttons);

// Buttons held at a resume are held back until released.
void player_core_hold_back(PlayerCore& player, uint16_t& buttons);

// After the game's step: notes the state when a new room was entered.
void player_core_after_step(PlayerCore& player);

// After the game's render or the pause box: the menu, the counters or the
// start's notice.
void player_core_draw(PlayerCore& player, HostCore& host, Console& c);

// The climb to keep when the player leaves: false on the title (nothing
// begun: an older climb stays kept) and while a file plays back.
bool player_core_climb_to_keep(PlayerCore& player, const HostCore& host);

#endif
