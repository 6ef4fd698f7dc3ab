// The search finds words out of a room, and those words, replayed from the
// start as the host would, do leave it.
#include "search.h"

#include "parallel_search.h"

#include <stdlib.h>

#include <functional>
#include <memory>

#include "climb.h"
#include "commands.h"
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

    // Whether the player stands within a waypoint's reach of the point.
    static bool player_near(const tas::Snapshot& s, const tas::Waypoint& at) {
        const int slot = s.view().find(tas::kPlayer);
        if (slot < 0) return false;
        const int x = (tas::obj_i32(s.view().object(slot), tas::off::x) >> 16) + 4;
        const int y = (tas::obj_i32(s.view().object(slot), tas::off::y) >> 16) + 4;
        return abs(x - at.x) <= tas::kWaypointReach && abs(y - at.y) <= tas::kWaypointReach;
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

const std::initializer_list<const char*> kStaircase = {
    "#######..#######", "#..............#", "#..............#", "#...###........#",
    "#..............#", "#.......###....#", "#..............#", "#...###........#",
    "#..............#", "#.......###....#", "#..............#", "#...###........#",
    "#P.............#", "################", "################", "################",
};

TEST_F(Search, HeldWordsChangeOnlyEveryHoldAndStillLeave) {
    draw_room(0, 0, kStaircase);
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    o.hold = 4;
    const SearchResult r = tas::search_exit(*start, o);
    ASSERT_TRUE(r.found) << r.stopped_by;
    for (size_t i = 0; i < r.words.size(); ++i) ASSERT_EQ(r.words[i], r.words[i - i % 4]) << "frame " << i;
    long used = 0;
    EXPECT_TRUE(tas::words_reach_goal(*start, r.words, &used));
    EXPECT_EQ(used, static_cast<long>(r.words.size()));
}

TEST_F(Search, WaypointsArePassedInOrderBeforeTheWayOut) {
    draw_room(0, 0, kStaircase);
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    o.hold = 2;
    // Far right on the floor, then the high left: both away from the gap.
    o.waypoints = {{116, 100}, {20, 28}};
    const SearchResult r = tas::search_exit(*start, o);
    ASSERT_TRUE(r.found) << r.stopped_by;
    start->load();
    size_t passed = 0;
    tas::Snapshot now;
    for (uint16_t w : r.words) {
        tas::Session::frame(w);
        now.save();
        if (passed < o.waypoints.size() && player_near(now, o.waypoints[passed])) ++passed;
    }
    EXPECT_EQ(passed, o.waypoints.size());
    EXPECT_NE(now.view().room(), 0) << "the route ends out of the room";
}

TEST_F(Search, OpensTheBigChestAndTakesItsOrbOnTheWayOut) {
    // Standing in front of the chest opens it and holds the player while it
    // does; the orb can be caught only once it rests. The way out is the
    // hole in the ceiling, past spiked side walls.
    draw_room(0, 0, {
        "################", "#..............#", "#..............#", "#..............#",
        "#..............#", "#######..#######", "#>............<#", "#>............<#",
        "#>............<#", "#>............<#", "#>............<#", "#>............<#",
        "#>.........C..<#", "#>..P.........<#", "################", "################",
    });
    for (int cx = 6; cx <= 9; ++cx) set_tile(cx, 0, 0);
    const auto start = room_zero_entry();
    ASSERT_GE(start->view().find(tas::kBigChest), 0);
    SearchOptions o = small_options();
    o.hold = 4;
    const SearchResult r = tas::search_exit(*start, o);
    ASSERT_TRUE(r.found) << r.stopped_by << " after " << r.stored << " states";
    start->load();
    bool orb_taken = false;
    tas::Snapshot now;
    for (uint16_t w : r.words) {
        tas::Session::frame(w);
        now.save();
        if (now.view().room() != 0) break;
        orb_taken = orb_taken || now.view().i32(tas::off::dash_capacity) == 2;
    }
    EXPECT_TRUE(orb_taken) << "the orb is taken before the room is left";
    EXPECT_NE(now.view().room(), 0);
    EXPECT_EQ(now.view().deaths(), 0);
}

TEST_F(Search, AnEasyRoomIsClearedAtTheCoarsestHoldInEveryPhase) {
    draw_room(0, 0, kStaircase);
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    long searches = 0;
    const tas::HoldMeasure m = tas::measure_hold(*start, o, &searches);
    EXPECT_EQ(m.hold, 8);
    EXPECT_EQ(searches, 8) << "one search per phase";
    o.hold = 8;
    const SearchResult phase_zero = tas::search_exit(*start, o);
    ASSERT_TRUE(phase_zero.found);
    EXPECT_GE(m.frames, static_cast<long>(phase_zero.words.size())) << "the slowest phase counts";
}

// The hold measure's bookkeeping, answer by answer, without searching: the
// first failing phase moves it to the next hold, and an answer that arrives
// for a hold already given up (a sibling running in another process) counts
// for nothing.
TEST(HoldSearch, TakesTheLargestHoldClearedAtEveryPhase) {
    struct Case {
        const char* name;
        std::function<bool(int hold, int phase)> clears;
        int hold;
        long frames;  // each cleared phase's route: 100 + 10 * hold + phase
    } cases[] = {
        {"everything clears", [](int, int) { return true; }, 8, 100 + 80 + 7},
        {"one late phase of 8 fails", [](int hold, int phase) { return hold != 8 || phase != 7; }, 6, 100 + 60 + 5},
        {"only single frames clear", [](int hold, int) { return hold == 1; }, 1, 100 + 10},
        {"nothing clears", [](int, int) { return false; }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tas::HoldSearch h;
        int searches = 0;
        while (!h.done()) {
            const int hold = h.hold(), phase = h.next_phase();
            ASSERT_GE(phase, 0);
            ++searches;
            EXPECT_TRUE(h.report(hold, c.clears(hold, phase), 100 + 10 * hold + phase));
        }
        EXPECT_EQ(h.result().hold, c.hold);
        EXPECT_EQ(h.result().frames, c.frames);
        EXPECT_LE(searches, 8 + 6 + 5 + 4 + 3 + 2 + 1);
    }
}

TEST(HoldSearch, AnAnswerForAHoldGivenUpCountsForNothing) {
    tas::HoldSearch h;
    EXPECT_EQ(h.next_phase(), 0);
    EXPECT_EQ(h.next_phase(), 1);
    EXPECT_TRUE(h.report(8, false, 0));  // phase 1 fails first
    EXPECT_EQ(h.hold(), 6);
    EXPECT_FALSE(h.report(8, true, 500));  // phase 0 of 8 comes in late
    for (int phase = 0; phase < 6; ++phase) {
        EXPECT_EQ(h.next_phase(), phase);
        EXPECT_TRUE(h.report(6, true, 40 + phase));
    }
    EXPECT_EQ(h.next_phase(), -1);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.result().hold, 6);
    EXPECT_EQ(h.result().frames, 45);
}

TEST_F(Search, ParallelJobsAgreeOnAWayOut) {
    draw_room(0, 0, kStaircase);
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

TEST_F(Search, TakesTheKeyWhereTheWaypointsPlaceItOnTheWayToTheChest) {
    // Key at the far right, chest beside the arrival: the point high on
    // the right counts only once the key is taken, so the route goes key,
    // point, chest. Placed after the point, the key would come first.
    draw_room(0, 0, {
        "################", "#..............#", "#..............#", "#...###........#",
        "#..............#", "#.......###....#", "#..............#", "#...###........#",
        "#..............#", "#.......###....#", "#..............#", "#...###........#",
        "#Pc..........k.#", "################", "################", "################",
    });
    const auto start = room_zero_entry();
    const tas::Waypoint high_right{108, 44};
    for (bool key_first : {true, false}) {
        SearchOptions o = small_options();
        o.goal = tas::Goal::fruit;
        o.waypoints = {high_right};
        o.waypoints.insert(key_first ? o.waypoints.begin() : o.waypoints.end(), tas::Waypoint{0, 0, true});
        const SearchResult r = tas::search_exit(*start, o);
        ASSERT_TRUE(r.found) << r.stopped_by;
        start->load();
        long key_frame = -1, point_frame = -1, frame = 0;
        tas::Snapshot now;
        for (uint16_t w : r.words) {
            tas::Session::frame(w);
            now.save();
            ++frame;
            if (key_frame < 0 && now.view().find(tas::kKey) < 0) key_frame = frame;
            if (point_frame < 0 && (key_frame >= 0 || !key_first) && player_near(now, high_right)) point_frame = frame;
        }
        ASSERT_GE(key_frame, 0) << key_first;
        ASSERT_GE(point_frame, 0) << key_first;
        EXPECT_EQ(key_first, key_frame < point_frame) << "key at frame " << key_frame << ", point at " << point_frame;
        EXPECT_EQ(replay_found(r).fruit, 1) << key_first;
    }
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

TEST_F(Search, AFullObjectPoolIsReportedOnStandardErrorNotAmongTheWords) {
    // 28 springs, the banner and the player fill all 30 slots, so every puff
    // of smoke makes the game print its line.
    draw_room(0, 0, kStaircase);
    for (int cx = 1; cx <= 14; ++cx) {
        set_tile(cx, 1, kTileSpring);
        set_tile(cx, 2, kTileSpring);
    }
    const auto start = room_zero_entry();
    SearchOptions o = small_options();
    o.max_frames = 24;
    o.hold = 4;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    tas::search_exit(*start, o);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("exhausted object memory.."), std::string::npos);
}

// Changing one room's cells measures that room again and takes the others
// from the cache. Few states, so that it is quick (most searches fail).
TEST_F(Search, DifficultyMeasuresAgainOnlyTheRoomWhoseCellsChanged) {
    const std::string cache = testing::TempDir() + "/tas_difficulty_cells_cache.txt";
    remove(cache.c_str());
    const auto measure = [&cache]() {
        std::string args[] = {"--rooms", "1-2", "--nodes", "200", "--window-nodes", "50",
                              "--no-fruit", "--json", "--cache", cache};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        testing::internal::CaptureStdout();
        tas::cmd_difficulty(static_cast<int>(argv.size()), argv.data());
        return testing::internal::GetCapturedStdout();
    };
    const auto cached = [](const std::string& rows, int room) {
        const size_t at = rows.find("{\"room\":" + std::to_string(room) + ",");
        EXPECT_NE(at, std::string::npos) << rows;
        return rows.find("\"cached\":true", at) < rows.find('\n', at);
    };
    const std::string first = measure();
    EXPECT_FALSE(cached(first, 1));
    EXPECT_FALSE(cached(first, 2));
    // One cell of room 2 (column 2 of the map's first row of rooms) turned
    // over: its row is measured again, room 1's is not.
    uint8_t& corner = tas::Session::map()[2 * 16];
    corner = corner == 0 ? 32 : 0;
    const std::string second = measure();
    EXPECT_TRUE(cached(second, 1));
    EXPECT_FALSE(cached(second, 2));
    const std::string third = measure();
    EXPECT_TRUE(cached(third, 1));
    EXPECT_TRUE(cached(third, 2));
    remove(cache.c_str());
}

}  // namespace
