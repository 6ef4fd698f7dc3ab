// How the host plays an input file back: a fixed seed, then a lead-in it
// drives itself, then one word of the file per frame.
#ifndef TORVANE_FACTS_PLAYBACK_H
#define TORVANE_FACTS_PLAYBACK_H

#include <stdint.h>

#include "buttons.h"

constexpr uint32_t kPlaybackSeed = 8;
// The file drives the game from this frame on; before it the title is
// started by one jump in frame 0 and then left alone.
constexpr int kPlaybackLeadFrames = 80;
constexpr uint16_t kPlaybackFirstButtons = kJumpBit;

#endif
