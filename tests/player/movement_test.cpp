// The player's update: running, gravity, jumps, wall jumps, the dash,
// deadly tiles and leaving the room.
#include "player_fixture.h"

namespace {

// ---------------------------------------------------------------- running

enum class Ground { kFloor, kIce, kAir };

// One case of the Running test: the surface under the player, the raw horizontal speed set before
// the frame, the buttons held for that one frame, and the raw speed it must have afterwards. A raw
// 0x10000 is one pixel per update, as the capped_at_one case shows.
struct RunCase {
    const char* name;
    Ground ground;
    int32_t speed_x;  // raw, before the frame
    uint8_t buttons;
    int32_t expected;  // raw speed_x after one update
};

class Running : public PlayerScene, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Running, AcceleratesByGroundAndCapsAtOne) {
    const RunCase& c = GetParam();
    // Rows of '%' make the floor ice and rows of '#' make it ordinary ground. Only rows 12 to 15
    // are filled, so the floor's top is at y 96.
    const char* floor_row = c.ground == Ground::kIce ? "%%%%%%%%%%%%%%%%" : "################";
    const char* e = "................";
    if (c.ground == Ground::kAir)
        empty_room();
    else
        room({e, e, e, e, e, e, e, e, e, e, e, e, floor_row, floor_row, floor_row, floor_row});
    // At y 88 the box's bottom, y + 7, is 95, which rests on the floor at 96. In the air case, y
    // 40 in an empty room is far from anything.
    GameObject& p = place(px(60), px(c.ground == Ground::kAir ? 40 : 88));
    // Set after place, so this speed overrides whatever speed place gives the player.
    p.speed_x = fx_raw(c.speed_x);
    frame(c.buttons);
    EXPECT_EQ(player().speed_x.raw, c.expected);
}

// Traced values: from rest, ground adds 0x9999, ice 0x0CCC and air 0x6666. With no input on the
// ground, 0xCCCC loses 0x9999 and ends at 0x3333. Holding right from 0xCCCC would reach more than
// 0x10000, so it is clamped to 0x10000. When left and right are both held, right wins. In the
// overspeed case, 0x18000 minus 0x2666 gives 0x1599A.
INSTANTIATE_TEST_SUITE_P(
    Player, Running,
    ::testing::Values(RunCase{"ground", Ground::kFloor, 0, kRight, 0x9999},
                      RunCase{"ice", Ground::kIce, 0, kRight, 0x0CCC},
                      RunCase{"air", Ground::kAir, 0, kRight, 0x6666},
                      RunCase{"left_and_right_goes_right", Ground::kAir, 0, kLeft | kRight, 0x6666},
                      RunCase{"left", Ground::kFloor, 0, kLeft, -0x9999},
                      RunCase{"stops_on_ground", Ground::kFloor, 0xCCCC, 0, 0x3333},
                      RunCase{"capped_at_one", Ground::kFloor, 0xCCCC, kRight, 0x10000},
                      // Above the running limit the input is ignored; the speed decays by 0.15.
                      RunCase{"overspeed_decays", Ground::kAir, 0x18000, kLeft, 0x1599A}),
    CaseName());

// Starting from rest, the first two updates each add 0x1AE1 while the vertical speed is still
// small. The third adds the full 0x35C2, giving 0x6B84. Twelve more full steps would pass 0x20000,
// so the result shows the fall is clamped there.
TEST_F(PlayerScene, GravityHalvesNearTheTopAndFallingIsCapped) {
    empty_room();
    place(px(60), px(0));
    std::vector<int32_t> speeds;
    for (int i = 0; i < 3; ++i) {
        frame(0);
        speeds.push_back(player().speed_y.raw);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{0x1AE1, 0x35C2, 0x6B84}));
    run_frames(12, 0);
    EXPECT_EQ(player().speed_y.raw, 0x20000);
}

// ------------------------------------------------------ jump buffer and grace

// Runs a scene from scratch and reports, per update, whether a ground jump
// (sound 1) was made and whether the player was on the ground.
struct Trace {
    // Index u - 1 holds update u. True only if sound 1 played during that update alone, because
    // the log is cleared before each frame.
    std::vector<bool> ground_jump;
    // False once the player is gone (dead or out of the room), because find_kind then returns
    // null.
    std::vector<bool> grounded;
};

template <typename Setup, typename Buttons>
Trace trace(Setup setup, Buttons buttons_at, int updates) {
    // Every trace rebuilds the whole game, so runs that differ only in when a button is pressed
    // start from identical state.
    fresh_game();
    setup();
    Trace t;
    for (int u = 1; u <= updates; ++u) {
        TestHost::get().log.clear();
        run_frame(buttons_at(u));
        t.ground_jump.push_back(has_sound(1));
        GameObject* p = find_kind(PLAYER);
        t.grounded.push_back(p && p->was_grounded);
    }
    return t;
}

// Returns the 1-based update number of the first entry equal to value, searching from the 0-based
// index from, or 0 if there is none. Passing a 1-based update number as from therefore starts the
// search at the update after it: from = 1 looks first at update 2.
int first(const std::vector<bool>& v, bool value, int from = 0) {
    for (int i = from; i < static_cast<int>(v.size()); ++i)
        if (v[i] == value) return i + 1;
    return 0;
}

// Two starting scenes for the jump traces. Each is rebuilt from scratch inside trace for every
// run.
class JumpTiming : public PlayerScene {
protected:
    // A player dropped onto the floor from high up: it has long lost its grace.
    void drop() {
        floor_room();
        place(px(60), px(40));
    }
    // A player walking right off a ledge that ends at x 48.
    void ledge() {
        const char* e = "................";
        // Row 12 is solid only in columns 0 to 5 (x 0 to 47). A player at x 36 and y 88 stands on
        // it and walks off its right end.
        room({e, e, e, e, e, e, e, e, e, e, e, e, "######..........", e, e, e});
        place(px(36), px(88));
    }
};

// The first grounded update of an untouched drop is the landing. A single press 0 to 3 updates
// before it must give the ground jump exactly on the landing update; a press 4 early is forgotten.
// Requiring landing > 8 keeps every press on update 5 or later.
TEST_F(JumpTiming, BufferedPressJumpsOnLandingWithinThreeUpdates) {
    const Trace plain = trace([this] { drop(); }, [](int) { return uint8_t{0}; }, 40);
    const int landing = first(plain.grounded, true);
    ASSERT_GT(landing, 8);
    for (int early = 0; early <= 4; ++early) {
        const int press = landing - early;
        // The pressing lambda must match the first update's landing timing exactly, so it reuses
        // the same drop setup.
        const Trace t = trace([this] { drop(); }, [press](int u) { return u == press ? kJump : uint8_t{0}; }, 40);
        EXPECT_EQ(first(t.ground_jump, true), early <= 3 ? landing : 0) << "pressed " << early << " updates early";
    }
}

// The player starts on the ledge (grounded on update 1) and holds right until it is airborne. A
// press on the first airborne update or up to 4 updates later jumps on that very update; a press 5
// updates in does not.
TEST_F(JumpTiming, GroundJumpAllowedForFiveUpdatesAfterWalkingOffALedge) {
    const auto hold_right = [](int) { return kRight; };
    const Trace plain = trace([this] { ledge(); }, hold_right, 30);
    const int on = first(plain.grounded, true);
    ASSERT_EQ(on, 1);
    const int airborne = first(plain.grounded, false, on);
    ASSERT_GT(airborne, 1);
    for (int late = 0; late <= 5; ++late) {
        const int press = airborne + late;
        const Trace t = trace([this] { ledge(); },
                              [press](int u) { return static_cast<uint8_t>(kRight | (u == press ? kJump : 0)); }, 30);
        EXPECT_EQ(first(t.ground_jump, true), late <= 4 ? press : 0) << late << " updates into the air";
    }
}

// The first update jumps from the floor at -0x20000. Holding the button for 40 more updates, long
// enough to land again, must never trigger another ground jump. A jump needs a fresh press.
TEST_F(PlayerScene, HeldJumpJumpsOnce) {
    floor_room();
    place(px(60), px(88));
    frame(kJump);
    EXPECT_EQ(player().speed_y.raw, -0x20000);
    EXPECT_TRUE(has_sound(1));
    int jumps = 0;
    for (int i = 0; i < 40; ++i) {
        frame(kJump);
        // has_sound returns a bool, which counts as 0 or 1 here.
        jumps += has_sound(1);
    }
    EXPECT_EQ(jumps, 0);
}

// -------------------------------------------------- wall jumps and wall slide

struct WallJumpCase {
    const char* name;
    // The same row is used for all 16 rows, so any wall is a full-height column.
    const char* row;  // the rows around the player; the player stands in column 6
    int x;
    // A negative value means the case expects no wall jump, and the test then checks a buffered
    // press instead.
    int16_t sound;     // 2, or -1 for no jump
    int32_t speed_x;   // raw after the update
    int smoke;         // puffs made by the update
};

class WallJump : public PlayerScene, public ::testing::WithParamInterface<WallJumpCase> {};

// Without a wall jump, one half-gravity step gives 0x1AE1 and the buffer still holds the press at
// 4. With one, speed_y is -0x20000, the buffer is spent, and speed_x is 0x20000 away from the
// wall. For example, x 49 puts the box's left edge at 50, three past the column-5 wall's last
// pixel 47, and still jumps; x 50 does not.
TEST_P(WallJump, PushesAwayFromTheNearestWall) {
    const WallJumpCase& c = GetParam();
    const char* r = c.row;
    room({r, r, r, r, r, r, r, r, r, r, r, r, r, r, r, r});
    place(px(c.x), px(40));
    frame(kJump);
    const GameObject& p = player();
    if (c.sound < 0) {
        EXPECT_FALSE(has_sound(2));
        EXPECT_EQ(p.speed_y.raw, 0x1AE1);
        EXPECT_EQ(p.jump_buffer, 4) << "the press stays buffered";
    } else {
        EXPECT_TRUE(has_sound(2));
        EXPECT_EQ(p.speed_y.raw, -0x20000);
        EXPECT_EQ(p.jump_buffer, 0);
    }
    EXPECT_EQ(p.speed_x.raw, c.speed_x);
    EXPECT_EQ(count_kind(SMOKE), c.smoke);
}

// Walls: column 5 is x 40..47, column 7 is x 56..63. The box is x + 1 .. x + 6.
INSTANTIATE_TEST_SUITE_P(
    Player, WallJump,
    ::testing::Values(WallJumpCase{"wall_left_touching", ".....#..........", 47, 2, 0x20000, 1},
                      WallJumpCase{"wall_left_three_away", ".....#..........", 49, 2, 0x20000, 1},
                      WallJumpCase{"wall_left_four_away", ".....#..........", 50, -1, 0, 0},
                      WallJumpCase{"wall_right", ".......#........", 49, 2, -0x20000, 1},
                      WallJumpCase{"left_wins_between_walls", ".....#.#........", 49, 2, 0x20000, 1},
                      WallJumpCase{"ice_wall_no_smoke", ".....%..........", 48, 2, 0x20000, 0}),
    CaseName());

// wall is the tile placed in column 10 (x 80 to 87). fall_speed is both the ceiling checked on
// every update and the speed expected at the end.
struct SlideCase {
    const char* name;
    char wall;
    int32_t fall_speed;  // raw speed_y after a long slide
    bool smoke;
};

class WallSlide : public PlayerScene, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(WallSlide, PressingIntoAWallSlowsTheFallUnlessItIsIce) {
    const SlideCase& c = GetParam();
    // 16 tiles plus the terminator, held in a writable array so that column 10 can be swapped per
    // case.
    char row[17] = "..........#.....";
    row[10] = c.wall;
    room({row, row, row, row, row, row, row, row, row, row, row, row, row, row, row, row});
    place(px(73), px(0));  // box right edge at x 79, touching the wall at 80
    int smoke_seen = 0;
    for (int i = 0; i < 25; ++i) {
        frame(kRight);
        smoke_seen += count_kind(SMOKE);
        // Checked on every update, so no step of the slide may pass the cap, not only the last
        // one.
        ASSERT_LE(player().speed_y.raw, c.fall_speed);
    }
    EXPECT_EQ(player().speed_y.raw, c.fall_speed);
    // The wall stops the push to the right, so x never changes.
    EXPECT_EQ(player().x.raw, px(73).raw);
    EXPECT_EQ(smoke_seen > 0, c.smoke);
}

// Against rock the fall settles at 0x6666 and makes smoke. Ice gives no slowdown, so the fall
// reaches the ordinary 0x20000 cap.
INSTANTIATE_TEST_SUITE_P(Player, WallSlide,
                         ::testing::Values(SlideCase{"rock", '#', 0x6666, true},
                                           SlideCase{"ice", '%', 0x20000, false}),
                         CaseName());

// ----------------------------------------------------------------- the dash

struct DashCase {
    // x[0] and y[0] are measured after the press update. x[1], x[2], y[1] and y[2] are measured
    // after the two updates that follow the two frozen frames.
    const char* name;
    uint8_t buttons;  // held on the update of the press
    bool facing_left;
    int32_t x[3];  // raw speed_x after the start and the first two dash updates
    int32_t y[3];
};

class Dash : public PlayerScene, public ::testing::WithParamInterface<DashCase> {};

// Straight dashes start at 0x50000 and ease by 0x18000 per update toward 0x20000. Diagonals start
// at kD on each axis and step down by 69510. An upward diagonal eases its y toward -0x18000, not
// -0x20000. With no direction, the dash follows flip_x, and x goes 0x10000 then 0x20000.
TEST_P(Dash, StartsFastAndEasesToItsGoal) {
    const DashCase& c = GetParam();
    empty_room();
    GameObject& placed = place(px(60), px(60));
    placed.flip_x = c.facing_left;
    frame(c.buttons);
    EXPECT_EQ(player().speed_x.raw, c.x[0]);
    EXPECT_EQ(player().speed_y.raw, c.y[0]);
    EXPECT_EQ(player().dashes_left, 0);
    EXPECT_TRUE(dashed_in_room);
    frame(0);  // two frozen frames
    frame(0);
    for (int i = 1; i < 3; ++i) {
        frame(0);
        EXPECT_EQ(player().speed_x.raw, c.x[i]) << "dash update " << i;
        EXPECT_EQ(player().speed_y.raw, c.y[i]) << "dash update " << i;
    }
    // Two more updates take the dash to its end (dash_frames 0), and x must still sit at its goal
    // speed.
    frame(0);
    frame(0);
    EXPECT_EQ(player().dash_frames, 0);
    EXPECT_EQ(player().speed_x.raw, c.x[2]) << "the goal holds to the end of the phase";
}

// Diagonal speeds on each axis: the start value, and the value one easing step later.
constexpr int32_t kD = 231700, kD1 = 231700 - 69510;

INSTANTIATE_TEST_SUITE_P(
    Player, Dash,
    ::testing::Values(
        DashCase{"right", kDash | kRight, false, {0x50000, 0x38000, 0x20000}, {0, 0, 0}},
        DashCase{"left", kDash | kLeft, false, {-0x50000, -0x38000, -0x20000}, {0, 0, 0}},
        DashCase{"up", kDash | kUp, false, {0, 0, 0}, {-0x50000, -0x38000, -0x20000}},
        DashCase{"down", kDash | kDown, false, {0, 0, 0}, {0x50000, 0x38000, 0x20000}},
        DashCase{"up_right", kDash | kUp | kRight, false, {kD, kD1, 0x20000}, {-kD, -kD1, -0x18000}},
        DashCase{"up_left", kDash | kUp | kLeft, false, {-kD, -kD1, -0x20000}, {-kD, -kD1, -0x18000}},
        DashCase{"down_right", kDash | kDown | kRight, false, {kD, kD1, 0x20000}, {kD, kD1, 0x20000}},
        DashCase{"down_left", kDash | kDown | kLeft, false, {-kD, -kD1, -0x20000}, {kD, kD1, 0x20000}},
        DashCase{"still_facing_right", kDash, false, {0x10000, 0x20000, 0x20000}, {0, 0, 0}},
        DashCase{"still_facing_left", kDash, true, {-0x10000, -0x20000, -0x20000}, {0, 0, 0}},
        // Right wins over left and up over down.
        DashCase{"all_four_is_up_right", kDash | kLeft | kRight | kUp | kDown, false, {kD, kD1, 0x20000},
                 {-kD, -kD1, -0x18000}}),
    CaseName());

// The dash plays sound 3, and its own frame is not drawn. The next frame logs no host calls at
// all. The second frozen frame is drawn again and sets shake_frames to 6. Motion resumes only on
// the following update, which lowers the shake to 5.
TEST_F(PlayerScene, DashFreezesTwoFramesThenShakes) {
    empty_room();
    place(px(60), px(60));
    frame(kDash | kRight);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{3});
    EXPECT_EQ(TestHost::get().count(HOSTCALL_PALETTE_RESET), 0) << "the frame of the dash is not drawn";
    const fixed16 x = player().x;
    frame(0);
    EXPECT_TRUE(TestHost::get().log.empty()) << "nothing moves, nothing is drawn";
    EXPECT_EQ(player().x.raw, x.raw);
    frame(0);
    EXPECT_EQ(player().x.raw, x.raw) << "the second frozen step";
    EXPECT_EQ(TestHost::get().count(HOSTCALL_PALETTE_RESET), 1) << "drawn again";
    EXPECT_EQ(shake_frames, 6);
    frame(0);
    EXPECT_GT(player().x.raw, x.raw);
    EXPECT_EQ(shake_frames, 5);
}

// With no dashes left, the press plays sound 9 and makes one smoke puff. There is no freeze, and
// horizontal speed gets the same 0x6666 air control as the Running test. Only a fresh press is
// refused.
TEST_F(PlayerScene, DashWithoutDashesLeftIsRefusedOnce) {
    empty_room();
    GameObject& p = place(px(60), px(40));
    p.dashes_left = 0;
    frame(kDash | kRight);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{9});
    EXPECT_EQ(count_kind(SMOKE), 1);
    EXPECT_EQ(player().speed_x.raw, 0x6666) << "ordinary air control";
    EXPECT_EQ(freeze_frames, 0);
    frame(kDash | kRight);
    EXPECT_TRUE(TestHost::get().sounds().empty()) << "holding the button does not refuse again";
}

// In one update, the jump's sound 1 comes before the dash's sound 3, and the dash sets the speeds.
TEST_F(PlayerScene, JumpAndDashInOneUpdate) {
    floor_room();
    place(px(60), px(88));
    frame(kJump | kDash | kRight);
    EXPECT_EQ(TestHost::get().sounds(), (std::vector<int>{1, 3}));
    EXPECT_EQ(player().speed_x.raw, 0x50000);
    EXPECT_EQ(player().speed_y.raw, 0) << "the dash replaces the jump's speed";
    // Landing puff, jump puff, dash puff.
    EXPECT_EQ(count_kind(SMOKE), 3);
}

// At y 86 the box's bottom is 93, three pixels above the floor. Within five updates the player
// lands, and the refill plays sound 54 exactly once, counted across all frames, restoring one
// dash.
TEST_F(PlayerScene, LandingRefillsDashesWithASound) {
    floor_room();
    GameObject& p = place(px(60), px(86));
    p.dashes_left = 0;
    int refills = 0;
    for (int i = 0; i < 5; ++i) {
        frame(0);
        const std::vector<int> sounds = TestHost::get().sounds();
        refills += static_cast<int>(std::count(sounds.begin(), sounds.end(), 54));
    }
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(player().dashes_left, 1);
}

// One update takes -32768 to 32767, so the value is decremented and wraps to the top of its 16-bit
// range.
TEST_F(PlayerScene, DashImpactWrapsAfterReachingTheBottom) {
    empty_room();
    GameObject& p = place(px(60), px(40));
    p.dash_impact = -32768;
    frame(0);
    EXPECT_EQ(player().dash_impact, 32767);
}

// With player_on_hold set, the frame still moves the player from x 60 to 62. Its speed, its sprite
// (still px(-1)) and the empty sound list show that left, jump and dash were not acted on.
TEST_F(PlayerScene, HeldPlayerIsMovedButNotUpdated) {
    empty_room();
    GameObject& p = place(px(60), px(40));
    p.speed_x = px(1);
    player_on_hold = true;
    frame(kLeft | kJump | kDash);
    EXPECT_EQ(player().x.raw, px(62).raw);
    EXPECT_EQ(player().speed_x.raw, px(1).raw);
    EXPECT_EQ(player().sprite.raw, px(-1).raw);
    EXPECT_TRUE(TestHost::get().sounds().empty());
}

// ------------------------------------------------------------------ sprites

struct SpriteCase {
    const char* name;
    bool on_floor;
    bool wall_right;
    uint8_t buttons;
    int sprite;
};

class PoseSprite : public PlayerScene, public ::testing::WithParamInterface<SpriteCase> {};

// The wall column 9 (x 72 to 79) fills rows 0 to 11, and every row when on_floor is false. The
// floor rows 12 to 15 are solid only when on_floor is true.
TEST_P(PoseSprite, ShowsThePose) {
    const SpriteCase& c = GetParam();
    const char* e = c.wall_right ? ".........#......" : "................";
    const char* f = c.on_floor ? "################" : e;
    room({e, e, e, e, e, e, e, e, e, e, e, e, f, f, f, f});
    place(px(65), px(88));  // box right edge at 71, next to column 9
    frame(c.buttons);
    EXPECT_EQ(player().sprite.raw, px(c.sprite).raw);
}

// Looking down (6) beats looking up (7). Sprite 5 needs both the wall and a press toward it;
// merely being beside the wall shows the falling pose 3.
INSTANTIATE_TEST_SUITE_P(Player, PoseSprite,
                         ::testing::Values(SpriteCase{"standing", true, false, 0, 1},
                                           SpriteCase{"looking_down", true, false, kDown, 6},
                                           SpriteCase{"looking_up", true, false, kUp, 7},
                                           SpriteCase{"down_wins_over_up", true, false, kUp | kDown, 6},
                                           SpriteCase{"falling", false, false, 0, 3},
                                           SpriteCase{"pressing_a_wall_in_the_air", false, true, kRight, 5},
                                           SpriteCase{"beside_a_wall_not_pressing", false, true, 0, 3}),
                         CaseName());

// Holding right from x 8 shows the standing pose for three updates. After that the pose steps 2,
// 3, 4 and back to 1, each held for four updates.
TEST_F(PlayerScene, RunningCyclesFourFramesFourUpdatesEach) {
    floor_room();
    place(px(8), px(88));
    std::vector<int> sprites;
    for (int i = 0; i < 17; ++i) {
        frame(kRight);
        sprites.push_back(fx_to_int(player().sprite));
    }
    EXPECT_EQ(sprites, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 1, 1}));
}

// ------------------------------------------------------ deadly tiles, edges

struct SpikeCase {
    const char* name;
    char spike;
    int x, y;
    int32_t speed_x, speed_y;  // raw; too small to move the player this frame
    bool dies;
};

class Spikes : public PlayerScene, public ::testing::WithParamInterface<SpikeCase> {};

// Each case puts one spike in cell (8, 8). The tiny speed only chooses a direction. '^' at y 63
// (box bottom 70) kills, but not at y 60 (bottom 67). 'v' at y 63 (top 66) kills, but not at 64.
// '>' at x 65 (box left 66) kills, but not at 66. '<' at x 64 (box right 70) kills, but not at 63.
// Moving away from a spike's points spares the player.
TEST_P(Spikes, KillOnlyAtTheirPointAndAgainstTheMotion) {
    const SpikeCase& c = GetParam();
    const char* e = "................";
    char s[17] = "................";
    s[8] = c.spike;  // cell (8, 8): x and y 64..71
    room({e, e, e, e, e, e, e, e, s, e, e, e, e, e, e, e});
    GameObject& p = place(px(c.x), px(c.y));
    p.speed_x = fx_raw(c.speed_x);
    p.speed_y = fx_raw(c.speed_y);
    frame(0);
    EXPECT_EQ(death_count, c.dies ? 1 : 0);
    EXPECT_EQ(find_kind(PLAYER) == nullptr, c.dies);
}

// The box spans x + 1 .. x + 6 and y + 3 .. y + 7.
INSTANTIATE_TEST_SUITE_P(
    Player, Spikes,
    ::testing::Values(SpikeCase{"up_standing_in_points", '^', 62, 63, 0, 0, true},
                      SpikeCase{"up_rising_through", '^', 62, 63, 0, -1, false},
                      SpikeCase{"up_above_points", '^', 62, 60, 0, 0, false},
                      SpikeCase{"down_at_points", 'v', 62, 63, 0, 0, true},
                      SpikeCase{"down_falling_away", 'v', 62, 63, 0, 1, false},
                      SpikeCase{"down_below_points", 'v', 62, 64, 0, 0, false},
                      SpikeCase{"right_at_points", '>', 65, 62, 0, 0, true},
                      SpikeCase{"right_moving_away", '>', 65, 62, 1, 0, false},
                      SpikeCase{"right_past_points", '>', 66, 62, 0, 0, false},
                      SpikeCase{"left_at_points", '<', 64, 62, 0, 0, true},
                      SpikeCase{"left_moving_away", '<', 64, 62, -1, 0, false},
                      SpikeCase{"left_short_of_points", '<', 63, 62, 0, 0, false}),
    CaseName());

// Dying needs y strictly greater than 128. One raw unit past it kills and removes the player.
// fresh_game resets the count between the two halves.
TEST_F(PlayerScene, FallingBelowTheScreenKills) {
    empty_room();
    place(px(60), px(128));
    frame(0);
    EXPECT_EQ(death_count, 0) << "128.0 itself is safe";

    fresh_game();
    empty_room();
    place(px(60), px(128) + fx_raw(1));
    frame(0);
    EXPECT_EQ(death_count, 1);
    EXPECT_EQ(find_kind(PLAYER), nullptr);
}

// Leaving needs y strictly less than -4. One raw unit above it moves the game to room column 1,
// row 0, removes the player and creates a room title.
TEST_F(PlayerScene, LeavingThroughTheTopEntersTheNextRoom) {
    empty_room();
    place(px(60), px(-4));
    frame(0);
    EXPECT_EQ(room_col, 0) << "-4.0 stays";
    ASSERT_NE(find_kind(PLAYER), nullptr);

    fresh_game();
    empty_room();
    place(px(60), px(-4) - fx_raw(1));
    frame(0);
    EXPECT_EQ(room_col, 1);
    EXPECT_EQ(room_row, 0);
    EXPECT_EQ(find_kind(PLAYER), nullptr);
    EXPECT_NE(find_kind(ROOM_TITLE), nullptr);
}

// Even at y -20, well past the -4 exit line, room 30 is kept and the player survives.
TEST_F(PlayerScene, TheSummitHasNoWayOut) {
    enter_room(6, 3);
    place(px(60), px(-20));
    frame(0);
    EXPECT_EQ(room_number(), 30);
    ASSERT_NE(find_kind(PLAYER), nullptr);
}

}  // namespace
