// The desktop program's side of the player's core (player/player_core.h):
// the settings file and the kept climb's file in the player's folders, the
// keys by SDL's scancodes and names, the volumes through the mixer, and the
// game speed in the frame's delay.
#ifndef TORVANE_PLAYER_H
#define TORVANE_PLAYER_H

#include <SDL.h>
#include <stdint.h>

#include <string>

#include "frame_pacing.h"
#include "player_core.h"

struct Console;
struct Host;

struct Player : PlayerCore {
    Host* host = nullptr;
    std::string settings_path, climb_path;
};

// Start-up, after the game began: reads the settings and applies them, then
// continues the kept climb (continue_now), offers it, or shows the controls
// at the first start. A damaged climb is reported and set aside.
void player_start(Player& player, Host& host, Console& c, bool continue_now);

// A key pressed (no repeat). True when the key was the menu's or an offer's
// alone and the hotkeys must not see it.
bool player_key(Player& player, Host& host, Console& c, SDL_Scancode key);

// The keyboard's game buttons by the player's keys.
uint16_t player_keyboard_buttons(Player& player, const Uint8* keys, int numkeys);

// The frame's delay at the chosen game speed, from the 100 % delay.
uint32_t player_frame_delay(const Player& player, FramePacer& pacer, uint32_t elapsed);

// Quitting: keeps the climb (unless on the title or playing back a file) and
// the settings.
void player_quit(Player& player, Host& host);

#endif
