/*
 * Defines every saved global from the state table with its start value, pins the block's layout
 * with compile-time checks, and copies the variables to and from a caller's block at their
 * state_offset positions. Saving copies each variable's bytes as they are; loading copies them
 * back the same way, except that lone bools and bool arrays are read as zero or non-zero, and then
 * pool_replaced rebuilds what the pool knew about itself from the new records. The caller's block
 * must hold Torvane_VC_state_size bytes.
 */
#include "state.h"

#include <string.h>

#include "fixed.h"
#include "objects.h"

// Each table row becomes a definition such as type name bound{start}, where bound is an array
// extent or nothing.
#define TORVANE_DEFINE_SAVED(type, name, bound, start) type name bound{start};
TORVANE_SAVED_STATE(TORVANE_DEFINE_SAVED)
#undef TORVANE_DEFINE_SAVED
GameObject scratch_object;
int16_t next_object_id;

// Column plus row times the rooms across: with 8 across, column 3 of row 1 is room 11 and column 7
// of row 3 is room 31.
int room_number() { return wrapping_add(room_col % kRoomsAcross, wrapping_mul(room_row, kRoomsAcross)); }

// The published block, pinned: a row added to or moved in the table shows
// here as the offsets it shifts.
static_assert(sizeof(Cloud) == 16 && sizeof(Particle) == 44 && sizeof(HairNode) == 16, "record sizes");
static_assert(sizeof(GameObject) == 2484, "object record size");
static_assert(kStateSize == 76339, "the block's size");
static_assert(sizeof(bool) == 1, "bools are saved as one byte");
// A field that lands anywhere but its listed offset stops the build with a message naming it;
// restart_delay at 25, right after the one-byte restart_pending at 24, shows that fields in the
// block have no padding between them.
#define TORVANE_PIN_SAVED(field, at) static_assert(state_offset::field == (at), #field " moved in the block")
TORVANE_PIN_SAVED(rng_b, 0); TORVANE_PIN_SAVED(rng_a, 4); TORVANE_PIN_SAVED(room_col, 8);
TORVANE_PIN_SAVED(room_row, 12); TORVANE_PIN_SAVED(freeze_frames, 16); TORVANE_PIN_SAVED(shake_frames, 20);
TORVANE_PIN_SAVED(restart_pending, 24); TORVANE_PIN_SAVED(restart_delay, 25); TORVANE_PIN_SAVED(fruit_taken, 29);
TORVANE_PIN_SAVED(dashed_in_room, 59); TORVANE_PIN_SAVED(sound_cooldown, 60); TORVANE_PIN_SAVED(key_collected, 64);
TORVANE_PIN_SAVED(player_on_hold, 65); TORVANE_PIN_SAVED(bg_flashing, 66); TORVANE_PIN_SAVED(music_delay, 67);
TORVANE_PIN_SAVED(bg_alternate, 71); TORVANE_PIN_SAVED(clock_frames, 72); TORVANE_PIN_SAVED(clock_seconds, 76);
TORVANE_PIN_SAVED(clock_minutes, 80); TORVANE_PIN_SAVED(death_count, 82); TORVANE_PIN_SAVED(dash_capacity, 86);
TORVANE_PIN_SAVED(title_starting, 90); TORVANE_PIN_SAVED(title_flash, 91); TORVANE_PIN_SAVED(clouds, 95);
TORVANE_PIN_SAVED(ambient_particles, 367); TORVANE_PIN_SAVED(death_particles, 1467);
TORVANE_PIN_SAVED(object_pool, 1819);
#undef TORVANE_PIN_SAVED
// These are the offsets inside one object record, which is copied whole as part of object_pool at
// 1819.
#define TORVANE_PIN_OBJECT(field, at) static_assert(object_offset::field == (at), #field " moved in the object record")
TORVANE_PIN_OBJECT(active, 0); TORVANE_PIN_OBJECT(id, 2); TORVANE_PIN_OBJECT(kind, 4);
TORVANE_PIN_OBJECT(touchable, 8); TORVANE_PIN_OBJECT(stops_at_solids, 9); TORVANE_PIN_OBJECT(sprite, 12);
TORVANE_PIN_OBJECT(flip_x, 16); TORVANE_PIN_OBJECT(flip_y, 17); TORVANE_PIN_OBJECT(x, 20); TORVANE_PIN_OBJECT(y, 24);
TORVANE_PIN_OBJECT(hitbox_x, 28); TORVANE_PIN_OBJECT(hitbox_y, 32); TORVANE_PIN_OBJECT(hitbox_w, 36);
TORVANE_PIN_OBJECT(hitbox_h, 40); TORVANE_PIN_OBJECT(speed_x, 44); TORVANE_PIN_OBJECT(speed_y, 48);
TORVANE_PIN_OBJECT(remainder_x, 52); TORVANE_PIN_OBJECT(remainder_y, 56); TORVANE_PIN_OBJECT(jump_held, 60);
TORVANE_PIN_OBJECT(dash_held, 61); TORVANE_PIN_OBJECT(ground_grace, 64); TORVANE_PIN_OBJECT(jump_buffer, 68);
TORVANE_PIN_OBJECT(dashes_left, 72); TORVANE_PIN_OBJECT(dash_frames, 76); TORVANE_PIN_OBJECT(dash_impact, 80);
TORVANE_PIN_OBJECT(dash_goal_x, 84); TORVANE_PIN_OBJECT(dash_goal_y, 88); TORVANE_PIN_OBJECT(dash_step_x, 92);
TORVANE_PIN_OBJECT(dash_step_y, 96); TORVANE_PIN_OBJECT(run_phase, 100); TORVANE_PIN_OBJECT(was_grounded, 104);
TORVANE_PIN_OBJECT(hair, 108); TORVANE_PIN_OBJECT(state, 188); TORVANE_PIN_OBJECT(delay, 192);
TORVANE_PIN_OBJECT(start_x, 196); TORVANE_PIN_OBJECT(landing_y, 200); TORVANE_PIN_OBJECT(hide_countdown, 204);
TORVANE_PIN_OBJECT(hidden_frames, 208); TORVANE_PIN_OBJECT(timer, 212); TORVANE_PIN_OBJECT(bob_phase, 216);
TORVANE_PIN_OBJECT(home, 220); TORVANE_PIN_OBJECT(bob_time, 224); TORVANE_PIN_OBJECT(flying, 228);
TORVANE_PIN_OBJECT(wing_phase, 232); TORVANE_PIN_OBJECT(flap_sound_delay, 236); TORVANE_PIN_OBJECT(lifetime, 240);
TORVANE_PIN_OBJECT(blink, 244); TORVANE_PIN_OBJECT(previous, 248); TORVANE_PIN_OBJECT(direction, 252);
TORVANE_PIN_OBJECT(message_text, 256); TORVANE_PIN_OBJECT(typed, 260); TORVANE_PIN_OBJECT(cursor_x, 264);
TORVANE_PIN_OBJECT(cursor_y, 268); TORVANE_PIN_OBJECT(rays, 272); TORVANE_PIN_OBJECT(ray_count, 2472);
TORVANE_PIN_OBJECT(fruit_total, 2476); TORVANE_PIN_OBJECT(showing_stats, 2480);
#undef TORVANE_PIN_OBJECT

namespace {

// A block that did not come from a save is taken as it is; only bytes that
// land in bools are read as zero or non-zero, so no bool ever holds a value
// other than 0 or 1.
template <class T>
void load_saved(T& variable, const unsigned char* from) {
    // Integers, fixed values and arrays of records are copied byte for byte in the machine's own
    // representation, so a block saved on one byte order does not load correctly on another.
    memcpy(&variable, from, sizeof variable);
}
// A plain bool picks this overload rather than the template, and a bool array picks the one below
// because it is more specialised.
void load_saved(bool& flag, const unsigned char* from) { flag = *from != 0; }
template <size_t N>
void load_saved(bool (&flags)[N], const unsigned char* from) {
    for (size_t i = 0; i < N; ++i) flags[i] = from[i] != 0;
}

}  // namespace

extern "C" unsigned Torvane_VC_state_size(void) { return kStateSize; }

extern "C" void Torvane_VC_save_state(void* block) {
    unsigned char* out = static_cast<unsigned char*>(block);
// Every variable goes to its own offset in the table's order; bytes no variable covers are left as
// the caller had them.
#define TORVANE_SAVE(type, name, bound, start) memcpy(out + state_offset::name, &name, sizeof name);
    TORVANE_SAVED_STATE(TORVANE_SAVE)
#undef TORVANE_SAVE
}

extern "C" void Torvane_VC_load_state(const void* block) {
    const unsigned char* in = static_cast<const unsigned char*>(block);
#define TORVANE_LOAD(type, name, bound, start) load_saved(name, in + state_offset::name);
    TORVANE_SAVED_STATE(TORVANE_LOAD)
#undef TORVANE_LOAD
    pool_replaced();
}
