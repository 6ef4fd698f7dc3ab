// The handlers of every object kind, one file per family. The kind table in
// objects.cpp is the only place that binds them to kinds.
#ifndef TORVANE_KINDS_H
#define TORVANE_KINDS_H

#include "facts/sounds.h"
#include "host_calls.h"
#include "objects.h"
#include "state.h"

// Whole pixels as a fixed16.
constexpr fixed16 px(int n) { return fx_from_int(n); }

// Object sounds stay quiet while a louder moment (a pickup, a death) holds
// the cooldown.
inline void play_sound_if_allowed(int n) {
    if (sound_cooldown <= 0) host_sound(n);
}

// clock_frames / n as a fraction (clock_frames / 30 is the part of a second
// gone), truncated; a loaded clock of any size wraps rather than overflows.
inline fixed16 clock_fraction(int32_t n) {
    return fx_raw(wrap_i32(static_cast<uint32_t>(static_cast<int64_t>(clock_frames) * 65536 / n)));
}

// A puff of smoke; silently none when the pool is full.
inline void spawn_smoke(fixed16 x, fixed16 y) { create_object(SMOKE, x, y); }

// player.cpp: movement, actions, appearance.
void player_setup(GameObject& o);
void player_update(GameObject& o);
void player_draw(GameObject& o);

// spawn_and_death.cpp: arrival in a room, death.
void player_spawn_setup(GameObject& o);
void player_spawn_update(GameObject& o);
void player_spawn_draw(GameObject& o);
void kill_player(GameObject& player);

// movers.cpp: springs, balloons, smoke, platforms, falling floors.
void spring_setup(GameObject& o);
void spring_update(GameObject& o);
void balloon_setup(GameObject& o);
void balloon_update(GameObject& o);
void balloon_draw(GameObject& o);
void smoke_setup(GameObject& o);
void smoke_update(GameObject& o);
void platform_setup(GameObject& o);
void platform_update(GameObject& o);
void platform_draw(GameObject& o);
void fall_floor_setup(GameObject& o);
void fall_floor_update(GameObject& o);
void fall_floor_draw(GameObject& o);
// Starts a falling floor crumbling (its own update and springs call it).
void crumble_floor(GameObject& floor);

// collectibles.cpp: fruit, flying fruit, life-up, fake walls, keys, chests.
void fruit_setup(GameObject& o);
void fruit_update(GameObject& o);
void fly_fruit_setup(GameObject& o);
void fly_fruit_update(GameObject& o);
void fly_fruit_draw(GameObject& o);
void fake_wall_update(GameObject& o);
void fake_wall_draw(GameObject& o);
void key_update(GameObject& o);
void chest_setup(GameObject& o);
void chest_update(GameObject& o);
void lifeup_setup(GameObject& o);
void lifeup_update(GameObject& o);
void lifeup_draw(GameObject& o);

// story.cpp: big chest, orb, flag, memorial message, room title.
void message_draw(GameObject& o);
void big_chest_setup(GameObject& o);
void big_chest_draw(GameObject& o);
void orb_setup(GameObject& o);
void orb_draw(GameObject& o);
void flag_setup(GameObject& o);
void flag_draw(GameObject& o);
void room_title_setup(GameObject& o);
void room_title_draw(GameObject& o);

#endif
