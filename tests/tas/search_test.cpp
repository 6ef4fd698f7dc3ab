// The search finds words out of a room, and those words, replayed from the
// start as the host would, do leave it.
#include "search.h"

#include "parallel_search.h"

#include <memory>

#include "replay.h"
#include "tas_fixture.h"

namespace {

using tas::SearchOptions;
using tas::SearchResult;

class Search : public MapFixture {
protected:
    // The state at the entry of room 0, after the lead-in.
    std::unique_ptr<tas::Snapshot> room_zero_entry() {
        tas::run_replay(words_file({}), tas::ReplayOptions{});
        std::unique_ptr<tas::Snapshot> s(new tas::Snapshot);
        s->save();
        EXPECT_EQ(s->view().room(), 0);
        return s;
    }

    // Appends the words to an empty playback file and replays it all.
    static tas::ReplayResult replay_found(const SearchResult& r) {
        return tas::run_replay(words_file(r.words), tas::ReplayOptions{});
    }

    static SearchOptions small_options() {
        SearchOptions o;
        o.max_nodes = 800000;
        o.arena_mb = 1536;
        return o;
    }
};

TEST_F(Search, ClimbsOutOfAStaircaseRoom) {
    draw_room(0, 0, {
        "#######..#######",
        "#..............#",
        "#..............#",
        "#...###........#",
        "#..............#",
        "#.......###....#",
        "#..............#",
        "#...###........#",
        "#..............#",
        "#.......###....#",
        "#..............#",
        "#...###........#",
        "#P.............#",
        "################",
        "################",
        "################",
    });
    const auto start = room_zero_entry();
    const SearchResult r = tas::search_exit(*start, small_options());
    ASSERT_TRUE(r.found) << r.stopped_by;
    long used = 0;
    EXPECT_TRUE(tas::words_reach_goal(*start, r.words, &used));
    EXPECT_EQ(used, static_cast<long>(r.words.size()));

    const tas::ReplayResult replay = replay_found(r);
    ASSERT_GE(replay.splits.size(), 3u);
    EXPECT_EQ(replay.splits[1].room, 0);
    EXPECT_EQ(replay.splits[2].room, 1);
    EXPECT_EQ(replay.deaths, 0);
}

TEST_F(Search, ParallelJobsAgreeOnAWayOut) {
    draw_room(0, 0, {
        "#######..#######", "#..............#", "#..............#", "#...###........#",
        "#..............#", "#.......###....#", "#..............#", "#...###........#",
        "#..............#", "#.......###....#", "#..............#", "#...###........#",
        "#P.............#", "################", "################", "################",
    });
    const auto start = room_zero_entry();
    int winner = -1;
    const SearchResult r = tas::search_in_processes(*start, small_options(), 2, &winner);
    ASSERT_TRUE(r.found) << r.stopped_by;
    EXPECT_TRUE(winner == 0 || winner == 1);
    EXPECT_GT(r.stored, 0);
    EXPECT_TRUE(tas::words_reach_goal(*start, r.words, nullptr));
}

TEST_F(Search, ClimbsOutOfRoomZero) {
    const auto start = room_zero_entry();
    const SearchResult r = tas::search_exit(*start, small_options());
    ASSERT_TRUE(r.found) << r.stopped_by << " after " << r.stored << " states";
    const tas::ReplayResult replay = replay_found(r);
    ASSERT_GE(replay.splits.size(), 3u);
    EXPECT_EQ(replay.splits[2].room, 1);
    EXPECT_EQ(replay.splits[2].entered, 80 + static_cast<long>(r.words.size()) - 1);
    EXPECT_EQ(replay.deaths, 0);
}

TEST_F(Search, FindsTheFruitOfRoomZero) {
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    o.goal = tas::Goal::fruit;
    const SearchResult r = tas::search_exit(*start, o);
    ASSERT_TRUE(r.found) << r.stopped_by;
    EXPECT_EQ(replay_found(r).fruit, 1);
}

TEST_F(Search, ReachesTheFlagInTheSummitRoom) {
    draw_room(6, 3, {
        "################", "#..............#", "#..............#", "#..............#",
        "#..............#", "#..............#", "#..............#", "#..............#",
        "#..............#", "#..............#", "#.........G....#", "#.......#####..#",
        "#P.............#", "################", "################", "################",
    });
    // Enter the summit room the way a room restart does: due in the next step.
    auto start = room_zero_entry();
    const int32_t col = 6, row = 3, one = 1;
    memcpy(start->bytes + tas::off::room_col, &col, 4);
    memcpy(start->bytes + tas::off::room_row, &row, 4);
    start->bytes[tas::off::restart_pending] = 1;
    memcpy(start->bytes + tas::off::restart_delay, &one, 4);
    start->load();
    tas::Session::frame(0);
    start->save();
    ASSERT_EQ(start->view().room(), tas::kSummitRoom);
    ASSERT_GE(start->view().find(tas::kFlag), 0);

    const SearchResult r = tas::search_exit(*start, small_options());
    ASSERT_TRUE(r.found) << r.stopped_by;
    long used = 0;
    ASSERT_TRUE(tas::words_reach_goal(*start, r.words, &used));
    tas::Snapshot end;
    end.save();
    EXPECT_TRUE(end.view().summit_flag_touched());
    EXPECT_EQ(end.view().room(), tas::kSummitRoom);
}

TEST_F(Search, ClosedRoomEndsAtTheFrameLimit) {
    draw_room(0, 0, {
        "################", "#..............#", "#..............#", "#..............#",
        "#..............#", "#..............#", "#..............#", "#..............#",
        "#..............#", "#..............#", "#..............#", "#..............#",
        "#P.............#", "################", "################", "################",
    });
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    o.max_frames = 31;
    const SearchResult r = tas::search_exit(*start, o);
    EXPECT_FALSE(r.found);
    EXPECT_STREQ(r.stopped_by, "frame limit");
    EXPECT_TRUE(r.words.empty());
}

}  // namespace
