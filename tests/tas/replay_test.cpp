// Replays of short files over room 0 whose outcomes are known.
#include "replay.h"

#include <random>

#include "tas_fixture.h"

namespace {

using tas::ReplayOptions;
using tas::ReplayResult;
using tas::Split;

class Replay : public MapFixture {};

// Splits cover every frame once, in order.
void expect_consistent(const ReplayResult& r) {
    ASSERT_FALSE(r.splits.empty());
    EXPECT_EQ(r.splits.front().room, 31);
    EXPECT_EQ(r.splits.front().entered, 0);
    long next = 0;
    int deaths = 0;
    for (const Split& s : r.splits) {
        EXPECT_EQ(s.entered, next);
        next = s.entered + s.frames;
        deaths += s.deaths;
    }
    EXPECT_EQ(next, r.frames);
    EXPECT_EQ(deaths, r.deaths);
}

TEST_F(Replay, LeadInStartsTheClimbInRoomZero) {
    const ReplayResult r = tas::run_replay(words_file({}), ReplayOptions{});
    expect_consistent(r);
    EXPECT_EQ(r.frames, 80);
    ASSERT_EQ(r.splits.size(), 2u);
    EXPECT_EQ(r.splits[1].room, 0);
    EXPECT_EQ(r.splits[1].entered, 79);  // the 80th frame, counting the press
    EXPECT_STREQ(r.clock, "00:00:00");
}

TEST_F(Replay, JumpingRightIntoThePitDiesOnceAndStaysInRoomZero) {
    const ReplayResult r = tas::run_replay(fixture_file("room0_death.txt"), ReplayOptions{});
    expect_consistent(r);
    EXPECT_EQ(r.deaths, 1);
    ASSERT_EQ(r.splits.size(), 2u);
    EXPECT_EQ(r.splits[1].room, 0);
    EXPECT_EQ(r.splits[1].deaths, 1);
    EXPECT_EQ(r.fruit, 0);
}

TEST_F(Replay, FruitRouteCollectsTheFruitWithoutDying) {
    const ReplayResult r = tas::run_replay(fixture_file("room0_fruit.txt"), ReplayOptions{});
    expect_consistent(r);
    EXPECT_EQ(r.fruit, 1);
    EXPECT_EQ(r.deaths, 0);
}

TEST_F(Replay, ExitRouteLeavesRoomZeroThroughTheTop) {
    const tas::PlaybackFile f = fixture_file("room0_exit.txt");
    const ReplayResult r = tas::run_replay(f, ReplayOptions{});
    expect_consistent(r);
    ASSERT_EQ(r.splits.size(), 3u);
    EXPECT_EQ(r.splits[1].room, 0);
    EXPECT_EQ(r.splits[2].room, 1);
    // The last word of the file is the one that leaves.
    EXPECT_EQ(r.splits[2].entered, 80 + static_cast<long>(f.words.size()) - 1);
    EXPECT_EQ(r.deaths, 0);
    EXPECT_FALSE(r.summit);
}

TEST_F(Replay, FramesPastTheEndHoldTheLastWord) {
    ReplayOptions longer;
    longer.frames = 80 + 40;
    const ReplayResult held = tas::run_replay(words_file({0, 2}), longer);
    std::vector<uint16_t> spelled(40, 2);
    spelled[0] = 0;
    const ReplayResult written = tas::run_replay(words_file(spelled), ReplayOptions{});
    EXPECT_EQ(held.frames, written.frames);
    EXPECT_EQ(held.hash, written.hash);
    // And the same run twice gives the same final state.
    EXPECT_EQ(tas::run_replay(words_file(spelled), ReplayOptions{}).hash, written.hash);
}

TEST_F(Replay, StopsAtTheFlagWhenAsked) {
    // A flag right of the spawn point: walking right touches it.
    set_tile(3, 12, 118);
    set_tile(4, 12, 0);
    ReplayOptions options;
    options.frames = 400;
    options.stop_at_summit = true;
    const ReplayResult r = tas::run_replay(words_file({2}), options);
    ASSERT_TRUE(r.summit);
    EXPECT_EQ(r.frames, r.summit_frame + 1);
    EXPECT_LT(r.frames, 400);

    options.stop_at_summit = false;
    const ReplayResult full = tas::run_replay(words_file({2}), options);
    EXPECT_TRUE(full.summit);
    EXPECT_EQ(full.summit_frame, r.summit_frame);
    EXPECT_EQ(full.frames, 400);
}

void expect_same_result(const ReplayResult& a, const ReplayResult& b) {
    ASSERT_EQ(a.splits.size(), b.splits.size());
    for (size_t i = 0; i < a.splits.size(); ++i) {
        EXPECT_EQ(a.splits[i].room, b.splits[i].room) << i;
        EXPECT_EQ(a.splits[i].entered, b.splits[i].entered) << i;
        EXPECT_EQ(a.splits[i].frames, b.splits[i].frames) << i;
        EXPECT_EQ(a.splits[i].deaths, b.splits[i].deaths) << i;
    }
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.deaths, b.deaths);
    EXPECT_EQ(a.fruit, b.fruit);
    EXPECT_EQ(a.summit, b.summit);
    EXPECT_EQ(a.summit_frame, b.summit_frame);
    EXPECT_STREQ(a.clock, b.clock);
    EXPECT_EQ(a.hash, b.hash);
}

// The replay reads the state only after frames whose host calls can go with
// a new room, a death or the flag; reading it after every frame must give
// the same splits and totals, through deaths, room changes and the flag.
TEST_F(Replay, ReadingOnlySignalledFramesGivesTheSameResultAsReadingEveryFrame) {
    std::mt19937 rng(7);
    std::vector<uint16_t> random_words(6000);
    for (uint16_t& w : random_words) w = static_cast<uint16_t>(rng() & 63u);
    struct Case {
        const char* name;
        tas::PlaybackFile file;
        long frames;
        bool stop_at_summit;
    };
    const Case cases[] = {
        {"death", fixture_file("room0_death.txt"), -1, false},
        {"fruit", fixture_file("room0_fruit.txt"), -1, false},
        {"exit", fixture_file("room0_exit.txt"), 900, false},
        {"random", words_file(random_words), -1, false},
    };
    for (const Case& c : cases) {
        ReplayOptions options;
        options.frames = c.frames;
        options.stop_at_summit = c.stop_at_summit;
        const ReplayResult quick = tas::run_replay(c.file, options);
        options.read_every_frame = true;
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(quick.read_again);
        expect_same_result(quick, tas::run_replay(c.file, options));
    }
    EXPECT_GT(tas::run_replay(words_file(random_words), ReplayOptions{}).deaths, 5);

    // The flag right of the spawn point, touched, then walked past.
    set_tile(3, 12, 118);
    set_tile(4, 12, 0);
    for (bool stop : {false, true}) {
        ReplayOptions options;
        options.frames = 400;
        options.stop_at_summit = stop;
        const ReplayResult quick = tas::run_replay(words_file({2}), options);
        ASSERT_TRUE(quick.summit);
        EXPECT_FALSE(quick.read_again);
        options.read_every_frame = true;
        expect_same_result(quick, tas::run_replay(words_file({2}), options));
    }
}

}  // namespace
