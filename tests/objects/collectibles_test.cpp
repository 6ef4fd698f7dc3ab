// Fruit in its four guises, the key and chest, and the rising "1000".
#include <gtest/gtest.h>

#include <algorithm>

#include "object_fixture.h"

namespace {

// The 'f' in column 8 places the fruit at x 64.
const char* const kFruitRow = "........f.......";

// Row 8 is the ninth row given, so objects in it stand at y 64 in room (0, 0).
void enter_room_with_row8(const char* row8) {
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, row8});
}

// The "1000" texts printed in the log, as "x y colour".
std::vector<std::string> lifeup_prints() {
    // This keeps only print calls whose text is "1000", which the test asserts in the order they
    // were drawn.
    std::vector<std::string> out;
    for (const LoggedCall& c : host().calls(HOSTCALL_PRINT))
        if (c.text == "1000")
            out.push_back(std::to_string(c.args[0]) + " " + std::to_string(c.args[1]) + " " +
                          std::to_string(c.args[2]));
    return out;
}

// --- fruit -------------------------------------------------------------

TEST(Fruit, TakingItRefillsMarksTheRoomAndShowsAThousand) {
    enter_room_with_row8(kFruitRow);
    GameObject* p = puppet(fx(64), fx(62));
    p->dashes_left = 0;
    // Starting from a cooldown of 5, the fanfare still plays, and the cooldown ends at 20.
    sound_cooldown = 5;  // the fanfare plays whatever the cooldown
    frame();
    EXPECT_EQ(count_kind(FRUIT), 0);
    p = find_kind(PLAYER);  // moved down a slot when the fruit went
    EXPECT_EQ(p->dashes_left, 1);
    EXPECT_TRUE(fruit_taken[0]);
    EXPECT_EQ(sound_count(13), 1);
    EXPECT_EQ(sound_cooldown, 20);
    GameObject* text = find_kind(LIFEUP);
    ASSERT_NE(text, nullptr);
    // The life-up is made 2 pixels left of the fruit, at x 62, and its first print lands at 60, 60
    // in colour 7.
    EXPECT_EQ(text->x, fx(62));
    EXPECT_EQ(lifeup_prints(), (std::vector<std::string>{"60 60 7"}));
}

TEST(Fruit, BobsTwoAndAHalfPixelsOverFortyUpdates) {
    enter_empty_room();
    GameObject* f = create_object(FRUIT, fx(64), fx(64));
    // The samples are 10 updates apart, a quarter of a 40-update cycle, taken as raw 16.16
    // fixed-point values.
    const int32_t expected[] = {0x3D8000, 0x400000, 0x428000, 0x400000};  // 61.5, 64, 66.5, 64
    for (int32_t y : expected) {
        frames(10);
        EXPECT_EQ(f->y.raw, y);
    }
}

TEST(Fruit, GatedKindsAreNotMadeAgainOnceTheRoomsFruitIsTaken) {
    const std::initializer_list<const char*> rows = {kEmptyRow, kEmptyRow, "..f.w.W..k.c.S.."};
    enter_fixture_room(0, 0, rows);
    // The six objects are fruit, flying fruit, fake wall, key, chest and spring, one per letter.
    EXPECT_EQ(live_object_count(), 6);
    fruit_taken[0] = true;
    // Re-entering with the room's fruit marked as taken rebuilds the room, and this time only the
    // spring is made.
    enter_room(0, 0);
    EXPECT_EQ(count_kind(SPRING), 1);
    for (ObjectKind k : {FRUIT, FLY_FRUIT, FAKE_WALL, KEY, CHEST}) EXPECT_EQ(count_kind(k), 0) << k;
}

// The summit and the title have no fruit flag: a fruit placed there by a
// map is still taken, without marking any room.
TEST(Fruit, TakenInTheSummitRoomMarksNoRoom) {
    // Room (6, 3) is room 3 * 8 + 6 = 30, the summit.
    enter_fixture_room(6, 3, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, kFruitRow});
    ASSERT_EQ(count_kind(FRUIT), 1);
    // The dashed_in_room value before the touch is kept so the test can show that taking the fruit
    // leaves it unchanged.
    const bool dashed = dashed_in_room;
    puppet(fx(64), fx(62));
    frame();
    EXPECT_EQ(count_kind(FRUIT), 0);
    EXPECT_EQ(count_kind(LIFEUP), 1);
    for (bool taken : fruit_taken) EXPECT_FALSE(taken);
    EXPECT_EQ(dashed_in_room, dashed);
}

// --- life-up -----------------------------------------------------------

TEST(Lifeup, RisesForItsThirtyUpdatesBlinkingEveryTwoDrawnFrames) {
    enter_empty_room();
    create_object(LIFEUP, fx(64), fx(64));
    frames(29);
    const std::vector<std::string> prints = lifeup_prints();
    // There is one print per update. The colour follows the pattern 7, 8, 8, 7, repeating every
    // four prints.
    ASSERT_EQ(prints.size(), 29u);
    const char* const colours = "78877887788778877887788778877";
    for (size_t i = 0; i < prints.size(); ++i)
        EXPECT_EQ(prints[i].back(), colours[i]) << "draw " << i;
    EXPECT_EQ(prints.front(), "60 60 7");
    // After 28 updates at a quarter pixel each, the print has risen 7 pixels, from 60 to 53.
    EXPECT_EQ(prints.back(), "60 53 7");  // a quarter pixel per update
    // The thirtieth update removes the life-up.
    frame();
    EXPECT_EQ(count_kind(LIFEUP), 0);
}

TEST(Lifeup, ColourOnlyAdvancesInDrawnFrames) {
    enter_empty_room();
    create_object(LIFEUP, fx(64), fx(64));
    frames(3);
    freeze_frames = 4;
    frames(3);
    // Frames frozen by freeze_frames add no prints.
    EXPECT_EQ(lifeup_prints().size(), 3u);
    frames(6);
    std::string colours;
    for (const std::string& p : lifeup_prints()) colours += p.back();
    // The nine colours continue the 7, 8, 8, 7 pattern unbroken, so frozen frames do not advance
    // the colour.
    EXPECT_EQ(colours, "788778877");
}

// --- flying fruit ------------------------------------------------------

TEST(FlyFruit, HoversOnFlappingWingsUntilADash) {
    enter_empty_room();
    GameObject* f = create_object(FLY_FRUIT, fx(64), fx(64));
    std::vector<int> wings;
    for (int i = 0; i < 60; ++i) {
        host().log.clear();
        frame();
        EXPECT_GE(f->y, fx(61));
        // While it hovers, the fruit stays within 61 to 67.
        EXPECT_LE(f->y, fx(67));
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_SPRITE);
        ASSERT_EQ(drawn.size(), 3u);
        const int x = fx_to_int(f->x), y = fx_to_int(f->y);
        // The left wing is drawn at x - 6, y - 2 with the mirror argument set. The fruit, sprite
        // 28, is drawn at its own position, and the right wing uses the same frame at x + 6.
        EXPECT_EQ(drawn[0].describe(), "SPRITE " + std::to_string(drawn[0].args[0]) + " " + std::to_string(x - 6) +
                                           " " + std::to_string(y - 2) + " 1 1 1 0");
        EXPECT_EQ(drawn[1].describe(), "SPRITE 28 " + std::to_string(x) + " " + std::to_string(y) + " 1 1 0 0");
        EXPECT_EQ(drawn[2].args[0], drawn[0].args[0]);
        EXPECT_EQ(drawn[2].args[1], x + 6);
        wings.push_back(drawn[0].args[0]);
    }
    for (int w : {45, 46, 47}) EXPECT_NE(std::find(wings.begin(), wings.end(), w), wings.end()) << w;
    // Without a dash the fruit never takes off, even after 60 updates.
    EXPECT_FALSE(f->flying);
}

TEST(FlyFruit, FliesOffAfterADashFlapsOnItsEighthUpdateAndIsLostAboveTheRoom) {
    enter_room_with_row8("........w.......");
    dashed_in_room = true;
    // Starting from a cooldown of 100, the flap sound 14 still plays, and the cooldown then reads
    // 20.
    sound_cooldown = 100;
    int flap_frame = 0;
    fixed16 last_y = kFxZero;
    // The loop ends once the fruit is gone. last_y holds its y from the start of the last frame it
    // was alive.
    for (int f = 1; f <= 80 && count_kind(FLY_FRUIT) > 0; ++f) {
        last_y = find_kind(FLY_FRUIT)->y;
        host().log.clear();
        frame();
        if (sound_count(14) > 0) {
            EXPECT_EQ(flap_frame, 0);
            flap_frame = f;
            EXPECT_EQ(sound_cooldown, 20);
        }
        if (GameObject* fruit = find_kind(FLY_FRUIT)) {
            EXPECT_TRUE(fruit->flying);
            EXPECT_EQ(times_drawn(45), 2);  // wings spread in flight
        }
    }
    // f counts frame() calls from 1, so the flap sound comes in the ninth call.
    EXPECT_EQ(flap_frame, 9);
    EXPECT_EQ(count_kind(FLY_FRUIT), 0);
    EXPECT_LT(last_y, fx(0));
    EXPECT_FALSE(fruit_taken[0]);
    EXPECT_EQ(count_kind(LIFEUP), 0);
    // A fruit that flew away is not marked as taken, so re-entering the room makes it again.
    enter_room(0, 0);
    EXPECT_EQ(count_kind(FLY_FRUIT), 1);
}

TEST(FlyFruit, CanBeCaughtWhileHovering) {
    enter_room_with_row8("........w.......");
    GameObject* p = puppet(fx(64), fx(62));
    p->dashes_left = 0;
    frame();
    EXPECT_EQ(count_kind(FLY_FRUIT), 0);
    EXPECT_TRUE(fruit_taken[0]);
    EXPECT_EQ(find_kind(PLAYER)->dashes_left, 1);
    EXPECT_EQ(count_kind(LIFEUP), 1);
}

// --- fake walls --------------------------------------------------------

struct BounceCase {
    const char* name;
    // Speeds are raw 16.16 fixed-point values, read before and after the bounce.
    int32_t speed_x_in, speed_x_out;
};

class FakeWallBreak : public ::testing::TestWithParam<BounceCase> {};

TEST_P(FakeWallBreak, ADashingPlayerBreaksItAndBouncesBack) {
    const BounceCase& c = GetParam();
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, "........W......."});
    // Touching the wall's left side, not inside it.
    GameObject* p = puppet(fx(57), fx(64));
    p->dash_impact = 5;
    p->dash_frames = 2;
    p->speed_x = fx_raw(c.speed_x_in);
    frame();
    EXPECT_EQ(count_kind(FAKE_WALL), 0);
    p = find_kind(PLAYER);  // moved down a slot when the wall went
    // The horizontal speed comes back as 0x18000 against the sign it had, and 0 stays 0. In every
    // case the vertical speed becomes -0x18000.
    EXPECT_EQ(p->speed_x.raw, c.speed_x_out);
    EXPECT_EQ(p->speed_y, fx_raw(-0x18000));
    EXPECT_EQ(p->dash_frames, -1);
    EXPECT_EQ(sound_count(16), 1);
    EXPECT_EQ(sound_cooldown, 20);
    EXPECT_EQ(count_kind(SMOKE), 4);
    GameObject* fruit = find_kind(FRUIT);
    ASSERT_NE(fruit, nullptr);
    // The fruit left behind appears at x 68, 4 pixels right of the wall, and its home is set to
    // the same x.
    EXPECT_EQ(fruit->x, fx(68));
    EXPECT_EQ(fruit->home, fx(68));
}

INSTANTIATE_TEST_SUITE_P(Directions, FakeWallBreak,
                         ::testing::Values(BounceCase{"dashing_right", 0x20000, -0x18000},
                                           BounceCase{"dashing_left_diagonally", -231700, 0x18000},
                                           BounceCase{"dashing_straight_down", 0, 0}),
                         CaseName());

TEST(FakeWall, IsAPlainBlockToAPlayerWhoIsNotDashing) {
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, "........W......."});
    GameObject* p = puppet(fx(57), fx(64));
    p->dash_impact = 0;
    frames(10);
    GameObject* wall = find_kind(FAKE_WALL);
    ASSERT_NE(wall, nullptr);
    // The box is 16 by 16 from the wall's corner, covering the whole 2-by-2-cell block.
    EXPECT_EQ(wall->hitbox_x, 0);
    EXPECT_EQ(wall->hitbox_w, 16);
    EXPECT_EQ(wall->hitbox_h, 16);
    // The wall blocks the player one pixel to the right but not where it stands, so the player is
    // touching the wall, not inside it.
    EXPECT_TRUE(blocked_at(*p, kFxOne, kFxZero));
    EXPECT_FALSE(blocked_at(*p, kFxZero, kFxZero));
    EXPECT_EQ(sound_count(16), 0);
    EXPECT_EQ(sprites_drawn(64), (std::vector<std::string>(10, "64 64 64 0")));
    // Every frame, the wall draws sprite 64 at its corner and sprite 81 8 pixels down and right.
    EXPECT_EQ(sprites_drawn(81), (std::vector<std::string>(10, "81 72 72 0")));
}

// --- key and chest -----------------------------------------------------

TEST(Key, SpinsTurningOverOncePerSecond) {
    enter_empty_room();
    GameObject* key = create_object(KEY, fx(64), fx(64));
    // The first 30 updates are a warm-up before counting.
    frames(30);
    int turns = 0;
    uint8_t flip = key->flip_x;
    std::vector<int> shown;
    for (int i = 0; i < 60; ++i) {
        host().log.clear();
        frame();
        turns += key->flip_x != flip;
        flip = key->flip_x;
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_SPRITE);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].args[5], key->flip_x);
        shown.push_back(drawn[0].args[0]);
    }
    // Over 60 updates the mirror flag changes twice, and the drawn sprite's sixth argument always
    // matches it.
    EXPECT_EQ(turns, 2);
    for (int s : {8, 9, 10}) EXPECT_NE(std::find(shown.begin(), shown.end(), s), shown.end()) << s;
}

TEST(KeyAndChest, TheKeyOpensTheChestAfterTwentyShakes) {
    // The key stands at x 32 and the chest at x 76, and the puppet at 32, 62 touches the key.
    enter_room_with_row8("....k.....c.....");
    puppet(fx(32), fx(62));
    sound_cooldown = 50;
    frame();
    EXPECT_EQ(count_kind(KEY), 0);
    EXPECT_TRUE(key_collected);
    EXPECT_EQ(sound_count(23), 1);
    // The key's sound plays even with the cooldown at 50, and afterwards the cooldown reads 10.
    EXPECT_EQ(sound_cooldown, 10);
    bool moved = false;
    // For frames 2 to 19 the chest shakes between x 75 and x 78, and on frame 20 it opens.
    for (int f = 2; f <= 19; ++f) {
        frame();
        GameObject* chest = find_kind(CHEST);
        ASSERT_NE(chest, nullptr) << "frame " << f;
        EXPECT_GE(chest->x, fx(75));
        EXPECT_LT(chest->x, fx(78));
        moved = moved || chest->x != fx(76);
    }
    EXPECT_TRUE(moved);
    host().log.clear();
    frame();
    EXPECT_EQ(count_kind(CHEST), 0);
    EXPECT_EQ(sound_count(16), 1);
    GameObject* fruit = find_kind(FRUIT);
    ASSERT_NE(fruit, nullptr);
    EXPECT_GE(fruit->x, fx(75));
    EXPECT_LT(fruit->x, fx(78));
    // The fruit appears where the shaking chest stands, but its home is x 60.
    EXPECT_EQ(fruit->home, fx(60));
}

TEST(Chest, StaysShutWithoutTheKey) {
    enter_room_with_row8("..........c.....");
    frames(40);
    GameObject* chest = find_kind(CHEST);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->x, fx(76));
    // Left alone for 40 updates, the chest stays at x 76 and is drawn as sprite 20 at 76, 64.
    EXPECT_EQ(sprites_drawn(20).back(), "20 76 64 0");
}

}  // namespace
