// The committed climb: every room's part of the main path leaves that room
// through its top, without a death, and the last part touches the summit
// flag. Built once per game library (plain and anchored balloons).
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "state.h"
#include "test_host.h"

namespace {

std::vector<uint8_t> read_words(const std::string& path) {
    std::vector<uint8_t> words;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return words;
    int v;
    while (fscanf(f, "%d,", &v) == 1) words.push_back(static_cast<uint8_t>(v));
    fclose(f);
    return words;
}

std::string room_file(int room) {
    char name[32];
    snprintf(name, sizeof name, "/rooms/room_%02d.txt", room);
    return std::string(TORVANE_REPLAY_DIR) + name;
}

const GameObject* flag_object() {
    for (const GameObject& o : object_pool)
        if (o.active && o.kind == FLAG) return &o;
    return nullptr;
}

TEST(Climb, EveryRoomsPartLeavesItThroughTheTopAndTheLastTouchesTheFlag) {
    TestHost& host = TestHost::get();
    host.reset();
    host.use_mountain_map();
    host.logging = false;
    start_game(8);
    start_climb();
    ASSERT_EQ(room_number(), 0);
    for (int room = 0; room <= 30; ++room) {
        const std::vector<uint8_t> words = read_words(room_file(room));
        ASSERT_FALSE(words.empty()) << room_file(room);
        for (uint8_t w : words) run_frame(w);
        EXPECT_EQ(death_count, 0) << "a death in room " << room;
        if (room < 30) {
            // advance_room is reached only through the top edge.
            ASSERT_EQ(room_number(), room + 1) << "room " << room << "'s part does not leave it";
        } else {
            const GameObject* flag = flag_object();
            ASSERT_NE(flag, nullptr);
            EXPECT_TRUE(flag->showing_stats) << "the summit part does not reach the flag";
        }
    }
    EXPECT_EQ(dash_capacity, 2) << "the orb of room 16 is on the main path";
}

TEST(Climb, FullGameFileIsTheRoomsPartsInOrder) {
    std::vector<uint8_t> joined;
    for (int room = 0; room <= 30; ++room) {
        const std::vector<uint8_t> part = read_words(room_file(room));
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(read_words(std::string(TORVANE_REPLAY_DIR) + "/full_game.txt"), joined);
}

}  // namespace
