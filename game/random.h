// The game's own random generator: two 32-bit words, an exact sequence from
// a seed. Only the look and feel draws from it (clouds, specks, shake, smoke,
// balloon phases, chest wobble, light rays).
#ifndef TORVANE_RANDOM_H
#define TORVANE_RANDOM_H

#include <stdint.h>

#include "fixed.h"

void rng_seed(uint32_t seed);
uint32_t rng_next();
// The draw modulo raw n, both unsigned: in [0, n) for n above 0.
fixed16 random_below(fixed16 n);
// True when bit 15 of the draw is clear: a fair coin.
bool random_chance();

#endif
