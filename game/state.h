// Every variable of the one game instance, in static storage, and the saved
// state block that holds them.
#ifndef TORVANE_STATE_H
#define TORVANE_STATE_H

#include <stdint.h>

#include "facts/rooms.h"
#include "facts/state_layout.h"
#include "torvane.h"

// The saved variables, one global each, as listed in facts/state_layout.h.
#define TORVANE_DECLARE_SAVED(type, name, bound, start) extern type name bound;
TORVANE_SAVED_STATE(TORVANE_DECLARE_SAVED)
#undef TORVANE_DECLARE_SAVED
extern GameObject scratch_object;  // the player's copy while it dies; not saved
extern int16_t next_object_id;     // not saved

// Room number in the 8 x 4 grid: 0..29 played, 30 the summit, 31 the title.
int room_number();

#endif
