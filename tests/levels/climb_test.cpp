// The committed climb: every room's part of the main path leaves that room
// through its top in its last frame, without a death, and the last part
// touches the summit flag. Built once per game library (plain and anchored
// balloons), read and played with the toolkit's own code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "climb.h"
#include "playback.h"

namespace {

const std::string kDir = TORVANE_REPLAY_DIR;

TEST(Climb, EveryRoomsPartLeavesItThroughTheTopAndTheLastTouchesTheFlag) {
    std::vector<std::unique_ptr<tas::Snapshot>> entries;
    std::string broken;
    tas::climb_entry_states(kDir, tas::kLastClimbedRoom, entries, broken);
    ASSERT_EQ(broken, "");
    for (int room = 0; room <= tas::kLastClimbedRoom; ++room) {
        ASSERT_TRUE(entries[static_cast<size_t>(room)]) << "room " << room << " is not reached";
        std::vector<uint16_t> part;
        std::string error;
        ASSERT_TRUE(tas::read_room_part(kDir, room, part, error)) << error;
        EXPECT_TRUE(tas::part_clears_room(*entries[static_cast<size_t>(room)], part))
            << "room " << room << "'s part does not leave it in its last frame without a death";
    }
    const tas::SnapshotView summit = entries[tas::kSummitRoom]->view();
    EXPECT_EQ(summit.deaths(), 0);
    EXPECT_EQ(summit.i32(tas::off::dash_capacity), 2) << "the orb of room 16 is on the main path";
}

TEST(Climb, FullGameFileIsTheRoomsPartsInOrder) {
    std::vector<uint16_t> joined;
    for (int room = 0; room <= tas::kLastClimbedRoom; ++room) {
        std::vector<uint16_t> part;
        std::string error;
        ASSERT_TRUE(tas::read_room_part(kDir, room, part, error)) << error;
        joined.insert(joined.end(), part.begin(), part.end());
    }
    tas::PlaybackFile full;
    std::string error;
    ASSERT_TRUE(tas::load_playback((kDir + "/full_game.txt").c_str(), full, error)) << error;
    EXPECT_EQ(full.words, joined);
}

}  // namespace
