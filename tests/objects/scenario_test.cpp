// The level objects with the real player: the climb is started from the
// title into a fixture room, and the player is steered by buttons.
#include <gtest/gtest.h>

#include "object_fixture.h"

namespace {

// This is a full row of solid tiles for the player to walk on.
const char* const kGround = "################";

// Starts the climb in room 0 drawn from the rows and waits for the player
// to take over from its spawn.
GameObject* climb_into(std::initializer_list<const char*> rows) {
    host().reset();
    start_game();
    host().load_room(0, 0, rows);
    start_climb();
    // This waits up to sixty frames for the player object to appear. It returns null if the player
    // never does, and the callers assert against that.
    for (int i = 0; i < 60 && find_kind(PLAYER) == nullptr; ++i) frame();
    return find_kind(PLAYER);
}

TEST(Scenario, SpringLaunchesAPlayerWhoWalksOntoIt) {
    // The player starts at column 2 and the spring at column 4, both on row 12 just above the
    // ground row.
    GameObject* p = climb_into({kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                                kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "..P.S...........",
                                kGround});
    ASSERT_NE(p, nullptr);
    frames(5);
    host().log.clear();
    int f = 0;
    // The player walks right for at most forty frames, stopping on the first spring sound 8.
    while (f < 40 && sound_count(8) == 0) {
        frame(kRight);
        ++f;
    }
    ASSERT_EQ(sound_count(8), 1);
    // y 200 is below the room, so any player position lowers it.
    fixed16 top = fx(200);
    for (int i = 0; i < 15; ++i) {
        frame();
        top = fx_min(top, find_kind(PLAYER)->y);
    }
    // The peak must be more than 25 pixels above the spring's y 96.
    EXPECT_LT(top, fx(96 - 25));
}

const std::initializer_list<const char*> kFakeWallRoom = {
    kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
    kEmptyRow, kEmptyRow, kEmptyRow, ".....W..........", "..P.............", kGround};

TEST(Scenario, FakeWallStopsAWalkingPlayerAndBreaksUnderADash) {
    ASSERT_NE(climb_into(kFakeWallRoom), nullptr);
    // Thirty frames of walking right run the player into the wall at x 40.
    frames(30, kRight);
    GameObject* p = find_kind(PLAYER);
    EXPECT_EQ(p->x, fx(33));  // its box ends at the wall
    EXPECT_EQ(count_kind(FAKE_WALL), 1);
    host().log.clear();
    // One frame of dashing right, then eight frames of walking, breaks the wall.
    frame(kRight | kDash);
    frames(8, kRight);
    EXPECT_EQ(count_kind(FAKE_WALL), 0);
    EXPECT_EQ(sound_count(16), 1);
    ASSERT_EQ(count_kind(FRUIT), 1);
    // The fruit appears at x 44, four pixels right of the wall's x 40, and has not been taken.
    EXPECT_EQ(find_kind(FRUIT)->x, fx(44));
    EXPECT_FALSE(fruit_taken[0]);
}

TEST(Scenario, FlyingFruitLeavesAfterTheFirstDashAnywhereInTheRoom) {
    GameObject* p = climb_into({kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "............w...", kEmptyRow,
                                kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                                "..P.............", kGround});
    ASSERT_NE(p, nullptr);
    frames(20);
    ASSERT_EQ(count_kind(FLY_FRUIT), 1);
    EXPECT_FALSE(find_kind(FLY_FRUIT)->flying);
    // A dash anywhere sends the fruit off, and sixty frames later it has left without being taken.
    frame(kDash);
    frames(60);
    EXPECT_EQ(count_kind(FLY_FRUIT), 0);
    EXPECT_FALSE(fruit_taken[0]);
}

TEST(Scenario, BigChestHoldsThePlayerThenItsOrbGivesTheSecondDash) {
    GameObject* p = climb_into({kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                                kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "......C.........",
                                "..P.............", kGround});
    ASSERT_NE(p, nullptr);
    // The player walks right for at most forty frames, until the chest puts it on hold.
    for (int f = 0; f < 40 && !player_on_hold; ++f) frame(kRight);
    ASSERT_TRUE(player_on_hold);
    p = find_kind(PLAYER);
    const fixed16 held_x = p->x, held_y = p->y;
    EXPECT_EQ(p->speed_x, kFxZero);
    // Buttons do nothing while the chest opens.
    frames(30, kRight | kJump | kDash);
    EXPECT_EQ(p->x, held_x);
    EXPECT_EQ(p->y, held_y);
    EXPECT_EQ(dash_capacity, 1);
    // Thirty-one more frames end the hold and release the orb.
    frames(31);
    EXPECT_FALSE(player_on_hold);
    ASSERT_EQ(count_kind(ORB), 1);
    frames(10);  // the orb comes to rest
    for (int f = 0; f < 90 && dash_capacity == 1; ++f) {
        p = find_kind(PLAYER);
        // The player is steered right until x 47, and jump is pressed on every other frame so that
        // each even frame is a fresh press. This goes on until the orb raises the capacity.
        const uint8_t steer = p->x < fx(47) ? kRight : 0;
        frame(static_cast<uint8_t>(steer | (f % 2 == 0 ? kJump : 0)));
    }
    EXPECT_EQ(dash_capacity, 2);
    EXPECT_EQ(find_kind(PLAYER)->dashes_left, 2);
    EXPECT_EQ(count_kind(ORB), 0);
}

}  // namespace
