// The object pool: creation in the lowest free slot, removal closing the
// gap, and the update walk's re-check of each slot's id.
#include <gtest/gtest.h>
#include <string.h>

#include <random>

#include "objects.h"
#include "world_fixture.h"

namespace {

constexpr int32_t kSmokeSprite = 29 * 65536;
constexpr int32_t kSmokeStep = 13107;  // 0.2

void fill_pool_with_keys(int n) {
    for (int i = 0; i < n; ++i) ASSERT_NE(create_object(KEY, fx_from_int(i), kFxZero), nullptr);
}

TEST(ObjectPool, FullPoolReportsAndChangesNothing) {
    fresh_game();
    fill_pool_with_keys(kPoolSlots);
    const std::vector<unsigned char> before = snapshot();
    const int16_t id_before = next_object_id;

    testing::internal::CaptureStdout();
    GameObject* smoke = create_object(SMOKE, kFxZero, kFxZero);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(smoke, nullptr);
    EXPECT_EQ(out, "exhausted object memory..\n");
    // No random draw for the refused smoke, no slot touched, no id taken.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(next_object_id, id_before);
}

TEST(ObjectPool, CreationSetsCommonMembersAndKeepsKindMembers) {
    fresh_game();
    memset(&object_pool[0], 0x5A, sizeof(GameObject));
    object_pool[0].active = 0;
    const int16_t id = next_object_id;

    GameObject* key = create_object(KEY, fx_raw(0x38000), fx_raw(0x74000));
    ASSERT_EQ(key, &object_pool[0]);
    EXPECT_EQ(key->active, 1);
    EXPECT_EQ(key->id, id);
    EXPECT_EQ(key->kind, KEY);
    EXPECT_EQ(key->touchable, 1);
    EXPECT_EQ(key->stops_at_solids, 1);
    EXPECT_EQ(key->sprite.raw, 8 * 65536);
    EXPECT_EQ(key->flip_x, 0);
    EXPECT_EQ(key->flip_y, 0);
    EXPECT_EQ(key->x.raw, 0x38000);
    EXPECT_EQ(key->y.raw, 0x74000);
    EXPECT_EQ(key->hitbox_x, 0);
    EXPECT_EQ(key->hitbox_y, 0);
    EXPECT_EQ(key->hitbox_w, 8);
    EXPECT_EQ(key->hitbox_h, 8);
    EXPECT_EQ(key->speed_x.raw | key->speed_y.raw | key->remainder_x.raw | key->remainder_y.raw, 0);
    // A kind without a set-up keeps what the slot held before.
    EXPECT_EQ(static_cast<uint32_t>(key->timer), 0x5A5A5A5Au);
    EXPECT_EQ(key->jump_held, 0x5A);
    // Kinds without a map tile start with sprite -1.0.
    EXPECT_EQ(create_object(ROOM_TITLE, kFxZero, kFxZero)->sprite.raw, -65536);
}

TEST(ObjectPool, RemovalMovesLaterObjectsDownInOrder) {
    fresh_game();
    fill_pool_with_keys(10);
    for (int i = 0; i < kPoolSlots; ++i) memset(object_pool[i].pad_2481, 0xA0 + i, 3);
    GameObject before[kPoolSlots];
    memcpy(before, object_pool, sizeof before);

    remove_object(object_pool[3]);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(&object_pool[i], &before[i], sizeof(GameObject)), 0) << i;
    for (int i = 3; i < 9; ++i) {
        EXPECT_EQ(memcmp(&object_pool[i], &before[i + 1], kObjectMovedBytes), 0) << i;
        // The tail padding stays where it was.
        EXPECT_EQ(object_pool[i].pad_2481[0], 0xA0 + i) << i;
    }
    EXPECT_EQ(object_pool[9].active, 0);
    EXPECT_EQ(live_objects(), 9);
}

// The removal as first written: every later record copied down by one over
// the bytes a removal moves, then the last slot freed; applied to a saved block.
void shift_out(std::vector<unsigned char>& block, int slot) {
    unsigned char* pool = block.data() + state_offset::object_pool;
    for (int i = slot; i + 1 < kPoolSlots; ++i)
        memcpy(pool + i * kObjectRecordSize, pool + (i + 1) * kObjectRecordSize, kObjectMovedBytes);
    pool[(kPoolSlots - 1) * kObjectRecordSize + object_offset::active] = 0;
}

long first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// Removes the object in a slot and checks the whole state block against the
// plain shift applied to the block as it was.
void expect_removal_as_plain_shift(int slot) {
    std::vector<unsigned char> expected = snapshot();
    shift_out(expected, slot);
    remove_object(object_pool[slot]);
    EXPECT_EQ(first_difference(snapshot(), expected), -1) << "removing slot " << slot;
}

// A game whose pool holds noise in every byte, the first `live` slots in use.
void load_noisy_pool(std::mt19937& rng, int live) {
    fresh_game();
    std::vector<unsigned char> block = snapshot();
    for (size_t i = state_offset::object_pool; i < block.size(); ++i) block[i] = static_cast<unsigned char>(rng());
    for (int i = 0; i < kPoolSlots; ++i)
        block[state_offset::object_pool + i * kObjectRecordSize + object_offset::active] = i < live;
    Torvane_VC_load_state(block.data());
}

TEST(ObjectPool, RemovalLeavesTheBlockAsThePlainShiftAtEverySlotAndFill) {
    std::mt19937 rng(31);
    for (int live = 0; live <= kPoolSlots; ++live)
        for (int slot = 0; slot < kPoolSlots; ++slot) {
            load_noisy_pool(rng, live);
            expect_removal_as_plain_shift(slot);
        }
    // The same slot removed again and again, each removal leaving the free
    // records at the end more alike, down to an empty pool and past it.
    for (int slot = 0; slot < kPoolSlots; ++slot) {
        load_noisy_pool(rng, kPoolSlots);
        for (int n = 0; n <= kPoolSlots; ++n) expect_removal_as_plain_shift(slot);
    }
}

// Creations, removals of any slot (free ones too, as through a stale
// pointer), room entries that free every slot, and loads, mixed at random.
TEST(ObjectPool, RemovalMatchesThePlainShiftThroughMixedPoolWork) {
    std::mt19937 rng(2026);
    load_noisy_pool(rng, 12);
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = rng() % 16;
        if (op < 7) {
            create_object(ROOM_TITLE, fx_raw(static_cast<int32_t>(rng())), kFxZero);
        } else if (op < 14) {
            expect_removal_as_plain_shift(static_cast<int>(rng() % kPoolSlots));
        } else if (op == 14) {
            enter_room(7, 3);  // the title: every slot freed, none filled
        } else {
            const std::vector<unsigned char> block = snapshot();
            Torvane_VC_load_state(block.data());
        }
        if (HasFailure()) return;
    }
}

TEST(ObjectPool, RemovingTheLastSlotOfAFullPoolOnlyFreesIt) {
    fresh_game();
    fill_pool_with_keys(kPoolSlots);
    remove_object(object_pool[kPoolSlots - 1]);
    EXPECT_EQ(live_objects(), kPoolSlots - 1);
    EXPECT_EQ(object_pool[kPoolSlots - 1].active, 0);
    EXPECT_EQ(object_pool[kPoolSlots - 1].x.raw, fx_from_int(kPoolSlots - 1).raw);
}

TEST(ObjectPool, RecordOutsideThePoolIsNeverRemoved) {
    fresh_game();
    fill_pool_with_keys(5);
    const std::vector<unsigned char> before = snapshot();
    scratch_object = object_pool[2];
    remove_object(scratch_object);
    EXPECT_EQ(snapshot(), before);
}

TEST(ObjectPool, FruitGatedKindsAreRefusedSilentlyOnlyWhereTaken) {
    fresh_game();
    enter_room(0, 0);
    fruit_taken[0] = true;
    testing::internal::CaptureStdout();
    for (ObjectKind kind : {FRUIT, FLY_FRUIT, FAKE_WALL, KEY, CHEST})
        EXPECT_EQ(create_object(kind, kFxZero, kFxZero), nullptr) << kind;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(create_object(SPRING, kFxZero, kFxZero), nullptr);

    // The title and summit have no fruit flag of their own.
    for (int row_col : {6, 7}) {
        fresh_game();
        for (bool& taken : fruit_taken) taken = true;
        enter_room(row_col, 3);
        EXPECT_NE(create_object(KEY, kFxZero, kFxZero), nullptr) << row_col;
    }
}

TEST(ObjectPool, IdsWrapAroundAt16Bits) {
    fresh_game();
    next_object_id = 32767;
    EXPECT_EQ(create_object(KEY, kFxZero, kFxZero)->id, 32767);
    EXPECT_EQ(create_object(KEY, kFxZero, kFxZero)->id, -32768);
    EXPECT_EQ(next_object_id, -32767);
}

TEST(ObjectPool, ResetHairStacksFiveNodesEndingInTheLast) {
    GameObject o{};
    memset(&o, 0x77, sizeof o);
    reset_hair(o, fx_raw(0x123456), fx_raw(-0x10000));
    const int32_t radii[kHairNodes] = {0x20000, 0x20000, 0x10000, 0x10000, 0x10000};
    for (int i = 0; i < kHairNodes; ++i) {
        EXPECT_EQ(o.hair[i].x.raw, 0x123456);
        EXPECT_EQ(o.hair[i].y.raw, -0x10000);
        EXPECT_EQ(o.hair[i].radius.raw, radii[i]);
        EXPECT_EQ(o.hair[i].is_last, i == kHairNodes - 1 ? 1 : 0);
    }
}

// Smoke removes itself on its 16th update.
TEST(UpdateWalk, ObjectMovingIntoAFreedSlotIsUpdatedTheSameFrame) {
    fresh_game();
    ASSERT_NE(create_object(SMOKE, fx_from_int(40), fx_from_int(40)), nullptr);
    for (int i = 0; i < 15; ++i) Torvane_VC_step();
    GameObject* later = create_object(SMOKE, fx_from_int(80), fx_from_int(40));
    ASSERT_EQ(later, &object_pool[1]);
    const int16_t later_id = later->id;

    Torvane_VC_step();

    EXPECT_EQ(live_objects(), 1);
    EXPECT_EQ(object_pool[0].id, later_id);
    EXPECT_EQ(object_pool[0].sprite.raw, kSmokeSprite + kSmokeStep);
    // Moved as well: the smoke rises 0.1 a frame, so its remainder changed.
    EXPECT_EQ(object_pool[0].remainder_y.raw, -6553);
}

// A popped balloon whose timer has run out comes back with a puff of smoke.
TEST(UpdateWalk, ObjectCreatedDuringTheWalkLandsLastAndIsUpdatedAfterItsMaker) {
    fresh_game();
    GameObject* balloon = create_object(BALLOON, fx_from_int(40), fx_from_int(40));
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(create_object(SPRING, fx_from_int(8), fx_from_int(100)), nullptr);
    balloon->sprite = kFxZero;
    balloon->timer = 0;

    Torvane_VC_step();

    ASSERT_EQ(live_kinds(), (std::vector<int>{BALLOON, SPRING, SMOKE}));
    EXPECT_EQ(object_pool[2].sprite.raw, kSmokeSprite + kSmokeStep);
    // Its slot is reached later in the same walk: moved, then updated.
    EXPECT_EQ(object_pool[2].remainder_y.raw, -6553);
}

}  // namespace
