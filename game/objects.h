// The object record, the kind table and the pool of 30 slots.
#ifndef TORVANE_OBJECTS_H
#define TORVANE_OBJECTS_H

#include <stddef.h>
#include <stdint.h>

#include "facts/object_kinds.h"
#include "facts/state_layout.h"
#include "fixed.h"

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

using ObjectHandler = void (*)(GameObject& object);

struct KindInfo {
    const char* name;
    int32_t tile;  // the map tile that creates this kind, -1 for none
    ObjectHandler setup;
    ObjectHandler update;
    ObjectHandler draw;
    bool fruit_gated;  // not created in a room whose fruit is taken
};

extern const KindInfo kKindTable[KIND_COUNT];
// The row of a kind; a kind number outside the table (only a foreign saved
// block can hold one) has no tile and no handlers.
const KindInfo& kind_info(int32_t kind);

GameObject* create_object(ObjectKind kind, fixed16 x, fixed16 y);
void remove_object(GameObject& object);
// One bit per kind created since the pool was last emptied or loaded: a
// clear bit means no live object of that kind, so a search for one can be
// skipped. Removals leave their bit set; it only ever says too much.
extern uint32_t pool_kinds_maybe_live;
inline bool pool_may_hold(ObjectKind kind) { return (pool_kinds_maybe_live >> kind & 1u) != 0; }
// Every slot was freed (a room entered).
void pool_emptied();
// The pool's records were replaced wholesale (a loaded state): what the
// pool knew about itself is worked out again.
void pool_replaced();
void reset_hair(GameObject& object, fixed16 x, fixed16 y);

#endif
