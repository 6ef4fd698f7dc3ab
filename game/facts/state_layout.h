// The saved state block, byte by byte: what Torvane_VC_save_state writes and
// Torvane_VC_load_state reads. TORVANE_SAVED_STATE below is the one list of
// saved variables: the library's globals, the block's offsets and the copies
// both ways are all made from it, so a new saved value is one new row. The
// tools read a block through state_offset and object_offset. Integers are in
// the machine's byte order, bools one byte.
#ifndef TORVANE_FACTS_STATE_LAYOUT_H
#define TORVANE_FACTS_STATE_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "fixed.h"
#include "rooms.h"

constexpr int kCloudCount = 17;
constexpr int kAmbientCount = 25;
constexpr int kDeathParticleCount = 8;
constexpr int kPoolSlots = 30;

// One record type for the ambient specks, the death burst and the big
// chest's light rays; each uses some of the fields.
struct Particle {
    uint8_t active;
    uint8_t pad_1[3];
    fixed16 x, y;
    fixed16 size;     // ambient: side of the square minus one
    fixed16 drift;    // ambient: pixels right per frame; rays: pixels risen
    fixed16 phase;    // ambient: wobble angle in turns
    fixed16 color;    // ambient: 6 or 7
    fixed16 length;   // rays
    fixed16 life;     // death: frames left
    fixed16 speed_x;  // death
    fixed16 speed_y;  // death
};

struct Cloud {
    fixed16 x, y, speed, width;
};

struct HairNode {
    fixed16 x, y;
    fixed16 radius;  // only the integer part is drawn
    uint8_t is_last;
    uint8_t pad_13[3];
};

constexpr int kHairNodes = 5;
constexpr int kRayCapacity = 50;

// One flat record for every kind: the common members, then each kind's own
// members at fixed places. The byte layout is part of the saved state.
struct GameObject {
    uint8_t active;
    uint8_t pad_1;
    int16_t id;
    int32_t kind;
    uint8_t touchable;        // find_overlap can see it
    uint8_t stops_at_solids;  // moved pixel by pixel, stopping at solids
    uint8_t pad_10[2];
    fixed16 sprite;
    uint8_t flip_x;
    uint8_t flip_y;
    uint8_t pad_18[2];
    fixed16 x, y;  // top left, room pixels
    int32_t hitbox_x, hitbox_y, hitbox_w, hitbox_h;
    fixed16 speed_x, speed_y;
    fixed16 remainder_x, remainder_y;

    // PLAYER
    uint8_t jump_held;
    uint8_t dash_held;
    uint8_t pad_62[2];
    int32_t ground_grace;
    int32_t jump_buffer;
    int32_t dashes_left;
    int32_t dash_frames;
    int16_t dash_impact;
    uint8_t pad_82[2];
    fixed16 dash_goal_x, dash_goal_y, dash_step_x, dash_step_y;
    fixed16 run_phase;
    uint8_t was_grounded;
    uint8_t pad_105[3];
    HairNode hair[kHairNodes];  // PLAYER, PLAYER_SPAWN

    int32_t state;   // PLAYER_SPAWN, FALL_FLOOR, BIG_CHEST
    int32_t delay;   // PLAYER_SPAWN, SPRING, FALL_FLOOR, ROOM_TITLE
    fixed16 start_x; // PLAYER_SPAWN: written, never read
    fixed16 landing_y;
    int32_t hide_countdown;  // SPRING
    int32_t hidden_frames;   // SPRING
    int32_t timer;           // BALLOON, CHEST, BIG_CHEST
    fixed16 bob_phase;       // BALLOON
    fixed16 home;            // BALLOON, FRUIT, FLY_FRUIT, CHEST
    fixed16 bob_time;        // FRUIT
    uint8_t flying;          // FLY_FRUIT
    uint8_t pad_229[3];
    fixed16 wing_phase;      // FLY_FRUIT
    int32_t flap_sound_delay;
    int32_t lifetime;        // LIFEUP
    fixed16 blink;
    fixed16 previous;        // PLATFORM, MESSAGE
    fixed16 direction;       // PLATFORM
    int32_t message_text;    // MESSAGE: which text is typed (an index, not a pointer)
    fixed16 typed;
    int32_t cursor_x;
    int32_t cursor_y;
    Particle rays[kRayCapacity];  // BIG_CHEST
    int32_t ray_count;
    int32_t fruit_total;     // FLAG
    uint8_t showing_stats;   // FLAG
    uint8_t pad_2481[3];     // never moved by remove_object
};

// The bytes remove_object moves when it closes a gap: all but the tail padding.
constexpr size_t kObjectMovedBytes = 2481;

constexpr size_t kObjectRecordSize = sizeof(GameObject);

// Every saved variable in block order, with no padding between them (note
// rng_b comes before rng_a). Columns: type, name, array bound (empty for a
// single value), value at process start (empty for zero).
#define TORVANE_SAVED_STATE(X)                                                                    \
    X(uint32_t, rng_b, , )                                                                        \
    X(uint32_t, rng_a, , 1)                                                                       \
    X(int32_t, room_col, , )                                                                      \
    X(int32_t, room_row, , )                                                                      \
    X(int32_t, freeze_frames, , )   /* while above 0, steps only count timers, renders draw nothing */ \
    X(int32_t, shake_frames, , )                                                                  \
    X(bool, restart_pending, , )                                                                  \
    X(int32_t, restart_delay, , )                                                                 \
    X(bool, fruit_taken, [kRoomsPlayed], )                                                        \
    X(bool, dashed_in_room, , )                                                                   \
    X(int32_t, sound_cooldown, , )  /* while above 0, some sounds are not started */              \
    X(bool, key_collected, , )                                                                    \
    X(bool, player_on_hold, , )                                                                   \
    X(bool, bg_flashing, , )                                                                      \
    X(int32_t, music_delay, , )     /* from 1 to 0 starts track 10 */                             \
    X(bool, bg_alternate, , )                                                                     \
    X(int32_t, clock_frames, , )                                                                  \
    X(int32_t, clock_seconds, , )                                                                 \
    X(int16_t, clock_minutes, , )                                                                 \
    X(int32_t, death_count, , )                                                                   \
    X(int32_t, dash_capacity, , )                                                                 \
    X(bool, title_starting, , )                                                                   \
    X(int32_t, title_flash, , )                                                                   \
    X(Cloud, clouds, [kCloudCount], )                                                             \
    X(Particle, ambient_particles, [kAmbientCount], )                                             \
    X(Particle, death_particles, [kDeathParticleCount], )                                         \
    X(GameObject, object_pool, [kPoolSlots], )

// The block as a packed record: only its offsets and size are used.
#define TORVANE_SAVED_MEMBER(type, name, bound, start) type name bound;
#pragma pack(push, 1)
struct SavedStateLayout {
    TORVANE_SAVED_STATE(TORVANE_SAVED_MEMBER)
};
#pragma pack(pop)
#undef TORVANE_SAVED_MEMBER

constexpr unsigned kStateSize = sizeof(SavedStateLayout);  // Torvane_VC_state_size()

// Where each saved variable starts in the block.
namespace state_offset {
#define TORVANE_SAVED_OFFSET(type, name, bound, start) constexpr size_t name = offsetof(SavedStateLayout, name);
TORVANE_SAVED_STATE(TORVANE_SAVED_OFFSET)
#undef TORVANE_SAVED_OFFSET
}  // namespace state_offset

// Where each field starts within one object record of the pool.
namespace object_offset {
#define TORVANE_OBJECT_OFFSET(name) constexpr size_t name = offsetof(GameObject, name);
TORVANE_OBJECT_OFFSET(active) TORVANE_OBJECT_OFFSET(id) TORVANE_OBJECT_OFFSET(kind) TORVANE_OBJECT_OFFSET(touchable)
TORVANE_OBJECT_OFFSET(stops_at_solids) TORVANE_OBJECT_OFFSET(sprite) TORVANE_OBJECT_OFFSET(flip_x)
TORVANE_OBJECT_OFFSET(flip_y) TORVANE_OBJECT_OFFSET(x) TORVANE_OBJECT_OFFSET(y) TORVANE_OBJECT_OFFSET(hitbox_x)
TORVANE_OBJECT_OFFSET(hitbox_y) TORVANE_OBJECT_OFFSET(hitbox_w) TORVANE_OBJECT_OFFSET(hitbox_h)
TORVANE_OBJECT_OFFSET(speed_x) TORVANE_OBJECT_OFFSET(speed_y) TORVANE_OBJECT_OFFSET(remainder_x)
TORVANE_OBJECT_OFFSET(remainder_y) TORVANE_OBJECT_OFFSET(jump_held) TORVANE_OBJECT_OFFSET(dash_held)
TORVANE_OBJECT_OFFSET(ground_grace) TORVANE_OBJECT_OFFSET(jump_buffer) TORVANE_OBJECT_OFFSET(dashes_left)
TORVANE_OBJECT_OFFSET(dash_frames) TORVANE_OBJECT_OFFSET(dash_impact) TORVANE_OBJECT_OFFSET(dash_goal_x)
TORVANE_OBJECT_OFFSET(dash_goal_y) TORVANE_OBJECT_OFFSET(dash_step_x) TORVANE_OBJECT_OFFSET(dash_step_y)
TORVANE_OBJECT_OFFSET(run_phase) TORVANE_OBJECT_OFFSET(was_grounded) TORVANE_OBJECT_OFFSET(hair)
TORVANE_OBJECT_OFFSET(state) TORVANE_OBJECT_OFFSET(delay) TORVANE_OBJECT_OFFSET(start_x)
TORVANE_OBJECT_OFFSET(landing_y) TORVANE_OBJECT_OFFSET(hide_countdown) TORVANE_OBJECT_OFFSET(hidden_frames)
TORVANE_OBJECT_OFFSET(timer) TORVANE_OBJECT_OFFSET(bob_phase) TORVANE_OBJECT_OFFSET(home)
TORVANE_OBJECT_OFFSET(bob_time) TORVANE_OBJECT_OFFSET(flying) TORVANE_OBJECT_OFFSET(wing_phase)
TORVANE_OBJECT_OFFSET(flap_sound_delay) TORVANE_OBJECT_OFFSET(lifetime) TORVANE_OBJECT_OFFSET(blink)
TORVANE_OBJECT_OFFSET(previous) TORVANE_OBJECT_OFFSET(direction) TORVANE_OBJECT_OFFSET(message_text)
TORVANE_OBJECT_OFFSET(typed) TORVANE_OBJECT_OFFSET(cursor_x) TORVANE_OBJECT_OFFSET(cursor_y)
TORVANE_OBJECT_OFFSET(rays) TORVANE_OBJECT_OFFSET(ray_count) TORVANE_OBJECT_OFFSET(fruit_total)
TORVANE_OBJECT_OFFSET(showing_stats)
#undef TORVANE_OBJECT_OFFSET
}  // namespace object_offset

#endif
