// The big chest and its orb, the summit flag, the memorial sign and the
// room title. They all act in their draw handlers, once per drawn frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "object_fixture.h"

namespace {

// This is a full row of solid tiles.
const char* const kGround = "################";

// This copies at most n calls starting at index first, and fewer when the log ends sooner.
std::vector<LoggedCall> calls_from(const std::vector<LoggedCall>& log, size_t first, size_t n) {
    std::vector<LoggedCall> out;
    for (size_t i = first; i < log.size() && out.size() < n; ++i) out.push_back(log[i]);
    return out;
}

// Each call becomes its describe() text, so whole sequences can be compared as strings.
std::vector<std::string> described(const std::vector<LoggedCall>& calls) {
    std::vector<std::string> out;
    for (const LoggedCall& c : calls) out.push_back(c.describe());
    return out;
}

// --- big chest ---------------------------------------------------------

// The chest's lid is row 12, its base row 13, solid ground row 14.
void enter_big_chest_room() {
    // The C on row 12 places the chest at (48, 96), and row 14 is the ground at y 112.
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "......C.........",
                              kEmptyRow, kGround});
}

TEST(BigChest, StaysShutForAPlayerInMidAirAndOpensWhenItLands) {
    enter_big_chest_room();
    GameObject* chest = find_kind(BIG_CHEST);
    // At (50, 100) the puppet's box ends at y 108, four pixels above the ground, so it is in
    // mid-air.
    GameObject* p = puppet(fx(50), fx(100));
    frames(10);
    EXPECT_EQ(chest->state, 0);
    EXPECT_EQ(times_drawn(96), 10);
    // At y 104 the box ends at y 112, on the ground. The small speeds are set so that the opening
    // can be seen zeroing them.
    p->y = fx(104);
    p->speed_x = fx_raw(100);
    p->speed_y = fx_raw(100);
    host().log.clear();
    frame();
    EXPECT_EQ(chest->state, 1);
    EXPECT_EQ(p->speed_x, kFxZero);
    EXPECT_EQ(p->speed_y, kFxZero);
    EXPECT_EQ(host().sounds(), (std::vector<int>{37}));
    // The opening plays sound 37, makes two smoke puffs and issues this music call.
    EXPECT_EQ(described(host().calls(HOSTCALL_MUSIC)), (std::vector<std::string>{"MUSIC -1 500 7"}));
    EXPECT_EQ(count_kind(SMOKE), 2);
    EXPECT_EQ(times_drawn(96), 1);  // the lid shows in the opening draw too
}

TEST(BigChest, OpeningFlashesShakesAndRaisesRaysThenReleasesTheOrb) {
    enter_big_chest_room();
    GameObject* chest = find_kind(BIG_CHEST);
    puppet(fx(50), fx(104));
    frame();
    ASSERT_EQ(chest->state, 1);
    int lines = 0;
    // These are draws 1 to 61 after the opening update; the first sixty keep the flash, the shake
    // at 5 and the hold.
    for (int d = 1; d <= 61; ++d) {
        host().log.clear();
        frame();
        if (d < 61) {
            ASSERT_EQ(chest->state, 1) << "draw " << d;
            EXPECT_TRUE(bg_flashing);
            EXPECT_EQ(shake_frames, 5);
            EXPECT_TRUE(player_on_hold);
        }
        EXPECT_EQ(times_drawn(96), 0);
        // Sprites 112 and 113 are drawn on every draw, and the lid sprite 96 never is.
        EXPECT_EQ(times_drawn(112), 1);
        EXPECT_EQ(times_drawn(113), 1);
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_LINE);
        // From draw 15 to draw 60 each draw has one more ray than the last: 1, 2, up to 46.
        EXPECT_EQ(static_cast<int>(drawn.size()), d >= 15 && d <= 60 ? d - 14 : 0) << "draw " << d;
        for (const LoggedCall& c : drawn) {
            // Each ray is a vertical line, with x1 equal to x2, between x 49 and 62. It runs from
            // y2 up to a smaller y1 and is drawn in colour 7.
            EXPECT_EQ(c.args[0], c.args[2]);
            EXPECT_GE(c.args[0], 49);
            EXPECT_LT(c.args[0], 63);
            EXPECT_LT(c.args[1], c.args[3]);
            EXPECT_LE(c.args[3], 104);  // never below the base's top
            EXPECT_EQ(c.args[4], 7);
        }
        // This keeps a running total; the expected sum is 46 × 47 / 2 = 1081.
        lines += static_cast<int>(drawn.size());
    }
    EXPECT_EQ(lines, 1081);  // 47 rays made, the last one never drawn
    EXPECT_EQ(chest->state, 2);
    EXPECT_FALSE(bg_flashing);
    EXPECT_TRUE(bg_alternate);
    EXPECT_FALSE(player_on_hold);
    GameObject* orb = find_kind(ORB);
    ASSERT_NE(orb, nullptr);
    // The orb appears at (52, 100), four pixels right of and below the chest's (48, 96).
    EXPECT_EQ(orb->x, fx(52));
    EXPECT_EQ(orb->y, fx(100));
    host().log.clear();
    frames(5);
    // After the sequence no rays are drawn, while sprite 112 still shows each frame.
    EXPECT_EQ(host().count(HOSTCALL_LINE), 0);
    EXPECT_EQ(times_drawn(112), 5);
}

TEST(BigChest, StillEndsItsSequenceWhenThePoolHasNoRoomForTheOrb) {
    enter_big_chest_room();
    GameObject* chest = find_kind(BIG_CHEST);
    puppet(fx(50), fx(104));
    // Filling the pool makes the orb's creation fail; the printed message is captured and dropped.
    fill_pool();
    testing::internal::CaptureStdout();
    frames(62);
    testing::internal::GetCapturedStdout();
    // The sequence still reaches state 2 and releases the hold, without an orb.
    EXPECT_EQ(chest->state, 2);
    EXPECT_FALSE(player_on_hold);
    EXPECT_TRUE(bg_alternate);
    EXPECT_EQ(count_kind(ORB), 0);
}

// Saved states hand the ray count back as stored; rays are only ever read
// and written inside the chest's fifty.
struct RayCountCase {
    const char* name;
    // This count is written into the chest before the frame.
    int32_t ray_count;
    // This is the number of lines expected in that one frame.
    int lines;
};

class BigChestRayCount : public ::testing::TestWithParam<RayCountCase> {};

TEST_P(BigChestRayCount, StaysWithinTheRayArray) {
    const RayCountCase& c = GetParam();
    enter_big_chest_room();
    GameObject* chest = find_kind(BIG_CHEST);
    // This puts the chest straight into state 1 with timer 30, instead of opening it by touch.
    chest->state = 1;
    chest->timer = 30;
    chest->ray_count = c.ray_count;
    frame();
    EXPECT_EQ(host().count(HOSTCALL_LINE), c.lines);
    // The draw leaves the stored count unchanged, however far out of range it is.
    EXPECT_EQ(chest->ray_count, c.ray_count);
}

// A count of 100000 is drawn as 50 lines, the same as a full count, and a negative count draws
// none.
INSTANTIATE_TEST_SUITE_P(Counts, BigChestRayCount,
                         ::testing::Values(RayCountCase{"full", 50, 50}, RayCountCase{"far_too_many", 100000, 50},
                                           RayCountCase{"negative", -3, 0}),
                         CaseName());

// --- orb ---------------------------------------------------------------

TEST(Orb, CanOnlyBeTakenOnceItHasStoppedAndGivesASecondDash) {
    enter_empty_room();
    GameObject* orb = create_object(ORB, fx(52), fx(100));
    // The puppet sits three pixels above the orb so that their boxes overlap.
    GameObject* p = puppet(fx(52), fx(97));
    p->dashes_left = 0;
    for (int f = 1; f <= 7; ++f) {
        // The puppet is moved onto the orb before each of the first seven updates, while the orb
        // is still moving.
        p->x = orb->x;
        p->y = orb->y - fx(3);
        frame();
        ASSERT_EQ(count_kind(ORB), 1) << "frame " << f;
        EXPECT_NE(orb->speed_y, kFxZero);
    }
    // Contact while the orb moves gives nothing.
    EXPECT_EQ(dash_capacity, 1);
    p->x = orb->x;
    p->y = orb->y - fx(3);
    host().log.clear();
    // On the eighth update the orb is at rest, and it can be taken.
    frame();
    EXPECT_EQ(count_kind(ORB), 0);
    p = find_kind(PLAYER);
    EXPECT_EQ(dash_capacity, 2);
    EXPECT_EQ(p->dashes_left, 2);
    EXPECT_EQ(sound_count(51), 1);
    // Taking the orb sets freeze and shake to ten frames each.
    EXPECT_EQ(freeze_frames, 10);
    EXPECT_EQ(shake_frames, 10);
    EXPECT_EQ(times_drawn(102), 1);  // still drawn in the frame it is taken

    // Ten frozen frames, nothing drawn; the music returns 45 frames on.
    int music_frame = 0;
    for (int f = 1; f <= 50; ++f) {
        host().log.clear();
        frame();
        // The palette reset appears from frame 10 of this loop onward.
        EXPECT_EQ(host().count(HOSTCALL_PALETTE_RESET), f <= 9 ? 0 : 1) << "frame " << f;
        // This records the loop frame of the matching music call; a later match would overwrite
        // it.
        for (const LoggedCall& c : host().calls(HOSTCALL_MUSIC))
            if (c.describe() == "MUSIC 10 0 7") music_frame = f;
    }
    EXPECT_EQ(music_frame, 45);
}

TEST(Orb, RisesAndSlowsToAStopWithEightSparksAround) {
    enter_empty_room();
    GameObject* orb = create_object(ORB, fx(52), fx(100));
    // Eight updates bring the rising orb to rest.
    frames(8);
    EXPECT_EQ(orb->speed_y, kFxZero);
    const fixed16 stopped = orb->y;
    // The orb has risen more than 12 pixels from y 100.
    EXPECT_LT(stopped, fx(100 - 12));
    host().log.clear();
    frames(10);
    EXPECT_EQ(orb->y, stopped);
    const std::vector<LoggedCall> sparks = host().calls(HOSTCALL_CIRCLE_FILL);
    // Ten updates with eight sparks each give 80 filled circles.
    ASSERT_EQ(sparks.size(), 80u);
    // The sparks are centred four pixels in from the orb's position on each axis.
    const int cx = fx_to_int(orb->x) + 4, cy = fx_to_int(stopped) + 4;
    for (const LoggedCall& c : sparks) {
        EXPECT_LE(std::abs(c.args[0] - cx), 8);
        EXPECT_LE(std::abs(c.args[1] - cy), 8);
        // Each spark has radius 1 and colour 7.
        EXPECT_EQ(c.args[2], 1);
        EXPECT_EQ(c.args[3], 7);
    }
}

// --- flag --------------------------------------------------------------

void enter_summit_with_fruit(std::initializer_list<int> rooms_with_fruit) {
    // The G in row 12 puts the flag at (64, 96) in room (6, 3).
    host().reset();
    start_game();
    host().load_room(6, 3, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                            kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "........G......."});
    // Fruit flags are set before entering, because the flag counts them when it is created.
    for (int r : rooms_with_fruit) fruit_taken[r] = true;
    enter_room(6, 3);
    for (GameObject& o : object_pool)
        if (o.active && o.kind == ROOM_TITLE) remove_object(o);
    host().log.clear();
}

TEST(Flag, WavesThroughThreeSpritesFiveFramesEach) {
    enter_summit_with_fruit({});
    frames(30);
    // Thirty frames are two full cycles of three sprites at five frames each.
    EXPECT_EQ(times_drawn(118), 10);
    EXPECT_EQ(times_drawn(119), 10);
    EXPECT_EQ(times_drawn(120), 10);
    // The flag is drawn at x 69, five pixels right of its tile's x.
    EXPECT_EQ(sprites_drawn(118).front(), "118 69 96 0");
}

TEST(Flag, ShowsTheStatisticsFromTheFrameAfterItIsTouched) {
    enter_summit_with_fruit({0, 3, 29});
    GameObject* flag = find_kind(FLAG);
    // The three rooms set above, 0, 3 and 29, are counted.
    EXPECT_EQ(flag->fruit_total, 3);
    fruit_taken[5] = true;  // counted at creation only
    // 75 minutes and 9 seconds show as 01:15:09.
    clock_minutes = 75;
    clock_seconds = 9;
    death_count = 7;
    // The puppet's box lies over the flag.
    GameObject* p = puppet(fx(69), fx(94));
    frame();
    EXPECT_EQ(host().sounds(), (std::vector<int>{55}));
    EXPECT_EQ(sound_cooldown, 30);
    // The touch plays sound 55 and sets the cooldown to 30, but nothing is printed in the touch
    // frame itself.
    EXPECT_EQ(host().count(HOSTCALL_PRINT), 0);
    p->x = fx(0);  // leaving does not hide the panel
    for (int f = 0; f < 3; ++f) {
        host().log.clear();
        frame();
        const std::vector<LoggedCall>& log = host().log;
        size_t at = 0;
        // This finds the flag's own sprite call, because the panel's calls follow it directly.
        while (at < log.size() && !(log[at].code == HOSTCALL_SPRITE && log[at].args[0] >= 118 &&
                                    log[at].args[0] <= 120))
            ++at;
        ASSERT_LT(at, log.size());
        // The panel is a colour-0 rectangle, sprite 26 with the fruit count, then a colour-0 strip
        // for the time, and the death count.
        EXPECT_EQ(described(calls_from(log, at + 1, 6)),
                  (std::vector<std::string>{"RECT_FILL 32 2 96 31 0", "SPRITE 26 55 6 1 1 0 0",
                                            "PRINT \"x3\" 64 9 7", "RECT_FILL 49 16 81 22 0",
                                            "PRINT \"01:15:09\" 50 17 7", "PRINT \"deaths:7\" 48 24 7"}));
    }
    // The touch sound is not repeated while the panel stays up.
    EXPECT_EQ(sound_count(55), 0);
}

// --- memorial message --------------------------------------------------

// The sign at (64, 96); a player at (66, 94) is next to it.
GameObject* enter_sign_room() {
    enter_fixture_room(0, 0, {kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                              kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow, "........M......."});
    return puppet(fx(66), fx(94));
}

// The characters printed in the last frame, one line per text row.
std::map<int, std::string> shown_lines() {
    std::map<int, std::string> lines;
    for (const LoggedCall& c : host().calls(HOSTCALL_PRINT)) {
        // Each character is expected five pixels right of the previous one on its row, starting at
        // x 8, in colour 0.
        EXPECT_EQ(c.args[0], 8 + 5 * static_cast<int>(lines[c.args[1]].size()));
        EXPECT_EQ(c.args[2], 0);
        // Text is joined per row y, so separate print calls still compare as whole lines.
        lines[c.args[1]] += c.text;
    }
    return lines;
}

TEST(Message, TypesOneCharacterEveryTwoDrawnFramesWithASoundEach) {
    enter_sign_room();
    frames(9);
    host().log.clear();
    // At half a character per drawn frame, the tenth frame completes the fifth character, giving
    // "-- to" with one sound.
    frame();
    EXPECT_EQ(sound_count(35), 1);
    EXPECT_EQ(shown_lines(), (std::map<int, std::string>{{96, "-- to"}}));
    // Black letters on white boxes.
    const std::vector<LoggedCall> boxes = host().calls(HOSTCALL_RECT_FILL);
    // Some rectangle must match the colour-7 box spanning x 6 to 15 and y 94 to 102.
    EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                           [](const LoggedCall& c) { return c.describe() == "RECT_FILL 6 94 15 102 7"; }),
              boxes.end());
    host().log.clear();
    frame();  // a half-typed character already shows
    EXPECT_EQ(shown_lines(), (std::map<int, std::string>{{96, "-- tor"}}));
    EXPECT_EQ(sound_count(35), 0);
}

TEST(Message, StopsAtTheEndOfTheTextAndNeverDrawsTheLineBreaks) {
    enter_sign_room();
    // 136 frames at half a character each type 68 characters, each with a sound: three
    // 22-character lines plus the two line breaks.
    frames(136);
    EXPECT_EQ(sound_count(35), 68);
    host().log.clear();
    frames(20);
    // No more sounds play once the text is complete.
    EXPECT_EQ(sound_count(35), 0);
    host().log.clear();
    frame();
    // The rows are seven pixels apart, at y 96, 103 and 110.
    EXPECT_EQ(shown_lines(), (std::map<int, std::string>{{96, "-- torvane mountain --"},
                                                         {103, "this memorial to those"},
                                                         {110, " perished on the climb"}}));
}

TEST(Message, WalkingAwayErasesItAndComingBackTypesItAgain) {
    GameObject* p = enter_sign_room();
    frames(30);
    // At x 20 the puppet is out of the sign's range.
    p->x = fx(20);
    host().log.clear();
    frame();
    // Nothing is printed once the player has gone.
    EXPECT_EQ(host().count(HOSTCALL_PRINT), 0);
    p->x = fx(66);
    host().log.clear();
    frame();
    // Typing restarts from the first character.
    EXPECT_EQ(shown_lines(), (std::map<int, std::string>{{96, "-"}}));
    frame();
    // The next frame completes that character, with a sound.
    EXPECT_EQ(sound_count(35), 1);
}

// A typed count beyond the text (from a saved state) shows the whole text
// and reads nothing past its end.
TEST(Message, ATypedCountBeyondTheTextShowsTheTextOnly) {
    enter_sign_room();
    GameObject* sign = find_kind(MESSAGE);
    // typed and previous are set equal, so no character is newly completed and no sound plays.
    sign->typed = fx(3000);
    sign->previous = fx(3000);
    frame();
    EXPECT_EQ(shown_lines(), (std::map<int, std::string>{{96, "-- torvane mountain --"},
                                                         {103, "this memorial to those"},
                                                         {110, " perished on the climb"}}));
    EXPECT_EQ(sound_count(35), 0);
}

// --- room title --------------------------------------------------------

void enter_room_keeping_title(int col, int row) {
    // This matches the fixture's room entry but keeps the ROOM_TITLE object made on entry.
    host().reset();
    start_game();
    host().load_room(col, row, {kEmptyRow});
    enter_room(col, row);
    host().log.clear();
}

bool banner_drawn() {
    // The banner is recognised by its exact rectangle call.
    for (const LoggedCall& c : host().calls(HOSTCALL_RECT_FILL))
        if (c.describe() == "RECT_FILL 24 58 104 70 0") return true;
    return false;
}

TEST(RoomTitle, ShowsItsBannerForThirtyDrawsAfterFiveBlankOnes) {
    enter_room_keeping_title(0, 0);
    std::vector<int> shown;
    for (int f = 1; f <= 40; ++f) {
        host().log.clear();
        frame();
        if (banner_drawn()) shown.push_back(f);
        if (f == 6) {
            const std::vector<std::string> prints = described(host().calls(HOSTCALL_PRINT));
            // Frame 6 prints the altitude at x 54 and the clock at (5, 5).
            EXPECT_EQ(prints, (std::vector<std::string>{"PRINT \"100 m\" 54 62 7", "PRINT \"00:00:00\" 5 5 7"}));
        }
    }
    std::vector<int> expected;
    // The banner shows on frames 6 to 35, thirty draws after five blank ones.
    for (int f = 6; f <= 35; ++f) expected.push_back(f);
    EXPECT_EQ(shown, expected);
    // The title object is gone once its banner is done.
    EXPECT_EQ(count_kind(ROOM_TITLE), 0);
}

struct TitleCase {
    int col, row;
    const char* text;
};

class RoomTitleName : public ::testing::TestWithParam<TitleCase> {};

TEST_P(RoomTitleName, NamesTheRoomByAltitudeOrByName) {
    const TitleCase& c = GetParam();
    enter_room_keeping_title(c.col, c.row);
    // After five blank frames, the sixth frame prints the name first.
    frames(5);
    host().log.clear();
    frame();
    const std::vector<std::string> prints = described(host().calls(HOSTCALL_PRINT));
    ASSERT_FALSE(prints.empty());
    EXPECT_EQ(prints.front(), c.text);
}

// The text's x is 64 minus twice its length: 5 characters at 54, 6 at 52 and 8 at 48. No name
// generator is passed, so these cases are numbered.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomTitleName,
                         ::testing::Values(TitleCase{0, 0, "PRINT \"100 m\" 54 62 7"},
                                           TitleCase{0, 1, "PRINT \"900 m\" 54 62 7"},
                                           TitleCase{1, 1, "PRINT \"1000 m\" 52 62 7"},
                                           TitleCase{3, 1, "PRINT \"old site\" 48 62 7"},
                                           TitleCase{5, 3, "PRINT \"3000 m\" 52 62 7"},
                                           TitleCase{6, 3, "PRINT \"summit\" 52 62 7"}));

TEST(RoomTitle, CountsOnlyDrawnFrames) {
    enter_room_keeping_title(0, 0);
    // Frozen frames do not advance the title's count.
    freeze_frames = 7;
    int first = 0;
    for (int f = 1; f <= 20 && first == 0; ++f) {
        host().log.clear();
        frame();
        if (banner_drawn()) first = f;
    }
    EXPECT_EQ(first, 12);  // six frozen draws, then five blank ones
}

TEST(RoomTitle, TheTitleScreenHasNone) {
    // Starting the game alone shows the title screen, where no room title object exists.
    host().reset();
    start_game();
    EXPECT_EQ(count_kind(ROOM_TITLE), 0);
}

}  // namespace
