// The forgiving routes: for the rooms listed, a route from the state in
// which the committed climb enters the room that passes it with no press or
// release needing an exact frame: each may move at least one frame, later
// or earlier, with the room still passed. Built once per game library
// (plain and anchored balloons).
#include <gtest/gtest.h>
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "climb.h"
#include "playback.h"
#include "windows.h"

namespace {

const std::string kDir = TORVANE_REPLAY_DIR;
constexpr int kFirstRoom = 1;
constexpr int kLastRoom = 29;
constexpr int kLeastWindow = 2;
// The rooms with a forgiving route so far; room 16 has none yet: the
// window search found no route there whose every input has two frames.
const std::set<int> kRoomsWithForgivingRoute = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

std::string forgiving_path(int room) {
    char name[40];
    snprintf(name, sizeof name, "/forgiving/room_%02d.txt", room);
    return kDir + name;
}

TEST(ForgivingRoutes, EachPassesItsRoomWithNoFrameExactInput) {
    std::vector<uint16_t> climb;
    for (int room = kFirstRoom - 1; room < kFirstRoom; ++room) {
        std::vector<uint16_t> part;
        std::string error;
        ASSERT_TRUE(tas::read_room_part(kDir, room, part, error)) << error;
        climb.insert(climb.end(), part.begin(), part.end());
    }
    for (int room = kFirstRoom; room <= kLastRoom; ++room) {
        std::string error;
        std::vector<uint16_t> part;
        ASSERT_TRUE(tas::read_room_part(kDir, room, part, error)) << error;
        if (kRoomsWithForgivingRoute.count(room) == 0) {
            climb.insert(climb.end(), part.begin(), part.end());
            continue;
        }
        tas::PlaybackFile route;
        ASSERT_TRUE(tas::load_playback(forgiving_path(room).c_str(), route, error)) << error;
        tas::PlaybackFile file;
        file.words = climb;
        file.words.insert(file.words.end(), route.words.begin(), route.words.end());
        tas::RouteWindows windows;
        std::string why;
        ASSERT_TRUE(tas::measure_file_windows(file, room, tas::Goal::exit, windows, why)) << "room " << room << ": " << why;
        EXPECT_TRUE(windows.passed) << "room " << room << "'s forgiving route does not pass it";
        const int tightest = windows.tightest();
        if (windows.passed && tightest >= 0) {
            const tas::EdgeWindow& edge = windows.edges[static_cast<size_t>(tightest)];
            EXPECT_GE(edge.window(), kLeastWindow)
                << "room " << room << ": the " << tas::button_name(edge.button) << (edge.press ? " press" : " release")
                << " in frame " << edge.frame << " has a window of " << edge.window();
        }
        climb.insert(climb.end(), part.begin(), part.end());
    }
}

}  // namespace
