// Tile areas, overlap search, spikes and pixel-stepped motion.
#include <gtest/gtest.h>

#include "collision.h"
#include "world_fixture.h"

namespace {

// set_tile below addresses a cell as kCol * 16 + column and kRow * 16 + row, so each room spans 16
// cells each way.
constexpr int kCol = 7, kRow = 3;  // the title room: entering it adds no banner object

// One pixel is 1 << 16 raw units, the same scale as the "18 << 16" and "one = 0x10000" values in
// the cases.
fixed16 px(int n) { return fx_from_int(n); }

// A room built from text with no objects of its own unless the rows place them.
void collision_room(std::initializer_list<const char*> rows) { enter_test_room(kCol, kRow, rows); }

// Sixteen rows of sixteen empty cells.
const std::initializer_list<const char*> kEmptyRoom = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................"};

// Records a test failure when create_object returns null. Being a reference, the result cannot
// signal the failure itself.
GameObject& make(ObjectKind kind, fixed16 x, fixed16 y) {
    GameObject* o = create_object(kind, x, y);
    EXPECT_NE(o, nullptr);
    return *o;
}

// With self at 10 and a KEY at 18, the edges meet at offset 0 and overlap at +1 raw, so a KEY box
// is 8 pixels across.
TEST(FindOverlap, BoxesSharingAnEdgeDoNotOverlap) {
    struct Case {
        int32_t other_x, other_y;  // raw
        int32_t ox, oy;            // raw offsets of the moved box
        bool found;
    };
    const Case cases[] = {
        {18 << 16, 10 << 16, 0, 0, false},        // right edge meets left edge
        {18 << 16, 10 << 16, 1, 0, true},         // one raw unit further
        {2 << 16, 10 << 16, 0, 0, false},         // left edge meets right edge
        {2 << 16, 10 << 16, -1, 0, true},
        {10 << 16, 18 << 16, 0, 0, false},        // bottom meets top
        {10 << 16, 18 << 16, 0, 1, true},
        {10 << 16, 2 << 16, 0, 0, false},         // top meets bottom
        {10 << 16, 2 << 16, 0, -1, true},
        {17 << 16, 17 << 16, 0, 0, true},         // corners overlap by one pixel
        {18 << 16, 18 << 16, 0xFFFF, 0xFFFF, true},  // positions are not rounded to pixels
    };
    // Each case enters the room anew before creating its two keys.
    for (const Case& c : cases) {
        collision_room(kEmptyRoom);
        GameObject& self = make(KEY, px(10), px(10));
        GameObject& other = make(KEY, fx_raw(c.other_x), fx_raw(c.other_y));
        // The search tests self's box shifted by the raw offsets against objects of the given
        // kind.
        EXPECT_EQ(find_overlap(self, KEY, fx_raw(c.ox), fx_raw(c.oy)) == &other, c.found)
            << c.other_x << "," << c.other_y << " moved " << c.ox << "," << c.oy;
    }
}

TEST(FindOverlap, SkipsItselfUntouchableAndOtherKindsAndReturnsTheFirstSlot) {
    collision_room(kEmptyRoom);
    GameObject& self = make(KEY, px(10), px(10));
    // With self the only KEY, nothing is found, so self is excluded.
    EXPECT_EQ(find_overlap(self, KEY, kFxZero, kFxZero), nullptr);

    GameObject& untouchable = make(KEY, px(12), px(12));
    untouchable.touchable = 0;
    make(FAKE_WALL, px(12), px(12));
    // Neither a KEY with touchable 0 nor an overlapping FAKE_WALL counts when searching for KEY.
    EXPECT_EQ(find_overlap(self, KEY, kFxZero, kFxZero), nullptr);

    GameObject& first = make(KEY, px(14), px(10));
    make(KEY, px(10), px(14));
    // Both new keys overlap self, and the one created first is returned.
    EXPECT_EQ(find_overlap(self, KEY, kFxZero, kFxZero), &first);
    // The hitbox offset counts on both sides.
    self.hitbox_x = 20;
    // Shifted 20 px right, self's box starts at x 30, past the key at 14, which ends at 21.
    EXPECT_EQ(find_overlap(self, KEY, kFxZero, kFxZero), nullptr);
}

TEST(BlockedAt, PlatformsHoldOnlyWhatComesDownOntoThem) {
    collision_room(kEmptyRoom);
    // The platform's set-up centres it: x 36..52, y 64..72.
    GameObject& platform = make(PLATFORM, px(40), px(64));
    // The platform was made at x 40 and set up 4 px further left, so it covers 36 to 52.
    ASSERT_EQ(platform.x.raw, px(36).raw);
    // The rider's 8-px box spans y 56 to 63, ending right at the platform's top, 64.
    GameObject& rider = make(KEY, px(40), px(56));  // standing exactly on top

    // Only a downward move onto the platform is blocked. Staying put or moving up is not.
    EXPECT_TRUE(blocked_at(rider, kFxZero, kFxOne));
    EXPECT_FALSE(blocked_at(rider, kFxZero, kFxZero));
    EXPECT_FALSE(blocked_at(rider, kFxZero, -kFxOne));

    rider.y = px(57);  // already inside the platform
    // One pixel lower, the box already overlaps the platform, and the platform no longer holds it.
    EXPECT_FALSE(blocked_at(rider, kFxZero, kFxOne));

    rider.y = px(56);  // beside it, moving down past its edge
    rider.x = px(52);
    // At x 52 the box starts at the platform's right edge. Moving 1 px left brings it over the
    // platform.
    EXPECT_FALSE(blocked_at(rider, kFxZero, kFxOne));
    EXPECT_TRUE(blocked_at(rider, -kFxOne, kFxOne));
}

TEST(BlockedAt, SolidTilesAndTouchableFloorsAndWallsBlock) {
    collision_room({"................", "................", "................", "................",
                    "................", "...#............", "................", "................",
                    "................", "................", "................", "................",
                    "................", "................", "................", "................"});
    // The box spans x 16 to 23. The solid cell in column 3 starts at 24.
    GameObject& o = make(KEY, px(16), px(40));  // just left of the solid cell (24, 40)
    EXPECT_FALSE(blocked_at(o, kFxZero, kFxZero));
    EXPECT_TRUE(blocked_at(o, kFxOne, kFxZero));
    // The offset is added before truncation: 16 + 0.99 stays in column 2.
    EXPECT_FALSE(blocked_at(o, fx_raw(0xFFFF), kFxZero));
    o.x = fx_raw(-0x8000);  // -0.5 + 1.0 truncates to 0, not to 1
    EXPECT_FALSE(blocked_at(o, kFxOne, kFxZero));

    GameObject& floor = make(FALL_FLOOR, px(80), px(80));
    GameObject& wall = make(FAKE_WALL, px(100), px(80));
    GameObject& mover = make(KEY, px(72), px(80));
    // The mover spans x 72 to 79, and one pixel right it touches the fall floor at 80.
    EXPECT_TRUE(blocked_at(mover, kFxOne, kFxZero));
    floor.touchable = 0;
    EXPECT_FALSE(blocked_at(mover, kFxOne, kFxZero));
    mover.x = px(92);
    // At 92 the mover's box ends at 99, and one pixel right it reaches the fake wall at 100.
    EXPECT_TRUE(blocked_at(mover, kFxOne, kFxZero));
    wall.touchable = 0;
    EXPECT_FALSE(blocked_at(mover, kFxOne, kFxZero));
}

TEST(AreaHasFlag, EdgesTruncateTowardZeroAndClampToTheRoom) {
    struct Case {
        int solid_col, solid_row;
        int x, y, w, h;
        bool hit;
    };
    const Case cases[] = {
        {0, 5, -3, 40, 8, 8, true},    // x -3..4 tests column 0
        {1, 5, -3, 40, 8, 8, false},   // and not column 1
        {0, 5, -8, 40, 8, 8, true},    // ends just left of the room: -1 / 8 is 0
        {0, 5, -9, 40, 1, 8, false},   // -9 / 8 is -1: nothing to test
        {15, 5, 125, 40, 8, 8, true},  // column 16 is lowered to 15
        {14, 5, 125, 40, 8, 8, false},
        {5, 0, 40, -3, 8, 8, true},    // rows likewise
        {5, 1, 40, -3, 8, 8, false},
        {5, 0, 40, -8, 8, 8, true},
        {5, 15, 40, 125, 8, 8, true},
        {6, 6, 41, 41, 7, 7, false},   // 41..47 stays within cell (5, 5)
        {6, 6, 41, 41, 8, 8, true},
    };
    for (const Case& c : cases) {
        collision_room(kEmptyRoom);
        // The solid tile is set by world coordinates: the room's origin plus the case's cell.
        TestHost::get().set_tile(kCol * 16 + c.solid_col, kRow * 16 + c.solid_row, 32);
        // Cells are 8 px and edges truncate toward zero. For x -3, width 8, the span is -3 to 4,
        // and -3 / 8 and 4 / 8 are both 0, so only column 0 is tested.
        EXPECT_EQ(area_has_flag(c.x, c.y, c.w, c.h, kFlagSolidBit), c.hit)
            << "solid " << c.solid_col << "," << c.solid_row << " box " << c.x << "," << c.y << " " << c.w << "x"
            << c.h;
    }
}

TEST(IceContact, AsksTheIceFlagOfTheMovedBoxOnly) {
    collision_room({"................", "................", "................", "................",
                    "................", "................", "................", "................",
                    "................", "................", "................", "................",
                    "................", "..%%##..........", "................", "................"});
    // Both boxes span y 96 to 103. Moving 1 px down reaches row 13, which starts at 104.
    GameObject& on_ice = make(KEY, px(16), px(96));
    GameObject& on_rock = make(KEY, px(32), px(96));
    EXPECT_TRUE(ice_contact(on_ice, kFxZero, kFxOne));
    // Unmoved, the box stays in row 12, so no ice is found.
    EXPECT_FALSE(ice_contact(on_ice, kFxZero, kFxZero));
    EXPECT_FALSE(ice_contact(on_rock, kFxZero, kFxOne));
    // Column 4 blocks the move, yet it is not ice.
    EXPECT_TRUE(blocked_at(on_rock, kFxZero, kFxOne));
    // Moved 9 px left, the box spans x 23 to 30, over columns 2 and 3, where the first keys found
    // ice.
    EXPECT_TRUE(ice_contact(on_rock, -px(9), kFxOne));
}

TEST(SpikeContact, DeadlyOnlyInTheSharpPartWhileMovingTowardIt) {
    struct Case {
        char spike;
        int32_t x, y;  // raw; the box is 8 x 8, the spike sits in cell (5, 5)
        int32_t speed_x, speed_y;
        bool deadly;
    };
    const int32_t one = 0x10000;
    // Each safe position is one raw unit past the deadly one, so any rounding of positions to
    // pixels would fail. A speed of one raw unit away from the spike is enough to spare the box.
    const Case cases[] = {
        {'v', 40 * one, 42 * one, 0, 0, true},       // y mod 8 exactly 2.0
        {'v', 40 * one, 42 * one + 1, 0, 0, false},  // raw 0x20001 is safe
        {'v', 40 * one, 42 * one, 0, 1, false},      // moving down, away from it
        {'v', 40 * one, 42 * one, 0, -one, true},
        {'^', 40 * one, 39 * one, 0, 0, true},       // bottom row mod 8 is 6.0
        {'^', 40 * one, 39 * one - 1, 0, 0, false},
        {'^', 40 * one, 39 * one, 0, -1, false},
        {'>', 42 * one, 40 * one, 0, 0, true},
        {'>', 42 * one + 1, 40 * one, 0, 0, false},
        {'>', 42 * one, 40 * one, 1, 0, false},
        {'<', 39 * one, 40 * one, 0, 0, true},
        {'<', 39 * one - 1, 40 * one, 0, 0, false},
        {'<', 39 * one, 40 * one, -1, 0, false},
        {'#', 40 * one, 40 * one, 0, 0, false},      // other tiles never kill
    };
    for (const Case& c : cases) {
        // The 'x' in column 5 is replaced by the case's tile.
        std::string row5 = ".....x..........";
        row5[5] = c.spike;
        collision_room({"................", "................", "................", "................",
                        "................", row5.c_str(), "................", "................",
                        "................", "................", "................", "................",
                        "................", "................", "................", "................"});
        EXPECT_EQ(spike_contact(fx_raw(c.x), fx_raw(c.y), px(8), px(8), fx_raw(c.speed_x), fx_raw(c.speed_y)),
                  c.deadly)
            << c.spike << " at " << c.x << "," << c.y << " speed " << c.speed_x << "," << c.speed_y;
    }
}

TEST(SpikeContact, BoxesEndingOutsideTheRoomTestNoCellThere) {
    collision_room({"................", "................", "................", "................",
                    "................", ">...............", "................", "................",
                    "................", "................", "................", "................",
                    "................", "................", "................", "................"});
    // The upper bound is not floored: x + w - 1 = -1.0 tests no column,
    // where the integer area test would still look at column 0.
    EXPECT_FALSE(spike_contact(px(-8), px(40), px(8), px(8), kFxZero, kFxZero));
    // At -7 the box's right edge is -7 + 8 - 1 = 0.0, so column 0 is tested.
    EXPECT_TRUE(spike_contact(px(-7), px(40), px(8), px(8), kFxZero, kFxZero));
    EXPECT_TRUE(area_has_flag(-8, 40, 8, 8, 1));  // tile 43 carries flag 1
}

TEST(ApplySpeed, RoundsHalfUpAndStepsOnePixelMoreThanTheAmount) {
    struct Case {
        int32_t remainder, speed;
        int32_t moved_stopping, moved_free;  // raw
        int32_t new_remainder;
    };
    const int32_t one = 0x10000;
    // The amount is remainder + speed rounded half up, and the new remainder is what rounding left
    // over. For example, -0x8001 rounds to -1.0, leaving 0x7FFF. A stopping object moves one pixel
    // more than the amount, in the amount's direction, and a free one moves the amount exactly.
    const Case cases[] = {
        {0, 0x8000, 2 * one, one, -0x8000},      // 0.5 rounds up to 1.0
        {0, -0x8000, 0, 0, -0x8000},             // -0.5 rounds up to 0
        {0, one, 2 * one, one, 0},
        {0, -2 * one, -3 * one, -2 * one, 0},
        {0, 0x7D70, 0, 0, 0x7D70},               // 0.49 stays behind
        {0x4000, 0x4000, 2 * one, one, -0x8000}, // remainder and speed add up
        {0, -0x8001, -2 * one, -one, 0x7FFF},
        {0, 5 * one, 6 * one, 5 * one, 0},
    };
    // Each case runs four times, stopping or free and on either axis: 32 checks in all.
    for (const Case& c : cases) {
        for (bool stopping : {true, false}) {
            for (bool horizontal : {true, false}) {
                collision_room(kEmptyRoom);
                GameObject& o = make(KEY, px(60), px(60));
                o.stops_at_solids = stopping;
                (horizontal ? o.remainder_x : o.remainder_y) = fx_raw(c.remainder);
                (horizontal ? o.speed_x : o.speed_y) = fx_raw(c.speed);
                apply_speed(o);
                const fixed16 moved = (horizontal ? o.x : o.y) - px(60);
                const fixed16 still = horizontal ? o.y : o.x;
                EXPECT_EQ(moved.raw, stopping ? c.moved_stopping : c.moved_free)
                    << c.remainder << "+" << c.speed << (stopping ? " stopping" : " free")
                    << (horizontal ? " x" : " y");
                EXPECT_EQ(still.raw, px(60).raw);
                EXPECT_EQ((horizontal ? o.remainder_x : o.remainder_y).raw, c.new_remainder);
                // In an empty room nothing stops the object, so its speed is left as it was.
                EXPECT_EQ((horizontal ? o.speed_x : o.speed_y).raw, c.speed);
            }
        }
    }
}

TEST(ApplySpeed, StopsAtTheWallAndClearsOnlyThatAxis) {
    collision_room({"................", "................", "................", "................",
                    "................", "...#............", "................", "................",
                    "................", "................", "................", "................",
                    "................", "................", "................", "................"});
    // The amount on x is 10 px (10 + 0x1000 raw rounds to 10). The solid cell at 24 stops the
    // box's right edge there, leaving x at 16.
    GameObject& o = make(KEY, px(8), px(40));
    o.speed_x = px(10);
    o.remainder_x = fx_raw(0x1000);
    o.speed_y = fx_raw(-0x4000);
    apply_speed(o);
    EXPECT_EQ(o.x.raw, px(16).raw);  // flush against the wall at 24
    EXPECT_EQ(o.speed_x.raw, 0);
    EXPECT_EQ(o.remainder_x.raw, 0);
    EXPECT_EQ(o.speed_y.raw, -0x4000);
    // On y, -0x4000 rounds to 0, so the object does not move and the whole value stays as
    // remainder.
    EXPECT_EQ(o.remainder_y.raw, -0x4000);

    // A free-moving object passes straight through.
    GameObject& ghost = make(KEY, px(8), px(40));
    ghost.stops_at_solids = 0;
    ghost.speed_x = px(10);
    apply_speed(ghost);
    EXPECT_EQ(ghost.x.raw, px(18).raw);
}

TEST(ApplySpeed, AZeroAmountInsideASolidClearsThatAxis) {
    collision_room({"................", "................", "................", "................",
                    "................", ".....#..........", "................", "................",
                    "................", "................", "................", "................",
                    "................", "................", "................", "................"});
    // The box sits entirely inside the solid cell at (40, 40).
    GameObject& stuck = make(KEY, px(40), px(40));
    stuck.speed_x = fx_raw(0x3000);
    stuck.speed_y = fx_raw(-0x3000);
    apply_speed(stuck);
    EXPECT_EQ(stuck.x.raw, px(40).raw);
    // Both amounts round to 0, yet speed and remainder are cleared on both axes because the box is
    // inside a solid.
    EXPECT_EQ(stuck.speed_x.raw | stuck.remainder_x.raw | stuck.speed_y.raw | stuck.remainder_y.raw, 0);

    GameObject& free_one = make(KEY, px(80), px(80));
    free_one.speed_x = fx_raw(0x3000);
    apply_speed(free_one);
    // In open space a zero amount leaves the speed as it was and keeps the fraction as remainder.
    EXPECT_EQ(free_one.speed_x.raw, 0x3000);
    EXPECT_EQ(free_one.remainder_x.raw, 0x3000);
}

}  // namespace
