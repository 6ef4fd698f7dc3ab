// Frame pacing, 30 frames a second as 33, 33 and 34 ms, and the seed a
// game takes from the clock.
#ifndef TORVANE_FRAME_PACING_H
#define TORVANE_FRAME_PACING_H

#include <stdint.h>

struct FramePacer {
    int phase = 0;  // which of the three budgets comes next
};

// The delay owed for a frame that took elapsed ms, advancing the phase. A
// late frame owes nothing and is not caught up.
uint32_t pace_delay(FramePacer& pacer, uint32_t elapsed);

// Seconds since 1970 plus SDL's ticks, wrapping.
uint32_t clock_seed();

#endif
