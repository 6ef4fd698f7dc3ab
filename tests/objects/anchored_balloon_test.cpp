// The anchored build: balloons hang still with a touch box covering the
// whole band a bobbing balloon would sweep.
#include <gtest/gtest.h>

#include <algorithm>

#include "object_fixture.h"

namespace {

TEST(AnchoredBalloon, NeverMovesButItsStringStillTurns) {
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    EXPECT_EQ(b->hitbox_h, 10);  // the set-up box is the plain one
    std::vector<int> strings;
    for (int i = 0; i < 300; ++i) {
        host().log.clear();
        frame();
        ASSERT_EQ(b->y, fx(64));
        const std::vector<LoggedCall> drawn = host().calls(HOSTCALL_SPRITE);
        ASSERT_EQ(drawn.size(), 2u);
        // The first sprite is the string, drawn at y 70 on every frame because the balloon never
        // leaves y 64.
        EXPECT_EQ(drawn[0].args[2], 70);
        strings.push_back(drawn[0].args[0]);
    }
    for (int s = 13; s <= 15; ++s)
        EXPECT_NE(std::find(strings.begin(), strings.end(), s), strings.end()) << s;
    EXPECT_EQ(b->hitbox_y, -3);
    // With the balloon at y 64, the box runs from y 61 to y 75.
    EXPECT_EQ(b->hitbox_h, 14);
}

struct BandCase {
    const char* name;
    // The player's box spans 6 pixels, while the balloon's spans 61 to 75.
    int puppet_y;  // the puppet's box spans y + 3 to y + 8
    bool pops;
};

class AnchoredBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(AnchoredBand, PopsForAPlayerAnywhereInTheBobbingBand) {
    const BandCase& c = GetParam();
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(c.puppet_y));
    p->dashes_left = 0;
    frame();
    // A sprite of zero means the balloon has popped. A pop also restores one dash and plays sound
    // 6 once.
    EXPECT_EQ(b->sprite == kFxZero, c.pops);
    EXPECT_EQ(p->dashes_left, c.pops ? 1 : 0);
    EXPECT_EQ(sound_count(6), c.pops ? 1 : 0);
}

// At a height of 53, the box spans 56 to 61 and only meets the balloon's top edge at 61. At 54, it
// spans 57 to 62 and overlaps. At 71, it spans 74 to 79 and overlaps. At 72, it starts at 75 and
// only meets the bottom edge.
INSTANTIATE_TEST_SUITE_P(Heights, AnchoredBand,
                         ::testing::Values(BandCase{"touching_the_top_edge", 53, false},
                                           BandCase{"two_pixels_above_the_sprite", 54, true},
                                           BandCase{"two_pixels_below_the_sprite", 71, true},
                                           BandCase{"touching_the_bottom_edge", 72, false}),
                         CaseName());

TEST(AnchoredBalloon, ComesBackWhereItHungAfterSixtyUpdates) {
    enter_empty_room();
    GameObject* b = create_object(BALLOON, fx(64), fx(64));
    GameObject* p = puppet(fx(64), fx(62));
    p->dashes_left = 0;
    frame();
    ASSERT_EQ(b->sprite, kFxZero);
    // The player is moved to x 0 so it cannot pop the balloon again once it returns.
    p->x = fx(0);
    frames(61);
    EXPECT_EQ(b->sprite, fx(22));
    EXPECT_EQ(b->y, fx(64));
    EXPECT_EQ(sound_count(7), 1);
}

}  // namespace
