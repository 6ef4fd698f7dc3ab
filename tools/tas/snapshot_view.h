// Reading the game through its saved state block: the tool adds nothing to
// the library and sees only what the block's layout publishes.
#ifndef TAS_SNAPSHOT_VIEW_H
#define TAS_SNAPSHOT_VIEW_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace tas {

constexpr size_t kSnapshotSize = 76339;

// Offsets of the block.
namespace off {
constexpr size_t rng_b = 0, rng_a = 4, room_col = 8, room_row = 12, freeze_frames = 16,
                 shake_frames = 20, restart_pending = 24, restart_delay = 25, fruit_taken = 29,
                 dashed_in_room = 59, sound_cooldown = 60, key_collected = 64,
                 player_on_hold = 65, clock_frames = 72, clock_seconds = 76, clock_minutes = 80,
                 death_count = 82, dash_capacity = 86, title_starting = 90,
                 object_pool = 1819;
constexpr size_t record = 2484;
constexpr int slots = 30;
// Within an object record.
constexpr size_t active = 0, kind = 4, sprite = 12, flip_x = 16, x = 20, y = 24, hitbox_x = 28,
                 hitbox_y = 32, hitbox_w = 36, hitbox_h = 40, speed_x = 44, speed_y = 48,
                 remainder_x = 52, remainder_y = 56, jump_held = 60, dash_held = 61,
                 ground_grace = 64, jump_buffer = 68, dashes_left = 72, dash_frames = 76,
                 dash_impact = 80, dash_goal_x = 84, dash_goal_y = 88, dash_step_x = 92,
                 dash_step_y = 96, was_grounded = 104, state = 188, delay = 192,
                 landing_y = 200, hide_countdown = 204, hidden_frames = 208, timer = 212,
                 home = 220, flying = 228, direction = 252, fruit_total = 2476,
                 showing_stats = 2480;
}  // namespace off

// Object kinds by their number in the kind table.
enum Kind : int32_t {
    kPlayer = 0, kPlayerSpawn = 1, kSpring = 2, kBalloon = 3, kSmoke = 4, kPlatform = 5,
    kFallFloor = 6, kFruit = 7, kFlyFruit = 8, kFakeWall = 9, kKey = 10, kChest = 11,
    kLifeUp = 12, kMessage = 13, kBigChest = 14, kOrb = 15, kFlag = 16, kRoomTitle = 17
};

constexpr int kSummitRoom = 30;
constexpr int kTitleRoom = 31;

inline int32_t read_i32(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline int16_t read_i16(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

class SnapshotView {
public:
    explicit SnapshotView(const uint8_t* block) : b_(block) {}

    int32_t i32(size_t at) const { return read_i32(b_ + at); }
    uint8_t u8(size_t at) const { return b_[at]; }

    int room_col() const { return i32(off::room_col); }
    int room_row() const { return i32(off::room_row); }
    // Same rule as the game: column mod 8 plus row times 8.
    int room() const { return room_col() % 8 + room_row() * 8; }
    int deaths() const { return i32(off::death_count); }
    int freeze_frames() const { return i32(off::freeze_frames); }
    bool restart_pending() const { return u8(off::restart_pending) != 0; }
    int fruit_collected() const;
    int clock_frames() const { return i32(off::clock_frames); }
    int clock_seconds() const { return i32(off::clock_seconds); }
    int clock_minutes() const { return read_i16(b_ + off::clock_minutes); }
    // The clock as the game draws it: hours, minutes, seconds.
    void clock_text(char out[32]) const;

    const uint8_t* object(int slot) const { return b_ + off::object_pool + off::record * static_cast<size_t>(slot); }
    bool object_active(int slot) const { return object(slot)[off::active] != 0; }
    int32_t object_kind(int slot) const { return read_i32(object(slot) + off::kind); }
    // First active object of a kind in slot order, or -1.
    int find(int32_t kind) const;
    // A FLAG has been touched and shows the statistics.
    bool summit_flag_touched() const;

private:
    const uint8_t* b_;
};

inline int32_t obj_i32(const uint8_t* obj, size_t at) { return read_i32(obj + at); }

// 64-bit FNV-1a.
uint64_t fnv1a64(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);

// FNV-1a of a whole state block with the objects' id fields read as zero:
// ids count the objects made since the process started, so two runs of the
// same file in one process would otherwise differ there and nowhere else.
uint64_t state_hash(const uint8_t* block);

}  // namespace tas

#endif
