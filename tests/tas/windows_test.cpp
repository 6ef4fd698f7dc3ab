// Timing windows of routes through rooms built so that the frames a jump
// may leave from are known: a running jump clears a pit of six cells from
// six takeoff frames, and one of seven cells from two.
#include "windows.h"

#include <memory>
#include <string>

#include "replay.h"
#include "room_hints.h"
#include "tas_fixture.h"

namespace {

constexpr uint16_t kRight = kRightBit, kJump = kJumpBit;
constexpr int kJumpButton = TORVANE_BUTTON_JUMP;

// A floor with a pit of spikes `cells` wide four cells from the arrival,
// and the fruit on the floor beyond.
std::vector<std::string> pit_room(int cells) {
    std::vector<std::string> rows(16, "#..............#");
    for (int y = 12; y < 16; ++y) rows[static_cast<size_t>(y)] = "################";
    rows[11][1] = 'P';
    rows[11][14] = 'f';
    for (int x = 5; x < 5 + cells; ++x) rows[12][static_cast<size_t>(x)] = '^';
    return rows;
}

// Right held from the room's first word; jump held from word `press` for
// `held` words.
std::vector<uint16_t> running_jump(int press, int held) {
    std::vector<uint16_t> words(200, kRight);
    for (int i = press; i < press + held; ++i) words[static_cast<size_t>(i)] = kRight | kJump;
    return words;
}

class Windows : public MapFixture {
protected:
    void draw(const std::vector<std::string>& rows) {
        draw_room(0, 0, {rows[0].c_str(), rows[1].c_str(), rows[2].c_str(), rows[3].c_str(), rows[4].c_str(),
                         rows[5].c_str(), rows[6].c_str(), rows[7].c_str(), rows[8].c_str(), rows[9].c_str(),
                         rows[10].c_str(), rows[11].c_str(), rows[12].c_str(), rows[13].c_str(), rows[14].c_str(),
                         rows[15].c_str()});
    }

    // Whether the words, from the room's entry, take the fruit with no death.
    static bool takes_fruit(const std::vector<uint16_t>& words) {
        tas::run_replay(words_file({}), tas::ReplayOptions{});
        std::unique_ptr<tas::Snapshot> now(new tas::Snapshot);
        for (uint16_t w : words) {
            tas::Session::frame(w);
            now->save();
            if (now->view().deaths() != 0) return false;
            if (now->view().u8(tas::off::fruit_taken) != 0) return true;
        }
        return false;
    }

    static const tas::EdgeWindow* find_edge(const tas::RouteWindows& w, long word, int button) {
        for (const tas::EdgeWindow& e : w.edges)
            if (e.frame == word + kPlaybackLeadFrames && e.button == button) return &e;
        return nullptr;
    }
};

// The premise the cases below rest on, checked by plain replays: the
// takeoff words from which the running jump clears each pit.
TEST_F(Windows, ThePitsAreClearedFromTheTakeoffsTheyWereBuiltFor) {
    struct Case {
        int cells, first, last;
    } cases[] = {{6, 44, 49}, {7, 48, 49}};
    for (const Case& c : cases) {
        draw(pit_room(c.cells));
        for (int press = c.first - 3; press <= c.last + 3; ++press)
            EXPECT_EQ(takes_fruit(running_jump(press, 10)), press >= c.first && press <= c.last)
                << c.cells << " cells, jump at word " << press;
    }
}

TEST_F(Windows, EachEdgeMovesAsFarAsTheRoomStillPasses) {
    struct Case {
        const char* what;
        int cells, press, held;
        int press_early, press_late;      // the jump's press
        int release_early, release_late;  // and its release
    } cases[] = {
        // Held ten frames: the press may move anywhere the pit allows.
        {"six cells, jump held from the middle", 6, 46, 10, 2, 3, 8, 8},
        {"seven cells, jump held from the first takeoff", 7, 48, 10, 0, 1, 8, 8},
        {"seven cells, jump held from the last takeoff", 7, 49, 10, 1, 0, 8, 8},
        // A tap: its release, the next frame, stops the press moving later,
        // and no earlier takeoff clears the pit: a window of one frame. The
        // release may move later freely (holding jump changes nothing),
        // never onto the press.
        {"six cells, a tap at the first takeoff", 6, 44, 1, 0, 0, 0, 8},
        {"six cells, a tap at the last takeoff", 6, 49, 1, 5, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draw(pit_room(c.cells));
        const tas::PlaybackFile file = words_file(running_jump(c.press, c.held));
        tas::RouteWindows w;
        std::string why;
        ASSERT_TRUE(tas::measure_file_windows(file, 0, tas::Goal::fruit, w, why)) << why;
        ASSERT_TRUE(w.passed);
        const tas::EdgeWindow* press = find_edge(w, c.press, kJumpButton);
        const tas::EdgeWindow* release = find_edge(w, c.press + c.held, kJumpButton);
        ASSERT_NE(press, nullptr);
        ASSERT_NE(release, nullptr);
        EXPECT_TRUE(press->press);
        EXPECT_FALSE(release->press);
        EXPECT_EQ(press->early, c.press_early);
        EXPECT_EQ(press->late, c.press_late);
        EXPECT_EQ(press->window(), 1 + c.press_early + c.press_late);
        EXPECT_EQ(release->early, c.release_early);
        EXPECT_EQ(release->late, c.release_late);
        EXPECT_LE(w.edges[static_cast<size_t>(w.tightest())].window(), press->window());
        // Right is pressed in the first word, which nothing may precede.
        const tas::EdgeWindow* run = find_edge(w, 0, TORVANE_BUTTON_RIGHT);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->early, 0);
    }
}

TEST_F(Windows, ARouteThatDiesOrNeverEntersIsNotMeasured) {
    draw(pit_room(7));
    tas::RouteWindows w;
    std::string why;
    ASSERT_TRUE(tas::measure_file_windows(words_file(running_jump(40, 10)), 0, tas::Goal::fruit, w, why));
    EXPECT_FALSE(w.passed) << "the jump falls short into the spikes";
    EXPECT_FALSE(tas::measure_file_windows(words_file(running_jump(48, 10)), 3, tas::Goal::fruit, w, why));
    EXPECT_NE(why.find("never enters room 3"), std::string::npos);
}

}  // namespace

namespace {

class WindowSearch : public Windows {
protected:
    std::unique_ptr<tas::Snapshot> entry() {
        tas::run_replay(words_file({}), tas::ReplayOptions{});
        std::unique_ptr<tas::Snapshot> s(new tas::Snapshot);
        s->save();
        return s;
    }
};

// Without a dash the seven-cell pit is cleared from two takeoffs only: a
// search asking for three frames finds no route over it, one asking for two
// does, and so does one in the six-cell pit. With a dash (a dash across the
// pit is easy to time) three frames are found too.
TEST_F(WindowSearch, FindsRoutesAsForgivingAsThePitAllowsAndNoMore) {
    struct Case {
        int cells, window, dashes;
        bool found;
        long nodes;
    } cases[] = {{6, 2, 0, true, 30000}, {7, 2, 0, true, 30000}, {7, 3, 0, false, 5000}, {7, 3, 1, true, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cells) + " cells, window " + std::to_string(c.window) + ", dashes " +
                     std::to_string(c.dashes));
        draw(pit_room(c.cells));
        const auto start = entry();
        tas::set_dash_capacity(*start, c.dashes);
        tas::SearchOptions o;
        o.goal = tas::Goal::fruit;
        o.min_window = c.window;
        o.max_nodes = c.nodes;
        o.arena_mb = 1024;
        o.max_frames = 120;
        // Words held as long as the window: the pit's two takeoffs are two
        // frames in a row, which words of three meet only now and then.
        o.hold = c.window;
        const tas::SearchResult r = tas::search_exit(*start, o);
        ASSERT_EQ(r.found, c.found) << r.stopped_by << " after " << r.stored << " states";
        if (!c.found) continue;
        EXPECT_GE(r.tightest, c.window);
        // Measured as the command measures it, from a file of the words.
        tas::RouteWindows w;
        std::string why;
        ASSERT_TRUE(tas::measure_file_windows(words_file(r.words), 0, tas::Goal::fruit, w, why)) << why;
        ASSERT_TRUE(w.passed);
        ASSERT_GE(w.tightest(), 0);
        EXPECT_GE(w.edges[static_cast<size_t>(w.tightest())].window(), c.window);
    }
}

}  // namespace
