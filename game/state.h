// Every variable of the one game instance, in static storage, and the saved
// state block that holds them.
#ifndef TORVANE_STATE_H
#define TORVANE_STATE_H

#include <stdint.h>

#include "facts/rooms.h"
#include "facts/state_layout.h"
#include "objects.h"
#include "torvane.h"


extern uint32_t rng_a, rng_b;
extern int32_t room_col, room_row;
extern int32_t freeze_frames;    // while above 0, steps only count timers, renders draw nothing
extern int32_t shake_frames;
extern bool restart_pending;
extern int32_t restart_delay;
extern bool fruit_taken[kRoomsPlayed];
extern bool dashed_in_room;
extern int32_t sound_cooldown;   // while above 0, some sounds are not started
extern bool key_collected;
extern bool player_on_hold;
extern bool bg_flashing;
extern int32_t music_delay;      // from 1 to 0 starts track 10
extern bool bg_alternate;
extern int32_t clock_frames;
extern int32_t clock_seconds;
extern int16_t clock_minutes;
extern int32_t death_count;
extern int32_t dash_capacity;
extern bool title_starting;
extern int32_t title_flash;
extern Cloud clouds[kCloudCount];
extern Particle ambient_particles[kAmbientCount];
extern Particle death_particles[kDeathParticleCount];
extern GameObject object_pool[kPoolSlots];
extern GameObject scratch_object;  // the player's copy while it dies; not saved
extern int16_t next_object_id;     // not saved

// Room number in the 8 x 4 grid: 0..29 played, 30 the summit, 31 the title.
int room_number();

#endif
