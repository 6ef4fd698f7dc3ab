// How the player and its spawn are drawn: hair colour by dashes, the hair
// chain's anchor, the body sprite and the sideways clamp.
#include "player_fixture.h"

namespace {

// The calls between the first PALETTE(8, _) and the PALETTE(8, 8) after it.
std::vector<LoggedCall> climber_calls() {
    std::vector<LoggedCall> out;
    bool inside = false;
    for (const LoggedCall& c : TestHost::get().log) {
        if (c.code == HOSTCALL_PALETTE && c.args[0] == 8) {
            out.push_back(c);
            if (inside) break;
            inside = true;
        } else if (inside) {
            out.push_back(c);
        }
    }
    return out;
}

struct HairCase {
    const char* name;
    bool spawn;   // a PLAYER_SPAWN shows dash_capacity instead of dashes_left
    int dashes;
    int clock_before;  // clock_frames before the frame's step
    int colour;
};

class HairColour : public PlayerScene, public ::testing::WithParamInterface<HairCase> {};

TEST_P(HairColour, ShowsTheDashesLeft) {
    const HairCase& c = GetParam();
    empty_room();
    if (c.spawn) {
        dash_capacity = c.dashes;
        create_object(PLAYER_SPAWN, px(60), px(40));
    } else {
        place(px(60), px(40)).dashes_left = c.dashes;  // in the air: no refill
    }
    clock_frames = c.clock_before;
    frame(0);
    const std::vector<LoggedCall> calls = climber_calls();
    ASSERT_EQ(calls.size(), 8u) << "palette, five circles, the body, palette";
    EXPECT_EQ(calls.front().describe(), "PALETTE 8 " + std::to_string(c.colour));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(calls[i].code, HOSTCALL_CIRCLE_FILL);
        EXPECT_EQ(calls[i].args[3], 8) << "the hair is drawn in colour 8, which the palette remaps";
    }
    EXPECT_EQ(calls[6].code, HOSTCALL_SPRITE);
    EXPECT_EQ(calls.back().describe(), "PALETTE 8 8");
}

INSTANTIATE_TEST_SUITE_P(Player, HairColour,
                         ::testing::Values(HairCase{"none_left", false, 0, 0, 12},
                                           HairCase{"one_left", false, 1, 0, 8},
                                           HairCase{"two_left_frames_0_to_2", false, 2, 1, 7},
                                           HairCase{"two_left_frames_3_to_5", false, 2, 2, 11},
                                           HairCase{"two_left_frame_29", false, 2, 28, 11},
                                           HairCase{"two_left_frame_0", false, 2, 29, 7},
                                           HairCase{"three_left", false, 3, 0, 12},
                                           HairCase{"spawn_with_one", true, 1, 0, 8},
                                           HairCase{"spawn_with_two", true, 2, 2, 11}),
                         CaseName());

TEST_F(PlayerScene, HairAndBodyOfAFreshPlayer) {
    empty_room();
    place(px(60), px(40));
    frame(0);
    // All nodes start on the player's corner; each closes two thirds of the
    // gap to the node before it, hanging half a pixel low.
    const std::vector<LoggedCall> calls = climber_calls();
    ASSERT_EQ(calls.size(), 8u);
    std::vector<std::string> drawn;
    for (size_t i = 1; i < 7; ++i) drawn.push_back(calls[i].describe());
    EXPECT_EQ(drawn, (std::vector<std::string>{"CIRCLE_FILL 61 42 2 8", "CIRCLE_FILL 60 41 2 8",
                                               "CIRCLE_FILL 60 41 1 8", "CIRCLE_FILL 60 41 1 8",
                                               "CIRCLE_FILL 60 41 1 8", "SPRITE 3 60 40 1 1 0 0"}));
}

struct AnchorCase {
    const char* name;
    bool facing_left;
    uint8_t buttons;
    int first_x, first_y;  // the first circle of a fresh player at (60, 40)
};

class HairAnchor : public PlayerScene, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(HairAnchor, FollowsFacingAndDucking) {
    const AnchorCase& c = GetParam();
    empty_room();
    place(px(60), px(40)).flip_x = c.facing_left;
    frame(c.buttons);
    const std::vector<LoggedCall> circles = TestHost::get().calls(HOSTCALL_CIRCLE_FILL);
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(circles[0].args[0], c.first_x);
    EXPECT_EQ(circles[0].args[1], c.first_y);
}

INSTANTIATE_TEST_SUITE_P(Player, HairAnchor,
                         ::testing::Values(AnchorCase{"facing_right", false, 0, 61, 42},
                                           AnchorCase{"facing_left", true, 0, 64, 42},
                                           AnchorCase{"down_held_in_the_air", false, kDown, 61, 43}),
                         CaseName());

TEST_F(PlayerScene, SpawnHairAnchorsLeftAndDucks) {
    empty_room();
    GameObject* spawn = create_object(PLAYER_SPAWN, px(60), px(40));
    ASSERT_NE(spawn, nullptr);
    spawn->flip_x = 1;  // ignored by the spawn's anchor
    frame(kDown);
    const std::vector<LoggedCall> circles = TestHost::get().calls(HOSTCALL_CIRCLE_FILL);
    ASSERT_FALSE(circles.empty());
    // Hair starts at (60, 128); the spawn has risen to 124 when drawn, so the
    // anchor is (62, 128) with down held: x + 2 whatever the facing.
    EXPECT_EQ(circles[0].args[0], 61);
    EXPECT_EQ(circles[0].args[1], 128) << "127 without down held";
}

struct ClampCase {
    const char* name;
    int32_t x;  // raw
    uint8_t buttons;
    int32_t x_after, speed_after;
};

class SideClamp : public PlayerScene, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SideClamp, KeepsThePlayerOnScreen) {
    const ClampCase& c = GetParam();
    empty_room();
    place(fx_raw(c.x), px(40));
    frame(c.buttons);
    EXPECT_EQ(player().x.raw, c.x_after);
    EXPECT_EQ(player().speed_x.raw, c.speed_after);
}

INSTANTIATE_TEST_SUITE_P(Player, SideClamp,
                         ::testing::Values(ClampCase{"past_left", -0x18000, kLeft, -0x10000, 0},
                                           ClampCase{"at_left", -0x10000, kLeft, -0x10000, -0x6666},
                                           ClampCase{"past_right", 0x7A4000, kRight, 0x790000, 0},
                                           ClampCase{"at_right", 0x790000, kRight, 0x790000, 0x6666}),
                         CaseName());

TEST_F(PlayerScene, UndrawnFramesLeaveTheHairAlone) {
    empty_room();
    place(px(60), px(60));
    frame(0);
    const HairNode before = player().hair[0];
    frame(kDash | kUp);  // the dash freezes: this frame and the next are not drawn
    frame(0);
    EXPECT_EQ(player().hair[0].x.raw, before.x.raw);
    EXPECT_EQ(player().hair[0].y.raw, before.y.raw);
    frame(0);
    EXPECT_NE(player().hair[0].y.raw, before.y.raw);
}

}  // namespace
