#include "state.h"

#include <string.h>

#include "random.h"

uint32_t rng_a = 1, rng_b = 0;
int32_t room_col, room_row;
int32_t freeze_frames;
int32_t shake_frames;
bool restart_pending;
int32_t restart_delay;
bool fruit_taken[kRoomsPlayed];
bool dashed_in_room;
int32_t sound_cooldown;
bool key_collected;
bool player_on_hold;
bool bg_flashing;
int32_t music_delay;
bool bg_alternate;
int32_t clock_frames;
int32_t clock_seconds;
int16_t clock_minutes;
int32_t death_count;
int32_t dash_capacity;
bool title_starting;
int32_t title_flash;
Cloud clouds[kCloudCount];
Particle ambient_particles[kAmbientCount];
Particle death_particles[kDeathParticleCount];
GameObject object_pool[kPoolSlots];
GameObject scratch_object;
int16_t next_object_id;

int room_number() { return wrapping_add(room_col % kRoomsAcross, wrapping_mul(room_row, kRoomsAcross)); }

static_assert(sizeof(Cloud) == kCloudRecordSize, "cloud record");
static_assert(sizeof(Particle) == kParticleRecordSize, "particle record");
static_assert(sizeof(HairNode) == kHairNodeRecordSize, "hair node record");
static_assert(sizeof(GameObject) == kObjectRecordSize, "object record");
// Every field of the object record where the published layout says it is.
#define TORVANE_AT_PUBLISHED_OFFSET(field) \
    static_assert(offsetof(GameObject, field) == object_offset::field, #field " at its published offset")
TORVANE_AT_PUBLISHED_OFFSET(active);
TORVANE_AT_PUBLISHED_OFFSET(id);
TORVANE_AT_PUBLISHED_OFFSET(kind);
TORVANE_AT_PUBLISHED_OFFSET(touchable);
TORVANE_AT_PUBLISHED_OFFSET(stops_at_solids);
TORVANE_AT_PUBLISHED_OFFSET(sprite);
TORVANE_AT_PUBLISHED_OFFSET(flip_x);
TORVANE_AT_PUBLISHED_OFFSET(flip_y);
TORVANE_AT_PUBLISHED_OFFSET(x);
TORVANE_AT_PUBLISHED_OFFSET(y);
TORVANE_AT_PUBLISHED_OFFSET(hitbox_x);
TORVANE_AT_PUBLISHED_OFFSET(hitbox_y);
TORVANE_AT_PUBLISHED_OFFSET(hitbox_w);
TORVANE_AT_PUBLISHED_OFFSET(hitbox_h);
TORVANE_AT_PUBLISHED_OFFSET(speed_x);
TORVANE_AT_PUBLISHED_OFFSET(speed_y);
TORVANE_AT_PUBLISHED_OFFSET(remainder_x);
TORVANE_AT_PUBLISHED_OFFSET(remainder_y);
TORVANE_AT_PUBLISHED_OFFSET(jump_held);
TORVANE_AT_PUBLISHED_OFFSET(dash_held);
TORVANE_AT_PUBLISHED_OFFSET(ground_grace);
TORVANE_AT_PUBLISHED_OFFSET(jump_buffer);
TORVANE_AT_PUBLISHED_OFFSET(dashes_left);
TORVANE_AT_PUBLISHED_OFFSET(dash_frames);
TORVANE_AT_PUBLISHED_OFFSET(dash_impact);
TORVANE_AT_PUBLISHED_OFFSET(dash_goal_x);
TORVANE_AT_PUBLISHED_OFFSET(dash_goal_y);
TORVANE_AT_PUBLISHED_OFFSET(dash_step_x);
TORVANE_AT_PUBLISHED_OFFSET(dash_step_y);
TORVANE_AT_PUBLISHED_OFFSET(run_phase);
TORVANE_AT_PUBLISHED_OFFSET(was_grounded);
TORVANE_AT_PUBLISHED_OFFSET(hair);
TORVANE_AT_PUBLISHED_OFFSET(state);
TORVANE_AT_PUBLISHED_OFFSET(delay);
TORVANE_AT_PUBLISHED_OFFSET(start_x);
TORVANE_AT_PUBLISHED_OFFSET(landing_y);
TORVANE_AT_PUBLISHED_OFFSET(hide_countdown);
TORVANE_AT_PUBLISHED_OFFSET(hidden_frames);
TORVANE_AT_PUBLISHED_OFFSET(timer);
TORVANE_AT_PUBLISHED_OFFSET(bob_phase);
TORVANE_AT_PUBLISHED_OFFSET(home);
TORVANE_AT_PUBLISHED_OFFSET(bob_time);
TORVANE_AT_PUBLISHED_OFFSET(flying);
TORVANE_AT_PUBLISHED_OFFSET(wing_phase);
TORVANE_AT_PUBLISHED_OFFSET(flap_sound_delay);
TORVANE_AT_PUBLISHED_OFFSET(lifetime);
TORVANE_AT_PUBLISHED_OFFSET(blink);
TORVANE_AT_PUBLISHED_OFFSET(previous);
TORVANE_AT_PUBLISHED_OFFSET(direction);
TORVANE_AT_PUBLISHED_OFFSET(message_text);
TORVANE_AT_PUBLISHED_OFFSET(typed);
TORVANE_AT_PUBLISHED_OFFSET(cursor_x);
TORVANE_AT_PUBLISHED_OFFSET(cursor_y);
TORVANE_AT_PUBLISHED_OFFSET(rays);
TORVANE_AT_PUBLISHED_OFFSET(ray_count);
TORVANE_AT_PUBLISHED_OFFSET(fruit_total);
TORVANE_AT_PUBLISHED_OFFSET(showing_stats);
#undef TORVANE_AT_PUBLISHED_OFFSET
static_assert(sizeof(bool) == 1, "bools are saved as one byte");

namespace {

// The saved block is a packed sequence of the globals, then the four arrays
// as they lie in memory. One table drives both directions.
enum class Field { U32, I32, I16, BOOL, BOOLS, BYTES };
struct SavedField {
    unsigned offset;
    unsigned size;
    Field type;
    void* address;
};

const SavedField kSavedFields[] = {
    {state_offset::rng_b, 4, Field::U32, &rng_b},
    {state_offset::rng_a, 4, Field::U32, &rng_a},
    {state_offset::room_col, 4, Field::I32, &room_col},
    {state_offset::room_row, 4, Field::I32, &room_row},
    {state_offset::freeze_frames, 4, Field::I32, &freeze_frames},
    {state_offset::shake_frames, 4, Field::I32, &shake_frames},
    {state_offset::restart_pending, 1, Field::BOOL, &restart_pending},
    {state_offset::restart_delay, 4, Field::I32, &restart_delay},
    {state_offset::fruit_taken, kRoomsPlayed, Field::BOOLS, fruit_taken},
    {state_offset::dashed_in_room, 1, Field::BOOL, &dashed_in_room},
    {state_offset::sound_cooldown, 4, Field::I32, &sound_cooldown},
    {state_offset::key_collected, 1, Field::BOOL, &key_collected},
    {state_offset::player_on_hold, 1, Field::BOOL, &player_on_hold},
    {state_offset::bg_flashing, 1, Field::BOOL, &bg_flashing},
    {state_offset::music_delay, 4, Field::I32, &music_delay},
    {state_offset::bg_alternate, 1, Field::BOOL, &bg_alternate},
    {state_offset::clock_frames, 4, Field::I32, &clock_frames},
    {state_offset::clock_seconds, 4, Field::I32, &clock_seconds},
    {state_offset::clock_minutes, 2, Field::I16, &clock_minutes},
    {state_offset::death_count, 4, Field::I32, &death_count},
    {state_offset::dash_capacity, 4, Field::I32, &dash_capacity},
    {state_offset::title_starting, 1, Field::BOOL, &title_starting},
    {state_offset::title_flash, 4, Field::I32, &title_flash},
    {state_offset::clouds, sizeof clouds, Field::BYTES, clouds},
    {state_offset::ambient_particles, sizeof ambient_particles, Field::BYTES, ambient_particles},
    {state_offset::death_particles, sizeof death_particles, Field::BYTES, death_particles},
    {state_offset::object_pool, sizeof object_pool, Field::BYTES, object_pool},
};
static_assert(state_offset::object_pool + sizeof object_pool == kStateSize, "the block ends after the pool");

}  // namespace

extern "C" unsigned Torvane_VC_state_size(void) { return kStateSize; }

extern "C" void Torvane_VC_save_state(void* block) {
    unsigned char* out = static_cast<unsigned char*>(block);
    for (const SavedField& f : kSavedFields) memcpy(out + f.offset, f.address, f.size);
}

// A block that did not come from a save is taken as it is; only bytes that
// land in bools are read as zero or non-zero, so no bool ever holds a value
// other than 0 or 1.
extern "C" void Torvane_VC_load_state(const void* block) {
    const unsigned char* in = static_cast<const unsigned char*>(block);
    for (const SavedField& f : kSavedFields) {
        if (f.type == Field::BOOL || f.type == Field::BOOLS) {
            bool* flags = static_cast<bool*>(f.address);
            for (unsigned i = 0; i < f.size; ++i) flags[i] = in[f.offset + i] != 0;
        } else {
            memcpy(f.address, in + f.offset, f.size);
        }
    }
    pool_replaced();
}

extern "C" void Torvane_VC_seed_rng(uint32_t seed) { rng_seed(seed); }
