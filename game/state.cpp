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

int room_number() { return room_col % 8 + room_row * 8; }

static_assert(sizeof(Cloud) == 16, "cloud record");
static_assert(sizeof(Particle) == 44, "particle record");
static_assert(sizeof(HairNode) == 16, "hair node record");
static_assert(sizeof(GameObject) == 2484, "object record");
static_assert(offsetof(GameObject, id) == 2 && offsetof(GameObject, kind) == 4, "");
static_assert(offsetof(GameObject, touchable) == 8 && offsetof(GameObject, sprite) == 12, "");
static_assert(offsetof(GameObject, flip_x) == 16 && offsetof(GameObject, x) == 20, "");
static_assert(offsetof(GameObject, hitbox_x) == 28 && offsetof(GameObject, hitbox_h) == 40, "");
static_assert(offsetof(GameObject, speed_x) == 44 && offsetof(GameObject, remainder_y) == 56, "");
static_assert(offsetof(GameObject, jump_held) == 60 && offsetof(GameObject, ground_grace) == 64, "");
static_assert(offsetof(GameObject, dashes_left) == 72 && offsetof(GameObject, dash_impact) == 80, "");
static_assert(offsetof(GameObject, dash_goal_x) == 84 && offsetof(GameObject, dash_step_y) == 96, "");
static_assert(offsetof(GameObject, run_phase) == 100 && offsetof(GameObject, was_grounded) == 104, "");
static_assert(offsetof(GameObject, hair) == 108 && offsetof(GameObject, state) == 188, "");
static_assert(offsetof(GameObject, delay) == 192 && offsetof(GameObject, start_x) == 196, "");
static_assert(offsetof(GameObject, landing_y) == 200 && offsetof(GameObject, hide_countdown) == 204, "");
static_assert(offsetof(GameObject, hidden_frames) == 208 && offsetof(GameObject, timer) == 212, "");
static_assert(offsetof(GameObject, bob_phase) == 216 && offsetof(GameObject, home) == 220, "");
static_assert(offsetof(GameObject, bob_time) == 224 && offsetof(GameObject, flying) == 228, "");
static_assert(offsetof(GameObject, wing_phase) == 232 && offsetof(GameObject, flap_sound_delay) == 236, "");
static_assert(offsetof(GameObject, lifetime) == 240 && offsetof(GameObject, blink) == 244, "");
static_assert(offsetof(GameObject, previous) == 248 && offsetof(GameObject, direction) == 252, "");
static_assert(offsetof(GameObject, message_text) == 256 && offsetof(GameObject, typed) == 260, "");
static_assert(offsetof(GameObject, cursor_x) == 264 && offsetof(GameObject, cursor_y) == 268, "");
static_assert(offsetof(GameObject, rays) == 272 && offsetof(GameObject, ray_count) == 2472, "");
static_assert(offsetof(GameObject, fruit_total) == 2476 && offsetof(GameObject, showing_stats) == 2480, "");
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
    {0, 4, Field::U32, &rng_b},
    {4, 4, Field::U32, &rng_a},
    {8, 4, Field::I32, &room_col},
    {12, 4, Field::I32, &room_row},
    {16, 4, Field::I32, &freeze_frames},
    {20, 4, Field::I32, &shake_frames},
    {24, 1, Field::BOOL, &restart_pending},
    {25, 4, Field::I32, &restart_delay},
    {29, kRoomsPlayed, Field::BOOLS, fruit_taken},
    {59, 1, Field::BOOL, &dashed_in_room},
    {60, 4, Field::I32, &sound_cooldown},
    {64, 1, Field::BOOL, &key_collected},
    {65, 1, Field::BOOL, &player_on_hold},
    {66, 1, Field::BOOL, &bg_flashing},
    {67, 4, Field::I32, &music_delay},
    {71, 1, Field::BOOL, &bg_alternate},
    {72, 4, Field::I32, &clock_frames},
    {76, 4, Field::I32, &clock_seconds},
    {80, 2, Field::I16, &clock_minutes},
    {82, 4, Field::I32, &death_count},
    {86, 4, Field::I32, &dash_capacity},
    {90, 1, Field::BOOL, &title_starting},
    {91, 4, Field::I32, &title_flash},
    {95, sizeof clouds, Field::BYTES, clouds},
    {367, sizeof ambient_particles, Field::BYTES, ambient_particles},
    {1467, sizeof death_particles, Field::BYTES, death_particles},
    {1819, sizeof object_pool, Field::BYTES, object_pool},
};
static_assert(1819 + sizeof object_pool == kStateSize, "the block ends after the pool");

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
}

extern "C" void Torvane_VC_seed_rng(uint32_t seed) { rng_seed(seed); }
