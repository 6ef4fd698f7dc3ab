// Fair arrivals: a player who walks into a room holding one thing (or
// nothing) for its first two seconds is not killed by it. Each room is
// entered as the committed climb enters it, so the check sees the room
// with the clock, fruit and dashes the climb brings.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "state.h"
#include "test_host.h"
#include "torvane.h"

namespace {

// The rooms checked: every played room but room 0, the first room as it
// has always been, kept tile for tile: a jump to the right on arrival lands
// in its spike pit; it is played through but not held to this.
constexpr int kFirstRoomChecked = 1;
constexpr int kRoomsChecked = 30;
constexpr int kHeldFrames = 60;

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

struct Held {
    uint8_t buttons;
    const char* name;
};

constexpr Held kHeld[] = {
    {0, "nothing"},          {kLeft, "left"},
    {kRight, "right"},       {kJump, "jump"},
    {kJump | kLeft, "jump+left"}, {kJump | kRight, "jump+right"},
};

TEST(Arrival, NoHeldInputKillsInTheFirstTwoSeconds) {
    TestHost& host = TestHost::get();
    host.reset();
    host.use_mountain_map();
    host.logging = false;
    start_game(8);
    start_climb();
    std::vector<unsigned char> entry(Torvane_VC_state_size());
    for (int room = 0; room < kRoomsChecked; ++room) {
        ASSERT_EQ(room_number(), room);
        Torvane_VC_save_state(entry.data());
        for (const Held& held : kHeld) {
            if (room < kFirstRoomChecked) break;
            Torvane_VC_load_state(entry.data());
            const int deaths = death_count;
            for (int f = 0; f < kHeldFrames && death_count == deaths; ++f) run_frame(held.buttons);
            EXPECT_EQ(death_count, deaths) << "room " << room << " kills a player holding " << held.name;
        }
        Torvane_VC_load_state(entry.data());
        const std::vector<uint8_t> words = read_words(room_file(room));
        ASSERT_FALSE(words.empty()) << room_file(room);
        for (uint8_t w : words) run_frame(w);
    }
}

}  // namespace
