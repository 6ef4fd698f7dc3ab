// The desktop's side of save, load and reset: the music saved with the
// state, and the held reset key.
#ifndef TORVANE_SAVE_STATES_H
#define TORVANE_SAVE_STATES_H

#include <SDL.h>
#include <stdint.h>

#include "host.h"

// Start-up: keeps the unseeded game state as the reset image, seeds and
// begins.
void begin_game(Host& host, uint32_t seed);
void save_state(Host& host);
// Does nothing before the first save.
void load_state(Host& host);
// Once per frame: counts the frames F9 is held and resets on the 30th.
void check_reset_key(Host& host, const Uint8* keys, int numkeys);

#endif
