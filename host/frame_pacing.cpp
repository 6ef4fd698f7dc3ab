/*
 * Spreads 100 ms over three frames as 33, 33 and 34, so thirty frames take one second.
 */
#include "frame_pacing.h"

#include <SDL.h>
#include <time.h>

uint32_t pace_delay(FramePacer& pacer, uint32_t elapsed) {
    const uint32_t budget = pacer.phase == 2 ? 34 : 33;
    pacer.phase = (pacer.phase + 1) % 3;
    return elapsed < budget ? budget - elapsed : 0;
}

uint32_t clock_seed() { return static_cast<uint32_t>(time(nullptr)) + SDL_GetTicks(); }
