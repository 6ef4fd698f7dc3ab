// What the desktop program offers a player around the game: the pause menu
// under the pause box, retrying a room, the options and their file, the clock
// and counters, keeping the climb on quitting and offering to continue it,
// and the controls at the first start. The game itself is untouched: the
// host reads and loads state blocks through the published layout.
#ifndef TORVANE_PLAYER_H
#define TORVANE_PLAYER_H

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdint.h>

#include <string>

#include "climb_file.h"
#include "frame_pacing.h"
#include "pause_menu.h"
#include "settings.h"
#include "state_image.h"

struct Console;
struct Host;

// The notice a start may show before the game goes on: the controls at the
// first start, or the kept climb's offer.
enum class StartOffer { none, controls, continue_climb };

struct Player {
    Settings settings;
    PauseMenu menu;
    bool was_paused = false;
    // The state of the moment the current room was entered, and its music.
    StateImage room_arrival;
    bool have_arrival = false;
    int arrival_room = -1;
    Mix_Music* arrival_music = nullptr;
    bool fruit_rooms[kRoomsPlayed] = {};
    StartOffer offer = StartOffer::none;
    int offer_frames = 0;
    KeptClimb kept;
    // Buttons held when the menu or an offer let the game go on: they reach
    // the game only once released, so the jump that chose "continue" is not
    // also a jump in the room.
    uint16_t held_at_resume = 0;
    uint16_t previous_pad = 0;
    std::string settings_path, climb_path;
};

// Start-up, after the game began: reads the settings and applies them, then
// continues the kept climb (continue_now), offers it, or shows the controls
// at the first start. A damaged climb is reported and set aside.
void player_start(Player& player, Host& host, Console& c, bool continue_now);

// A key pressed (no repeat). True when the key was the menu's or an offer's
// alone and the hotkeys must not see it.
bool player_key(Player& player, Host& host, Console& c, SDL_Scancode key);

// Once a frame, after the controller was sampled: the controller's buttons
// pressed since the last frame move through the menu.
void player_controller(Player& player, Host& host, Console& c, uint16_t pad_buttons);

// The keyboard's game buttons by the player's keys, and the buttons held at
// a resume held back until released.
uint16_t player_keyboard_buttons(Player& player, const Uint8* keys, int numkeys);
void player_hold_back(Player& player, uint16_t& buttons);

// After the game's step: notes the state when a new room was entered.
void player_after_step(Player& player, Host& host);

// After the game's render or the pause box: the menu, the counters or the
// start's notice.
void player_draw(Player& player, Host& host, Console& c);

// The frame's delay at the chosen game speed, from the 100 % delay.
uint32_t player_frame_delay(const Player& player, FramePacer& pacer, uint32_t elapsed);

// Quitting: keeps the climb (unless on the title or playing back a file) and
// the settings.
void player_quit(Player& player, Host& host);

#endif
