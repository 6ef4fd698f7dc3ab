// Springs, balloons, smoke, falling floors and platforms, driven through
// whole frames with a held puppet player placed by hand.
#include <gtest/gtest.h>

#include "object_fixture.h"
#include "random.h"

namespace {

// --- smoke -------------------------------------------------------------

TEST(Smoke, SetUpDrawsFiveNumbersAndDriftsRightAndUp) {
    enter_empty_room();
    // Both generator words are saved just before the puff is made, so the number of draws its
    // set-up makes can be counted afterwards.
    const uint32_t a = rng_a, b = rng_b;
    GameObject* s = create_object(SMOKE, fx(40), fx(40));
    ASSERT_NE(s, nullptr);
    const uint32_t after_a = rng_a, after_b = rng_b;
    // This rewinds the generator to the saved words and steps it five times by hand. Both words
    // then match the post-creation values, which shows set-up drew five numbers and not four or
    // six.
    rng_a = a;
    rng_b = b;
    for (int i = 0; i < 5; ++i) rng_next();
    EXPECT_EQ(rng_a, after_a);
    EXPECT_EQ(rng_b, after_b);

    // Sprite 29 is the first of the three frames, 29, 30 and 31, that the next test counts.
    EXPECT_EQ(s->sprite, fx(29));
    // In 16.16 fixed point, -6553 raw is about -0.1 pixel per update; the negative sign is the
    // upward drift.
    EXPECT_EQ(s->speed_y.raw, -6553);
    // The horizontal speed lands in [0x4CCC, 0x7FFF) raw, roughly 0.3 up to 0.5 pixel per update,
    // and is always to the right.
    EXPECT_GE(s->speed_x.raw, 0x4CCC);
    EXPECT_LT(s->speed_x.raw, 0x4CCC + 0x3333);
    // The position is jittered by less than one pixel either way from the requested (40, 40).
    EXPECT_GE(s->x, fx(39));
    EXPECT_LT(s->x, fx(41));
    EXPECT_GE(s->y, fx(39));
    EXPECT_LT(s->y, fx(41));
    EXPECT_EQ(s->stops_at_solids, 0);
}

TEST(Smoke, ShowsEachFrameFiveTimesAndIsGoneOnItsSixteenthUpdate) {
    enter_empty_room();
    create_object(SMOKE, fx(40), fx(40));
    // Fifteen updates cover three sprites shown five times each, and the puff is still live after
    // them.
    frames(15);
    EXPECT_EQ(count_kind(SMOKE), 1);
    EXPECT_EQ(times_drawn(29), 5);
    EXPECT_EQ(times_drawn(30), 5);
    EXPECT_EQ(times_drawn(31), 5);
    // The sixteenth update removes the puff, so no smoke object remains.
    frame();
    EXPECT_EQ(count_kind(SMOKE), 0);
}

// A puff drifts through walls.
TEST(Smoke, PassesThroughSolidTiles) {
    // Row 5 spans y 40 to 47, and its tiles at columns 4 to 9 cover x 32 to 79, so the puff starts
    // four pixels short of the wall at its own height.
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "....######......"});
    GameObject* s = create_object(SMOKE, fx(28), fx(40));
    const fixed16 x0 = s->x;
    frames(12);
    // Twelve updates at no less than 0x4CCC raw each add at least 235,920 raw, about 3.6 pixels. A
    // puff that keeps its speed among the tiles therefore clears this bound.
    EXPECT_GT(s->x, x0 + fx(3));
}

// --- springs -----------------------------------------------------------

struct LaunchCase {
    // CaseName uses this as the generated test name.
    const char* name;
    // This is the vertical speed given to the puppet before the frame, in raw 16.16 units.
    int32_t speed_y_raw;
    // This says whether the spring is expected to fire for that speed.
    bool launched;
};

class SpringLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(SpringLaunch, LaunchesOnlyAPlayerThatIsNotMovingUp) {
    const LaunchCase& c = GetParam();
    enter_empty_room();
    // The puppet moves first in the frame, then the spring sees it.
    GameObject* p = puppet(fx(64), fx(90));
    // The launch is expected to cut this horizontal speed to a fifth.
    p->speed_x = fx_raw(-0x18000);  // -1.5
    p->speed_y = fx_raw(c.speed_y_raw);
    // With zero dashes, a refill to dash_capacity on launch can be seen.
    p->dashes_left = 0;
    // The spring sits at y 96, six pixels below the puppet.
    create_object(SPRING, fx(64), fx(96));
    frame();
    if (c.launched) {
        EXPECT_EQ(p->y, fx(92));  // 4 pixels above the spring's top
        EXPECT_EQ(p->speed_y, fx(-3));
        // -0x18000 is -98304 raw; divided by five that is -19660.8, which is kept as -19660.
        EXPECT_EQ(p->speed_x.raw, -19660);  // a fifth, truncated toward zero
        EXPECT_EQ(p->dashes_left, dash_capacity);
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(count_kind(SMOKE), 1);
        // Sprite 19 is the compressed spring, drawn in the launch frame.
        EXPECT_EQ(times_drawn(19), 1);
    } else {
        // A rising puppet keeps its raw speed unchanged and gets no dash refill, sound or
        // compressed sprite.
        EXPECT_EQ(p->speed_y.raw, c.speed_y_raw);
        EXPECT_EQ(p->dashes_left, 0);
        EXPECT_EQ(sound_count(8), 0);
        EXPECT_EQ(times_drawn(18), 1);
    }
}

// The cases mark the boundary. 0.5 down and 0 both launch, while -0.5 up does not, so only a
// negative vertical speed is refused.
INSTANTIATE_TEST_SUITE_P(Moving, SpringLaunch,
                         ::testing::Values(LaunchCase{"falling", 0x8000, true}, LaunchCase{"standing", 0, true},
                                           LaunchCase{"rising", -0x8000, false}),
                         CaseName());

TEST(Spring, StaysCompressedForTenUpdates) {
    enter_empty_room();
    GameObject* p = puppet(fx(64), fx(90));
    create_object(SPRING, fx(64), fx(96));
    frame();
    // The ASSERT stops the test if the launch failed, because the sprite counts below start from
    // the launch frame.
    ASSERT_EQ(p->speed_y, fx(-3));
    frames(9);
    // The log is not cleared after entry, so this counts the launch draw plus nine more: ten
    // compressed draws and no ready ones.
    EXPECT_EQ(times_drawn(19), 10);
    EXPECT_EQ(times_drawn(18), 0);
    // The eleventh update shows the ready sprite 18 again.
    frame();
    EXPECT_EQ(times_drawn(18), 1);
}

// Which frames draw the spring at all (ready or compressed), 1-based.
std::vector<int> frames_with_spring_drawn(int n, GameObject* p, int relaunch_at) {
    std::vector<int> out;
    for (int f = 1; f <= n; ++f) {
        // At the chosen loop frame the puppet is put back six pixels above the spring with zero
        // vertical speed, so it lands and launches again.
        if (f == relaunch_at) {
            p->x = fx(64);
            p->y = fx(82);
            p->speed_y = kFxZero;
        }
        // Clearing the log each frame makes times_drawn count only that frame's draws.
        host().log.clear();
        frame();
        // Either sprite counts, so a frame is missing only while the spring is hidden.
        if (times_drawn(18) + times_drawn(19) > 0) out.push_back(f);
    }
    return out;
}

// This builds an inclusive list from from to to; it is empty when from exceeds to.
std::vector<int> span(int from, int to) {
    std::vector<int> out;
    for (int f = from; f <= to; ++f) out.push_back(f);
    return out;
}

TEST(Spring, BreaksTheFallingFloorUnderItAndHidesFifteenUpdatesLaterForSixty) {
    // Row 11 puts the spring at (64, 88) and row 12 puts the falling floor at (64, 96) right below
    // it. The puppet at y 82 starts six pixels above the spring, as in the launch tests.
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "........S.......",
                              "........F......."});
    GameObject* p = puppet(fx(64), fx(82));
    // The first update launches the puppet and breaks the floor under the spring.
    frame();
    GameObject* floor = find_kind(FALL_FLOOR);
    EXPECT_EQ(floor->state, 1);
    const std::vector<int> sounds = host().sounds();
    // The floor's sound 15 is logged before the spring's sound 8 within the same update.
    EXPECT_EQ(sounds, (std::vector<int>{15, 8}));
    // A second launch while the floor still crumbles arms no new hiding.
    std::vector<int> drawn = frames_with_spring_drawn(80, p, 12);
    std::vector<int> expected = span(1, 13);  // frame 1 of this loop is frame 2
    // Loop frames 14 to 73 are the sixty hidden ones. The spring shows again from loop frame 74,
    // the seventy-fifth update after the launch.
    expected.push_back(74);
    expected.push_back(75);
    expected.push_back(76);
    expected.push_back(77);
    expected.push_back(78);
    expected.push_back(79);
    expected.push_back(80);
    EXPECT_EQ(drawn, expected);
    // Back in view, it shows the ready sprite with its delay at zero.
    EXPECT_EQ(find_kind(SPRING)->sprite, fx(18));
    EXPECT_EQ(find_kind(SPRING)->delay, 0);
}

// --- balloons ----------------------------------------------------------

TEST(Balloon, BobsAroundItsHomeOutOfStepWithTheOthers) {
    enter_empty_room();
    GameObject* first = create_object(BALLOON, fx(32), fx(64));
    GameObject* second = create_object(BALLOON, fx(80), fx(64));
    // The phase is read before any update so that the first position can be recomputed below.
    const fixed16 phase = first->bob_phase;
    // The two balloons are created with different phases, which keeps them out of step.
    EXPECT_NE(first->bob_phase, second->bob_phase);
    // The hitbox is 10 wide and starts one pixel left of x.
    EXPECT_EQ(first->hitbox_w, 10);
    EXPECT_EQ(first->hitbox_x, -1);
    frame();
    // The first position already uses the advanced phase.
    EXPECT_EQ(first->y, fx(64) + fx_sin(phase + fx_raw(655)) * 2);
    bool moved = false, apart = false;
    for (int i = 0; i < 200; ++i) {
        host().log.clear();
        frame();
        // Each update adds raw 655 to the phase and sets y to home plus twice the sine, so y stays
        // between 62 and 66.
        EXPECT_GE(first->y, fx(62));
        EXPECT_LE(first->y, fx(66));
        // These flags only need to turn true once across the 200 updates.
        moved = moved || first->y != fx(64);
        apart = apart || first->y != second->y;
        // The string hangs under the balloon and is drawn first.
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_SPRITE);
        ASSERT_GE(drawn.size(), 2u);
        // args[0] is the sprite number and args[2] its y, as in sprites_drawn. The string is one
        // of sprites 13 to 15, drawn six pixels below the body.
        EXPECT_GE(drawn[0].args[0], 13);
        EXPECT_LE(drawn[0].args[0], 15);
        EXPECT_EQ(drawn[0].args[2], fx_to_int(first->y + fx(6)));
        // The body is sprite 22, drawn at the balloon's own y.
        EXPECT_EQ(drawn[1].args[0], 22);
        EXPECT_EQ(drawn[1].args[2], fx_to_int(first->y));
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(apart);
}

TEST(Balloon, PopsForAPlayerShortOfDashesAndReturnsOnTheSixtyFirstUpdate) {
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    // The puppet's box overlaps the balloon at (64, 64).
    GameObject* p = puppet(fx(64), fx(62));
    // With no dashes left, the balloon pops and grants one.
    p->dashes_left = 0;
    frame();
    EXPECT_EQ(p->dashes_left, 1);
    EXPECT_EQ(sound_count(6), 1);
    // A zero sprite hides the balloon, so sprite 22 is not drawn in the popping update.
    EXPECT_EQ(b->sprite, kFxZero);
    EXPECT_EQ(count_kind(SMOKE), 1);
    EXPECT_EQ(times_drawn(22), 0);
    // Moving the puppet away keeps it from popping the balloon again when it returns.
    p->x = fx(0);
    const fixed16 popped_y = b->y;
    // Updates 2 to 61 are the sixty in which the balloon stays hidden.
    for (int f = 2; f <= 61; ++f) {
        host().log.clear();
        frame();
        ASSERT_EQ(times_drawn(22), 0) << "frame " << f;
    }
    // The balloon does not bob while popped.
    EXPECT_EQ(b->y, popped_y);
    host().log.clear();
    // The sixty-first update after the pop draws it again and plays sound 7.
    frame();
    EXPECT_EQ(times_drawn(22), 1);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(count_kind(SMOKE), 1);  // the pop's puff is long gone
}

// The puppet keeps the dashes create_object gave it. With them full, the balloon neither pops,
// plays a sound nor makes smoke.
TEST(Balloon, IgnoresAPlayerWhoseDashesAreFull) {
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    puppet(fx(64), fx(62));
    frames(5);
    EXPECT_EQ(b->sprite, fx(22));
    EXPECT_TRUE(host().sounds().empty());
    EXPECT_EQ(count_kind(SMOKE), 0);
}

TEST(Balloon, PopsSilentlyWhileTheSoundCooldownRuns) {
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(62));
    p->dashes_left = 0;
    // A non-zero cooldown suppresses only the pop sound; the hiding and the dash refill still
    // happen.
    sound_cooldown = 5;
    frame();
    EXPECT_EQ(b->sprite, kFxZero);
    EXPECT_EQ(p->dashes_left, 1);
    EXPECT_TRUE(host().sounds().empty());
}

// --- falling floors ----------------------------------------------------

struct ContactCase {
    const char* name;
    int x, y;  // puppet position; the floor is at (64, 64)
    bool breaks;
};

class FloorContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(FloorContact, BreaksOnceFromAboveOrTheSidesButNotFromBelow) {
    const ContactCase& c = GetParam();
    enter_empty_room();
    GameObject* floor = create_object(FALL_FLOOR, fx(64), fx(64));
    puppet(fx(c.x), fx(c.y));
    // Forty updates let a touched floor crumble and vanish, and they end before it could return.
    frames(40);
    // A single sound 15 means one break, even though the puppet stays in contact.
    EXPECT_EQ(sound_count(15), c.breaks ? 1 : 0);
    // State 2 is the vanished floor, and an untouched floor stays at 0.
    EXPECT_EQ(floor->state, c.breaks ? 2 : 0);
}

// The fixture's player box has offset 1, 3 and size 6 x 5. At y 56 the box ends at y 64, the
// floor's top, and y 55 leaves a one-pixel gap. At x 57 it ends at x 64, at x 71 it starts at x
// 72, and at y 69 it starts below, at y 72.
INSTANTIATE_TEST_SUITE_P(Sides, FloorContact,
                         ::testing::Values(ContactCase{"on_top", 64, 56, true}, ContactCase{"left", 57, 64, true},
                                           ContactCase{"right", 71, 64, true},
                                           ContactCase{"below", 64, 69, false},
                                           ContactCase{"one_pixel_above", 64, 55, false}),
                         CaseName());

TEST(FallFloor, CrumblesThroughThreeStagesThenVanishes) {
    enter_empty_room();
    GameObject* floor = create_object(FALL_FLOOR, fx(64), fx(64));
    puppet(fx(64), fx(56));
    std::vector<int> shown;
    // Each of the 17 updates records which crumble sprite, 23 to 25, was drawn, or 0 when none
    // was.
    for (int f = 0; f < 17; ++f) {
        host().log.clear();
        frame();
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_SPRITE);
        int s = 0;
        for (const LoggedCall& c : drawn)
            if (c.args[0] >= 23 && c.args[0] <= 25) s = c.args[0];
        shown.push_back(s);
    }
    // Each stage lasts five updates, and nothing is drawn once the floor is gone.
    EXPECT_EQ(shown, (std::vector<int>{23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 0, 0}));
    // A vanished floor can no longer be touched.
    EXPECT_EQ(floor->touchable, 0);
}

TEST(FallFloor, ReturnsOnlyOnceItsPlaceIsFree) {
    enter_empty_room();
    GameObject* floor = create_object(FALL_FLOOR, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(56));
    // Twenty updates run past the fifteen of crumbling, so the floor is gone.
    frames(20);
    ASSERT_EQ(floor->state, 2);
    p->y = fx(62);  // standing in the gap
    frames(80);  // well past the sixty updates
    EXPECT_EQ(floor->state, 2);
    // A negative delay shows that the return countdown ran past zero while the place was blocked.
    EXPECT_LT(floor->delay, 0);
    EXPECT_EQ(sound_count(7), 0);
    // Once the gap is clear, the very next update brings the floor back with sound 7, a puff and
    // the first crumble sprite, 23.
    p->x = fx(0);
    host().log.clear();
    frame();
    EXPECT_EQ(floor->state, 0);
    EXPECT_EQ(floor->touchable, 1);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(count_kind(SMOKE), 1);
    EXPECT_EQ(times_drawn(23), 1);
}

TEST(FallFloor, ReturnsAfterSixtyUpdatesWhenNobodyIsThere) {
    enter_empty_room();
    GameObject* floor = create_object(FALL_FLOOR, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(56));
    // The first update starts the break, and the puppet then leaves so that it never blocks the
    // return.
    frame();
    p->x = fx(0);
    frames(74);  // 14 more of crumbling, 60 gone
    EXPECT_EQ(floor->state, 2);
    // The seventy-sixth update after the touch restores the floor.
    frame();
    EXPECT_EQ(floor->state, 0);
}

TEST(FallFloor, BlocksOnlyWhileItIsThere) {
    enter_empty_room();
    GameObject* floor = create_object(FALL_FLOOR, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(56));
    // blocked_at with offset (0, 1) tests one pixel below the puppet, where the floor is.
    EXPECT_TRUE(blocked_at(*p, kFxZero, kFxOne));
    // Sixteen updates are fifteen of crumbling plus one, after which the floor is gone.
    frames(16);
    ASSERT_EQ(floor->state, 2);
    EXPECT_FALSE(blocked_at(*p, kFxZero, kFxOne));
}

// --- platforms ---------------------------------------------------------

const char* const kPlatformRow = "..+.............";

TEST(Platform, MapTileMakesACentredPlatformMovingRight) {
    // The '+' at column 2 of row 5 is the tile at (16, 40).
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kPlatformRow});
    GameObject* platform = find_kind(PLATFORM);
    ASSERT_NE(platform, nullptr);
    // x 12 centres the 16-wide box on that 8-wide tile, since both are centred at x 20.
    EXPECT_EQ(platform->x, fx(12));
    EXPECT_EQ(platform->y, fx(40));
    EXPECT_EQ(platform->hitbox_w, 16);
    frames(40);
    // This means the platform moved right at over half a pixel per update on average.
    EXPECT_GT(platform->x, fx(12 + 20));
    EXPECT_EQ(platform->x.raw & 0xFFFF, 0);  // whole pixels only
    // Drawn one pixel above its box, in two halves.
    host().log.clear();
    frame();
    const int x = fx_to_int(platform->x);
    // Sprites 11 and 12 are the two halves, eight pixels apart, drawn at y 39 with no flip.
    EXPECT_EQ(sprites_drawn(11), (std::vector<std::string>{"11 " + std::to_string(x) + " 39 0"}));
    EXPECT_EQ(sprites_drawn(12), (std::vector<std::string>{"12 " + std::to_string(x + 8) + " 39 0"}));
}

// The parameter sets the rider's stops_at_solids, so carrying is checked both with and without
// tile collision.
class PlatformCarry : public ::testing::TestWithParam<bool> {};

TEST_P(PlatformCarry, CarriesAStandingPlayerByItsOwnTravel) {
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kPlatformRow});
    GameObject* platform = find_kind(PLATFORM);
    // At (14, 32) the puppet's box ends at y 40, the platform's top, and its x is two pixels right
    // of the platform's.
    GameObject* p = puppet(fx(14), fx(32));
    p->stops_at_solids = GetParam();
    for (int i = 0; i < 60; ++i) {
        frame();
        // The gap must stay exactly two pixels after every update, so the rider moves by the same
        // whole pixels as the platform.
        ASSERT_EQ(p->x - platform->x, fx(2)) << "frame " << i;
    }
    EXPECT_GT(platform->x, fx(40));
}

INSTANTIATE_TEST_SUITE_P(Riders, PlatformCarry, ::testing::Bool());

TEST(Platform, LeavesARiderAtAWallWithItsSpeedCleared) {
    // Row 4's tile at column 6 covers x 48 to 55 and y 32 to 39, the height the rider's box
    // occupies.
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "......#.........", kPlatformRow});
    GameObject* platform = find_kind(PLATFORM);
    GameObject* p = puppet(fx(14), fx(32));
    p->stops_at_solids = 1;
    // A leftover sub-pixel remainder is planted so that its clearing at the wall can be seen.
    p->remainder_x = fx_raw(0x1000);
    frames(80);
    EXPECT_EQ(p->x, fx(41));  // its box ends at the wall's left edge
    // The wall stop zeroes both the speed and the remainder.
    EXPECT_EQ(p->speed_x, kFxZero);
    EXPECT_EQ(p->remainder_x, kFxZero);
    // The platform keeps going past the wall and leaves the rider behind.
    EXPECT_GT(platform->x, fx(56));
}

TEST(Platform, WrapsAroundTheRoomPastItsEdges) {
    // A '=' at column 0 gives a platform moving left, and a '+' at column 15 gives one moving
    // right, as the two asserts check.
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "=..............+"});
    GameObject* left = find_kind(PLATFORM, 0);
    GameObject* right = find_kind(PLATFORM, 1);
    ASSERT_EQ(left->direction, fx(-1));
    ASSERT_EQ(right->direction, fx(1));
    std::vector<int> left_xs, right_xs;
    for (int i = 0; i < 40; ++i) {
        frame();
        left_xs.push_back(fx_to_int(left->x));
        right_xs.push_back(fx_to_int(right->x));
    }
    // -16 and 128 themselves stay; one pixel further puts it on the far side.
    auto follows = [](const std::vector<int>& xs, int from, int to) {
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            if (xs[i] == from && xs[i + 1] == to) return true;
        return false;
    };
    EXPECT_TRUE(follows(left_xs, -16, 128));
    EXPECT_TRUE(follows(right_xs, 128, -16));
    // Neither platform ever goes beyond the edge it wraps from.
    for (int x : left_xs) EXPECT_GE(x, -16);
    for (int x : right_xs) EXPECT_LE(x, 128);
}

// --- a full pool -------------------------------------------------------

TEST(Movers, KeepWorkingWithoutSmokeWhenThePoolIsFull) {
    // The rows place the spring at (64, 88), the balloon at (88, 88) and the falling floor at (64,
    // 96).
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "........S..B....",
                              "........F......."});
    GameObject* p = puppet(fx(64), fx(82));
    p->dashes_left = 0;
    // Every slot is now taken, so any object created during the frame fails.
    fill_pool();
    // Capturing stdout lets the test check the message printed when creation fails.
    testing::internal::CaptureStdout();
    frame();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("exhausted object memory..\n"), std::string::npos);
    // The launch and the floor break still happen, even though their smoke could not be made.
    EXPECT_EQ(p->speed_y, fx(-3));
    EXPECT_EQ(find_kind(FALL_FLOOR)->state, 1);
    EXPECT_EQ(count_kind(SMOKE), 0);
    // The balloon still pops for a player flying past it.
    p->x = fx(88);
    p->y = fx(86);
    p->speed_y = kFxZero;
    p->dashes_left = 0;
    testing::internal::CaptureStdout();
    frame();
    // The output is dropped; only the pop's effects are checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(find_kind(BALLOON)->sprite, kFxZero);
    EXPECT_EQ(p->dashes_left, 1);
}

}  // namespace
