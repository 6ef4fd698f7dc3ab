// A run is fully determined by its seed and buttons: the same inputs give
// the same state every frame, and a saved state replays the same calls.
#include <gtest/gtest.h>
#include <string.h>

#include <random>

#include "world_fixture.h"

namespace {

// FNV-1a over 8-byte words: fast enough for a state every frame.
uint64_t state_hash(const std::vector<unsigned char>& bytes) {
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        memcpy(&word, &bytes[i], 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Buttons held for a few frames at a time, like a restless player.
class RandomButtons {
public:
    explicit RandomButtons(uint32_t seed) : rng_(seed) {}
    uint8_t next() {
        if (hold_ == 0) {
            word_ = static_cast<uint8_t>(rng_() & 63u);
            hold_ = 1 + static_cast<int>(rng_() % 12u);
        }
        --hold_;
        return word_;
    }

private:
    std::mt19937 rng_;
    uint8_t word_ = 0;
    int hold_ = 0;
};

// Room 0 of the mountain, from a given game seed, ids counted from zero as
// in a fresh process.
void start_mountain(uint32_t seed) {
    TestHost::get().reset();
    TestHost::get().use_mountain_map();
    next_object_id = 0;
    start_game(seed);
    start_climb();
    ASSERT_EQ(room_number(), 0);
}

TEST(Determinism, SameSeedAndButtonsGiveTheSameStateEveryFrame) {
    constexpr int kFrames = 100000;
    std::vector<uint64_t> first(kFrames);
    std::vector<unsigned char> first_final;
    for (int run = 0; run < 2; ++run) {
        start_mountain(12345);
        TestHost::get().logging = false;
        RandomButtons buttons(777);
        for (int frame = 0; frame < kFrames; ++frame) {
            run_frame(buttons.next());
            const uint64_t h = state_hash(snapshot());
            if (run == 0) {
                first[frame] = h;
            } else if (h != first[frame]) {
                FAIL() << "states part at frame " << frame;
            }
        }
        if (run == 0)
            first_final = snapshot();
        else
            EXPECT_EQ(snapshot(), first_final);
    }
    TestHost::get().logging = true;
}

TEST(Determinism, LoadingASavedStateReplaysTheSameCalls) {
    std::mt19937 pick(2024);
    for (int trial = 0; trial < 3; ++trial) {
        start_mountain(static_cast<uint32_t>(pick()));
        TestHost::get().logging = false;
        RandomButtons lead_in(static_cast<uint32_t>(pick()));
        const int save_frame = static_cast<int>(pick() % 3000u);
        for (int frame = 0; frame < save_frame; ++frame) run_frame(lead_in.next());

        const std::vector<unsigned char> saved = snapshot();
        const uint32_t after_seed = static_cast<uint32_t>(pick());
        std::vector<std::vector<std::string>> streams;
        for (int pass = 0; pass < 2; ++pass) {
            Torvane_VC_load_state(saved.data());
            TestHost::get().logging = true;
            TestHost::get().log.clear();
            RandomButtons after(after_seed);
            for (int frame = 0; frame < 1500; ++frame) run_frame(after.next());
            streams.push_back(described(TestHost::get().log));
        }
        EXPECT_FALSE(streams[0].empty());
        ASSERT_EQ(streams[0].size(), streams[1].size()) << "saved at frame " << save_frame;
        EXPECT_TRUE(streams[0] == streams[1]) << "saved at frame " << save_frame;
    }
}

}  // namespace
