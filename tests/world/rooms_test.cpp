// Building rooms from the map, moving on, and the order of a frame step.
#include <gtest/gtest.h>

#include "objects.h"
#include "random.h"
#include "world_fixture.h"

namespace {

// Tests compare .raw values, so only equal conversions matter, not the fixed-point encoding
// itself.
fixed16 px(int n) { return fx_from_int(n); }

// The arguments of every logged music call are joined in log order into one flat list, so two
// calls compare as six ints, as in the title test's {-1, 0, 0, 0, 0, 7}.
std::vector<int> music_calls() {
    std::vector<int> out;
    for (const LoggedCall& c : TestHost::get().calls(HOSTCALL_MUSIC))
        out.insert(out.end(), c.args.begin(), c.args.end());
    return out;
}

// Sixteen rows of sixteen tiles, with the character's column and row giving the tile. The tests
// below show objects placed at tile times 8 pixels: the spring's row 3 gives y 24.
const std::initializer_list<const char*> kMixedRoom = {
    ".f..B.....k.....",  // fruit (1, 0), balloon (4, 0), key (10, 0)
    "................",
    "...........c....",  // chest (11, 2)
    ".S..............",  // spring (1, 3)
    "................",
    "..+.=...........",  // platforms (2, 5) right and (4, 5) left
    "................",
    ".W..............",  // fake wall (1, 7)
    "................",
    ".........P......",  // spawn (9, 9)
    "................",
    "................",
    "................",
    "................",
    "##############w#",  // fly fruit (14, 14)
    "################"};

TEST(EnterRoom, CreatesObjectsColumnByColumnWithTheBannerLast) {
    enter_test_room(0, 0, kMixedRoom);
    // Tiles are scanned column by column, top to bottom within a column: column 1 gives fruit,
    // spring and fake wall, then columns 2, 4, 9, 10, 11 and 14. The banner is added after the
    // scan, in slot 10.
    EXPECT_EQ(live_kinds(), (std::vector<int>{FRUIT, SPRING, FAKE_WALL, PLATFORM, BALLOON, PLATFORM, PLAYER_SPAWN,
                                              KEY, CHEST, FLY_FRUIT, ROOM_TITLE}));
    EXPECT_EQ(object_pool[0].x.raw, px(8).raw);
    EXPECT_EQ(object_pool[0].y.raw, px(0).raw);
    EXPECT_EQ(object_pool[1].y.raw, px(24).raw);
    EXPECT_EQ(object_pool[2].y.raw, px(56).raw);

    // The '+' at tile (2, 5): x is 2 * 8 - 4 = 12 and y is 5 * 8 = 40. It is 16 wide, ignores
    // solids and moves with direction +1. The '=' in slot 5 gets -1.
    const GameObject& right = object_pool[3];
    EXPECT_EQ(right.x.raw, px(12).raw);
    EXPECT_EQ(right.y.raw, px(40).raw);
    EXPECT_EQ(right.hitbox_w, 16);
    EXPECT_EQ(right.stops_at_solids, 0);
    EXPECT_EQ(right.direction.raw, kFxOne.raw);
    EXPECT_EQ(object_pool[5].direction.raw, -kFxOne.raw);

    EXPECT_EQ(object_pool[10].x.raw, 0);
    EXPECT_EQ(object_pool[10].y.raw, 0);
}

TEST(EnterRoom, TakenFruitLeavesGatedKindsOutAndKeepsTheOrder) {
    enter_test_room(0, 0, kMixedRoom);
    // Flag 0 is the one that counts for room (0, 0). Re-entering then leaves out fruit, fake wall,
    // key, chest and fly fruit, while the rest keep their relative order.
    fruit_taken[0] = true;
    enter_room(0, 0);
    EXPECT_EQ(live_kinds(), (std::vector<int>{SPRING, PLATFORM, BALLOON, PLATFORM, PLAYER_SPAWN, ROOM_TITLE}));
    // Another room's flag does not matter.
    fruit_taken[0] = false;
    fruit_taken[1] = true;
    enter_room(0, 0);
    // With only flag 1 set, all 11 objects come back.
    EXPECT_EQ(live_objects(), 11);
}

TEST(EnterRoom, ClearsOnlyActiveBytesAndTheRoomFlags) {
    enter_test_room(0, 0, kMixedRoom);
    dashed_in_room = true;
    key_collected = true;
    freeze_frames = 3;
    shake_frames = 4;
    // Slot 4 held the balloon; its position is read so the test can show it survives.
    const fixed16 old_x = object_pool[4].x;
    TestHost::get().log.clear();

    enter_room(7, 3);  // the title: nothing to build

    EXPECT_EQ(live_objects(), 0);
    // The slot's data is still there after the title is entered, so entering a room only
    // deactivates slots; it does not wipe them.
    EXPECT_EQ(object_pool[4].x.raw, old_x.raw);
    EXPECT_EQ(object_pool[4].kind, BALLOON);
    EXPECT_FALSE(dashed_in_room);
    EXPECT_FALSE(key_collected);
    // Freeze and shake carry over a room change; only the dash and key flags reset, and the title
    // plays no music.
    EXPECT_EQ(freeze_frames, 3);
    EXPECT_EQ(shake_frames, 4);
    EXPECT_EQ(music_calls(), std::vector<int>{});
}

TEST(AdvanceRoom, MovesRightThenUpARowWithMusicCuesByTheRoomLeft) {
    struct Case {
        int col, row;
        int next_col, next_row;
        std::vector<int> music;
    };
    // The column goes up by one, and from column 7 it wraps to column 0 of the next row. Only the
    // listed rooms cue music on leaving: (2, 1), (4, 2) and (5, 3) give {30, 500, 7}; (3, 1) gives
    // {20, 500, 7}.
    const Case cases[] = {
        {0, 0, 1, 0, {}},
        {7, 0, 0, 1, {}},
        {1, 1, 2, 1, {}},
        {2, 1, 3, 1, {30, 500, 7}},
        {3, 1, 4, 1, {20, 500, 7}},
        {4, 2, 5, 2, {30, 500, 7}},
        {5, 3, 6, 3, {30, 500, 7}},
        {3, 2, 4, 2, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh game, and the log is cleared after entering, so only
        // advance_room's own calls are compared.
        fresh_game();
        enter_room(c.col, c.row);
        TestHost::get().log.clear();
        advance_room();
        EXPECT_EQ(room_col, c.next_col) << c.col << "," << c.row;
        EXPECT_EQ(room_row, c.next_row) << c.col << "," << c.row;
        EXPECT_EQ(music_calls(), c.music) << c.col << "," << c.row;
        // Every played room gets its banner; nothing else on an empty map.
        EXPECT_EQ(live_kinds(), std::vector<int>{ROOM_TITLE});
    }
}

TEST(StepClock, SecondsRunInPlayedRoomsEvenWhileFrozen) {
    struct Case {
        int col, row;
        int seconds_after_30;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{5, 3, 1}, Case{6, 3, 0}, Case{7, 3, 0}}) {
        fresh_game();
        enter_room(c.col, c.row);
        // A long freeze shows that the clock is not held by freezing.
        freeze_frames = 1000;
        for (int i = 0; i < 29; ++i) Torvane_VC_step();
        EXPECT_EQ(clock_seconds, 0);
        // The 30th step wraps clock_frames to 0 and adds one second, but only in played rooms; at
        // (6, 3) and (7, 3) seconds stay 0.
        Torvane_VC_step();
        EXPECT_EQ(clock_frames, 0);
        EXPECT_EQ(clock_seconds, c.seconds_after_30) << c.col << "," << c.row;
        // Freeze still counts down once per step: 1000 - 30 = 970.
        EXPECT_EQ(freeze_frames, 970);
    }
}

TEST(StepClock, MinutesWrapAtSixteenBits) {
    fresh_game();
    enter_room(0, 0);
    clock_frames = 29;
    clock_seconds = 59;
    clock_minutes = 32767;
    // One step carries frames into seconds and seconds into minutes. Minutes are 16-bit, so 32767
    // + 1 wraps to -32768.
    Torvane_VC_step();
    EXPECT_EQ(clock_seconds, 0);
    EXPECT_EQ(clock_minutes, -32768);
}

TEST(StepTimers, MusicDelayStartsTrackTenWhenItRunsOutAlsoWhileFrozen) {
    fresh_game();
    music_delay = 2;
    freeze_frames = 5;
    sound_cooldown = 2;
    // music_delay 2 counts down even while frozen, and track 10 starts on the step it reaches 0.
    Torvane_VC_step();
    EXPECT_EQ(music_calls(), std::vector<int>{});
    EXPECT_EQ(sound_cooldown, 1);
    Torvane_VC_step();
    EXPECT_EQ(music_calls(), (std::vector<int>{10, 0, 7}));
    EXPECT_EQ(sound_cooldown, 0);
    // On the third step the delay stays at 0 and plays nothing again, and sound_cooldown stops at
    // 0 rather than going below.
    Torvane_VC_step();
    EXPECT_EQ(music_delay, 0);
    EXPECT_EQ(sound_cooldown, 0);
    EXPECT_EQ(TestHost::get().count(HOSTCALL_MUSIC), 1);
}

TEST(StepFreeze, OnlyClocksAndTimersRun) {
    enter_test_room(0, 0, kMixedRoom);
    freeze_frames = 2;
    shake_frames = 5;
    restart_pending = true;
    restart_delay = 1;
    // The whole pool is copied as raw bytes, so any change to any slot, active or not, fails the
    // test.
    const std::vector<unsigned char> pool_before(reinterpret_cast<unsigned char*>(object_pool),
                                                 reinterpret_cast<unsigned char*>(object_pool + kPoolSlots));
    const uint32_t a = rng_a, b = rng_b;

    // While frozen, only the freeze counter moves. Shake, restart, the generator, the host log and
    // every object stay untouched.
    Torvane_VC_step();

    EXPECT_EQ(freeze_frames, 1);
    EXPECT_EQ(shake_frames, 5);
    EXPECT_TRUE(restart_pending);
    EXPECT_EQ(restart_delay, 1);
    EXPECT_EQ(rng_a, a);
    EXPECT_EQ(rng_b, b);
    EXPECT_TRUE(TestHost::get().log.empty());
    EXPECT_EQ(std::vector<unsigned char>(reinterpret_cast<unsigned char*>(object_pool),
                                         reinterpret_cast<unsigned char*>(object_pool + kPoolSlots)),
              pool_before);
}

// The offsets a shaking frame would draw from the generator as it stands.
std::vector<int> predicted_offsets(int frames_with_offset) {
    // The generator is saved, two values are drawn per shaking frame, and the state is restored,
    // so the following steps draw exactly these numbers.
    const uint32_t a = rng_a, b = rng_b;
    std::vector<int> out;
    for (int i = 0; i < frames_with_offset * 2; ++i)
        out.push_back(fx_to_int(random_below(px(5)) - px(2)));
    rng_a = a;
    rng_b = b;
    return out;
}

TEST(StepShake, RecentresEveryFrameAndOffsetsWhileFramesRemain) {
    fresh_game();
    // With one shake frame left, the step only recentres the camera and draws nothing from the
    // generator.
    shake_frames = 1;
    const uint32_t a = rng_a, b = rng_b;
    Torvane_VC_step();
    EXPECT_EQ(described(TestHost::get().log), std::vector<std::string>{"CAMERA 0 0"});
    EXPECT_EQ(rng_a, a);
    EXPECT_EQ(rng_b, b);

    fresh_game();
    shake_frames = 10;
    const std::vector<int> offsets = predicted_offsets(9);
    // Shake 10 gives 9 steps of recentre plus offset, a 10th step that only recentres, and an 11th
    // step, with no shake left, that logs nothing: 19 entries in all.
    for (int i = 0; i < 11; ++i) Torvane_VC_step();
    std::vector<std::string> expected;
    for (int i = 0; i < 9; ++i) {
        expected.push_back("CAMERA 0 0");
        expected.push_back("CAMERA " + std::to_string(offsets[2 * i]) + " " + std::to_string(offsets[2 * i + 1]));
    }
    expected.push_back("CAMERA 0 0");
    EXPECT_EQ(described(TestHost::get().log), expected);
    for (int d : offsets) {
        EXPECT_GE(d, -2);
        EXPECT_LE(d, 2);
    }
}

TEST(StepRestart, ReentersTheRoomOnTheFifteenthStep) {
    enter_test_room(0, 0, kMixedRoom);
    // Flag 3 belongs to another room, so the re-entry below still builds all 11 objects and leaves
    // the flag set.
    fruit_taken[3] = true;
    const int16_t first_id = object_pool[0].id;
    restart_pending = true;
    restart_delay = 15;
    for (int i = 0; i < 14; ++i) Torvane_VC_step();
    EXPECT_TRUE(restart_pending);
    EXPECT_EQ(object_pool[0].id, first_id);

    // The 15th step re-enters the room, which shows as a new id in slot 0. The clock ran on all 15
    // steps.
    Torvane_VC_step();
    EXPECT_FALSE(restart_pending);
    EXPECT_EQ(restart_delay, 0);
    EXPECT_NE(object_pool[0].id, first_id);
    EXPECT_EQ(live_objects(), 11);
    EXPECT_TRUE(fruit_taken[3]);
    EXPECT_EQ(clock_frames, 15);
}

TEST(StepRestart, APendingRestartWithoutDelayNeverFires) {
    enter_test_room(0, 0, kMixedRoom);
    const int16_t first_id = object_pool[0].id;
    restart_pending = true;
    restart_delay = 0;
    // With the delay already at 0, the restart stays pending through 50 steps and the room is
    // never rebuilt.
    for (int i = 0; i < 50; ++i) Torvane_VC_step();
    EXPECT_TRUE(restart_pending);
    EXPECT_EQ(object_pool[0].id, first_id);
}

TEST(StepOrder, TimersThenShakeThenObjectsThenTitleStart) {
    fresh_game();
    music_delay = 1;
    shake_frames = 2;
    // A smoke object is added so that an object update runs between the shake and the title start.
    ASSERT_NE(create_object(SMOKE, px(40), px(40)), nullptr);
    const std::vector<int> offsets = predicted_offsets(1);
    TestHost::get().log.clear();
    TestHost::get().buttons = kJump;

    Torvane_VC_step();

    // The timer's track 10 comes first, then the recentre and one offset, since shake 2 allows one
    // offset frame, and last the title's music stop and sound 38 from the jump press.
    EXPECT_EQ(described(TestHost::get().log),
              (std::vector<std::string>{"MUSIC 10 0 7", "CAMERA 0 0",
                                        "CAMERA " + std::to_string(offsets[0]) + " " + std::to_string(offsets[1]),
                                        "MUSIC -1 0 0", "SOUND 38"}));
}

// An update that leaves the room (the player going out through the top)
// goes on with the new room's objects from its own slot on.
TEST(StepWalk, LeavingTheRoomContinuesTheWalkInTheNewRoomFromTheSameSlot) {
    // Room (0, 0) has springs in slots 0 and 1 and the banner in slot 2. Room (1, 0) has six
    // fruits in column 0, rows 2 to 7.
    enter_test_room(0, 0, {"S...............", "S..............."});
    TestHost::get().load_room(1, 0, {"................", "................", "f...............", "f...............",
                                     "f...............", "f...............", "f...............", "f..............."});
    ASSERT_EQ(live_kinds(), (std::vector<int>{SPRING, SPRING, ROOM_TITLE}));
    // The player is placed at y -8, above the top, so its update on this step leaves the room.
    GameObject* player = create_object(PLAYER, px(60), px(-8));
    ASSERT_EQ(player, &object_pool[3]);

    Torvane_VC_step();

    ASSERT_EQ(room_col, 1);
    ASSERT_EQ(live_kinds(), (std::vector<int>{FRUIT, FRUIT, FRUIT, FRUIT, FRUIT, FRUIT, ROOM_TITLE}));
    // The new room's fruits fill slots 0 to 5. Slots 3 to 5, from the player's slot on, are
    // updated in this same step (bob_time 1), while slots 0 to 2 come before the player and are
    // not yet updated (bob_time 0).
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(object_pool[slot].bob_time.raw, slot < 3 ? 0 : kFxOne.raw) << slot;
}

TEST(TitleStart, JumpOrDashStartsTheClimbEightyFramesLater) {
    for (uint8_t button : {kJump, kDash}) {
        fresh_game();
        clock_seconds = 12;
        clock_minutes = 3;
        music_delay = 500;
        // The clock and music_delay are preset to non-zero values so the reset at the start of the
        // climb can be seen.
        run_frame(button);
        EXPECT_TRUE(title_starting);
        // The first press sets the flash to 49, stops the music (-1, 0, 0) and plays sound 38
        // once.
        EXPECT_EQ(title_flash, 49);
        EXPECT_EQ(music_calls(), (std::vector<int>{-1, 0, 0}));
        EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{38});
        // Held all the way: the sequence is not started again.
        run_frames(78, button);
        // After 1 + 78 frames the game is still on the title, 31, and holding the button does not
        // replay sound 38.
        EXPECT_EQ(room_number(), 31);
        EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{38});
        // The 80th frame enters room (0, 0). It ends the sequence, sets the flash to -30, zeroes
        // the clock and music_delay, and starts track 0 as {0, 0, 7}.
        run_frame(button);
        EXPECT_EQ(room_col, 0);
        EXPECT_EQ(room_row, 0);
        EXPECT_FALSE(title_starting);
        EXPECT_EQ(title_flash, -30);
        EXPECT_EQ(clock_frames | clock_seconds | clock_minutes | music_delay, 0);
        EXPECT_EQ(music_calls(), (std::vector<int>{-1, 0, 0, 0, 0, 7}));
    }
}

TEST(TitleStart, OtherButtonsAndOtherRoomsDoNothing) {
    fresh_game();
    // Direction buttons alone never start the sequence.
    run_frames(5, kLeft | kRight | kUp | kDown);
    EXPECT_FALSE(title_starting);
    enter_room(0, 0);
    // In a played room, jump neither starts the title sequence nor plays its sound.
    run_frame(kJump);
    EXPECT_FALSE(title_starting);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{});
}

}  // namespace
