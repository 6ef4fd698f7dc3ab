// Reading the game through its saved state block: the tool adds nothing to
// the library and sees only what the block's layout publishes.
#ifndef TAS_SNAPSHOT_VIEW_H
#define TAS_SNAPSHOT_VIEW_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "facts/object_kinds.h"
#include "facts/rooms.h"
#include "facts/state_layout.h"

namespace tas {

// Offsets of the block and, within an object record, of its fields, as the
// game publishes them.
namespace off {
using namespace state_offset;
using namespace object_offset;
constexpr size_t record = kObjectRecordSize;
constexpr int slots = kPoolSlots;
}  // namespace off

// Object kinds by their number in the kind table.
enum Kind : int32_t {
    kPlayer = PLAYER, kPlayerSpawn = PLAYER_SPAWN, kSpring = SPRING, kBalloon = BALLOON, kSmoke = SMOKE,
    kPlatform = PLATFORM, kFallFloor = FALL_FLOOR, kFruit = FRUIT, kFlyFruit = FLY_FRUIT, kFakeWall = FAKE_WALL,
    kKey = KEY, kChest = CHEST, kLifeUp = LIFEUP, kMessage = MESSAGE, kBigChest = BIG_CHEST, kOrb = ORB,
    kFlag = FLAG, kRoomTitle = ROOM_TITLE
};

using ::kSummitRoom;
using ::kTitleRoom;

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
    int room() const { return room_col() % kRoomsAcross + room_row() * kRoomsAcross; }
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
