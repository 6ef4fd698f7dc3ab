// The saved state block, byte by byte: what Torvane_VC_save_state writes and
// Torvane_VC_load_state reads. The library checks its records against these
// offsets when it compiles; the tools read a block through them. Integers
// are in the machine's byte order, bools one byte.
#ifndef TORVANE_FACTS_STATE_LAYOUT_H
#define TORVANE_FACTS_STATE_LAYOUT_H

#include <stddef.h>

#include "rooms.h"

constexpr unsigned kStateSize = 76339;  // Torvane_VC_state_size()

constexpr int kCloudCount = 17;
constexpr int kAmbientCount = 25;
constexpr int kDeathParticleCount = 8;
constexpr int kPoolSlots = 30;

constexpr size_t kCloudRecordSize = 16;
constexpr size_t kParticleRecordSize = 44;
constexpr size_t kHairNodeRecordSize = 16;
constexpr size_t kObjectRecordSize = 2484;

// Where each saved variable starts in the block. The fields follow each
// other with no padding; note rng_b comes before rng_a.
namespace state_offset {
constexpr size_t rng_b = 0, rng_a = 4, room_col = 8, room_row = 12, freeze_frames = 16, shake_frames = 20,
                 restart_pending = 24, restart_delay = 25, fruit_taken = 29,  // kRoomsPlayed bools
                 dashed_in_room = 59, sound_cooldown = 60, key_collected = 64, player_on_hold = 65,
                 bg_flashing = 66, music_delay = 67, bg_alternate = 71, clock_frames = 72, clock_seconds = 76,
                 clock_minutes = 80,  // 16 bits
                 death_count = 82, dash_capacity = 86, title_starting = 90, title_flash = 91, clouds = 95,
                 ambient_particles = 367, death_particles = 1467, object_pool = 1819;
}  // namespace state_offset

static_assert(state_offset::dashed_in_room == state_offset::fruit_taken + kRoomsPlayed, "one flag per played room");
static_assert(state_offset::ambient_particles == state_offset::clouds + kCloudCount * kCloudRecordSize, "");
static_assert(state_offset::death_particles == state_offset::ambient_particles + kAmbientCount * kParticleRecordSize,
              "");
static_assert(state_offset::object_pool == state_offset::death_particles + kDeathParticleCount * kParticleRecordSize,
              "");
static_assert(state_offset::object_pool + kPoolSlots * kObjectRecordSize == kStateSize, "the block ends after the pool");

// Where each field starts within one object record of the pool.
namespace object_offset {
constexpr size_t active = 0, id = 2, kind = 4, touchable = 8, stops_at_solids = 9, sprite = 12, flip_x = 16,
                 flip_y = 17, x = 20, y = 24, hitbox_x = 28, hitbox_y = 32, hitbox_w = 36, hitbox_h = 40,
                 speed_x = 44, speed_y = 48, remainder_x = 52, remainder_y = 56,
                 // PLAYER
                 jump_held = 60, dash_held = 61, ground_grace = 64, jump_buffer = 68, dashes_left = 72,
                 dash_frames = 76, dash_impact = 80, dash_goal_x = 84, dash_goal_y = 88, dash_step_x = 92,
                 dash_step_y = 96, run_phase = 100, was_grounded = 104, hair = 108,
                 // the other kinds
                 state = 188, delay = 192, start_x = 196, landing_y = 200, hide_countdown = 204,
                 hidden_frames = 208, timer = 212, bob_phase = 216, home = 220, bob_time = 224, flying = 228,
                 wing_phase = 232, flap_sound_delay = 236, lifetime = 240, blink = 244, previous = 248,
                 direction = 252, message_text = 256, typed = 260, cursor_x = 264, cursor_y = 268, rays = 272,
                 ray_count = 2472, fruit_total = 2476, showing_stats = 2480;
}  // namespace object_offset

#endif
