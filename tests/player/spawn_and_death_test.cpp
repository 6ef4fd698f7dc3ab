// The spawn's flight and handover, the kill, the burst and the restart.
#include "player_fixture.h"

namespace {

// One flight: the spawn goes into column 5 of the given row. Both updates are counted from 1, the
// first frame after entering the room. landing_update is the one that plays sound 5, and
// handover_update is the first one that finds a PLAYER.
struct SpawnCase {
    const char* name;
    int row;  // the spawn's cell row: it lands at y = 8 * row
    int landing_update;
    int handover_update;
};

class SpawnFlight : public PlayerScene, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnFlight, RisesOvershootsHoversLandsAndHandsOver) {
    const SpawnCase& c = GetParam();
    const char* e = "................";
    // A writable copy of an empty row, terminator included, so one cell can become the 'P'; column
    // 5 is what makes the final x 40.
    char spawn_row[17] = "................";
    spawn_row[5] = 'P';
    std::vector<const char*> rows(16, e);
    rows[c.row] = spawn_row;
    // load_room takes an initializer list, so the sixteen row pointers are spelled out; all rows
    // but the spawn row share the literal e.
    TestHost::get().load_room(0, 0, {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7],
                                     rows[8], rows[9], rows[10], rows[11], rows[12], rows[13], rows[14], rows[15]});
    enter_room(0, 0);
    // Entering plays only sound 4. The spawn starts at y 128, the height of sixteen 8-pixel rows,
    // whatever row it will land on.
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{4});
    const GameObject* spawn = find_kind(PLAYER_SPAWN);
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->y.raw, px(128).raw);

    int landed = 0, handed_over = 0, landing_sounds = 0;
    for (int u = 1; u <= 45 && !handed_over; ++u) {
        frame(0);
        const std::vector<int> sounds = TestHost::get().sounds();
        // Counted over every update, so a second landing sound fails the test even though landed
        // keeps only the last one.
        landing_sounds += static_cast<int>(std::count(sounds.begin(), sounds.end(), 5));
        if (has_sound(5)) {
            landed = u;
            EXPECT_EQ(find_kind(PLAYER_SPAWN)->y.raw, px(8 * c.row).raw);
            EXPECT_EQ(shake_frames, 5);
        }
        if (find_kind(PLAYER)) {
            handed_over = u;
        } else {
            const GameObject* flying = find_kind(PLAYER_SPAWN);
            ASSERT_NE(flying, nullptr);
            // Sprite 3 while flying and on the landing update itself, since u > landed is false
            // there; sprite 6 from the next update until the handover.
            EXPECT_EQ(flying->sprite.raw, px(landed && u > landed ? 6 : 3).raw) << "update " << u;
        }
    }
    EXPECT_EQ(landing_sounds, 1);
    EXPECT_EQ(landed, c.landing_update);
    EXPECT_EQ(handed_over, c.handover_update);
    EXPECT_EQ(find_kind(PLAYER_SPAWN), nullptr);
    const GameObject& p = player();
    EXPECT_EQ(p.x.raw, px(40).raw) << "the spawn never moves sideways";
    EXPECT_EQ(p.y.raw, px(8 * c.row).raw);
}

// In every case the handover comes six updates after the landing; row 12 gives y 96, row 8 gives y
// 64 and row 15 gives y 120.
INSTANTIATE_TEST_SUITE_P(Player, SpawnFlight,
                         ::testing::Values(SpawnCase{"landing_at_96", 12, 22, 28},
                                           SpawnCase{"landing_at_64", 8, 30, 36},
                                           // Within 16 pixels of the start: it brakes at once.
                                           SpawnCase{"landing_at_120", 15, 21, 27}),
                         CaseName());

// The same flight as the landing_at_96 case, now over a floor. After 27 updates the spawn still
// shows sprite 6, and the 28th update hands over.
TEST_F(PlayerScene, NewPlayerGetsItsFirstUpdateInTheHandoverFrame) {
    const char* e = "................";
    room({e, e, e, e, e, e, e, e, e, e, e, e, ".....P..........", "################", e, e});
    const GameObject* spawn = find_kind(PLAYER_SPAWN);
    ASSERT_NE(spawn, nullptr);
    for (int u = 1; u < 28; ++u) frame(0);
    ASSERT_EQ(find_kind(PLAYER), nullptr);
    EXPECT_EQ(find_kind(PLAYER_SPAWN)->sprite.raw, px(6).raw);
    const int smoke_before = count_kind(SMOKE);
    frame(0);
    const GameObject& p = player();
    EXPECT_EQ(p.sprite.raw, px(1).raw) << "standing, chosen by its first update";
    // was_grounded and the smoke puff show that the new player's own update ran in the handover
    // frame, not a frame later.
    EXPECT_TRUE(p.was_grounded);
    EXPECT_EQ(count_kind(SMOKE), smoke_before + 1) << "the landing puff of a player that starts on the ground";
    // Drawn in the same frame, hair reset to the player's own corner.
    const std::vector<LoggedCall> circles = TestHost::get().calls(HOSTCALL_CIRCLE_FILL);
    // Five filled circles come from this frame's drawing; only the first one's numbers are pinned.
    ASSERT_EQ(circles.size(), 5u);
    EXPECT_EQ(circles[0].describe(), "CIRCLE_FILL 41 98 2 8");
}

// Spikes pointing up on the floor, under a player standing at (62, 88).
class Death : public PlayerScene {
protected:
    // The spike sits in column 8, on the row above the floor; the player placed at x 62 dies on
    // its first update.
    void spike_floor() {
        const char* e = "................";
        room({e, e, e, e, e, e, e, e, e, e, e, "........^.......", "################", e, e, e});
        place(px(62), px(88));
    }
};

TEST_F(Death, BurstsIntoEightParticlesAndSchedulesARestart) {
    spike_floor();
    // Every burst slot is first made inactive with life 3, so the checks below prove that all
    // eight were rewritten.
    for (Particle& d : death_particles) {
        d.active = 0;  // a burst still showing is overwritten too
        d.life = px(3);
    }
    // Starting from 4 shows that the death adds one rather than setting the count.
    death_count = 4;
    TestHost::get().buttons = 0;
    Torvane_VC_step();
    EXPECT_EQ(death_count, 5);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{0});
    // The dead player leaves the pool, while scratch_object keeps a PLAYER at the death's x; the
    // rest of the update runs on that copy.
    EXPECT_EQ(find_kind(PLAYER), nullptr);
    EXPECT_EQ(scratch_object.kind, PLAYER);
    EXPECT_EQ(scratch_object.x.raw, px(62).raw);
    EXPECT_EQ(shake_frames, 10);
    EXPECT_EQ(sound_cooldown, 12);
    EXPECT_TRUE(restart_pending);
    EXPECT_EQ(restart_delay, 15);

    // s is 3 << 16 raw, and d is s divided by the square root of two and rounded, so every
    // particle has the same speed. Slot 0 goes straight down, and each next slot turns 45 degrees:
    // down-left, left, up-left, up, up-right, right, down-right.
    constexpr int32_t s = 0x30000, d = 139023;
    const int32_t speeds[8][2] = {{0, s}, {-d, d}, {-s, 0}, {-d, -d}, {0, -s}, {d, -d}, {s, 0}, {d, d}};
    for (int k = 0; k < 8; ++k) {
        const Particle& p = death_particles[k];
        EXPECT_TRUE(p.active) << k;
        // Every particle starts 4 pixels right of and below the player's (62, 88).
        EXPECT_EQ(p.x.raw, px(66).raw) << k;
        EXPECT_EQ(p.y.raw, px(92).raw) << k;
        EXPECT_EQ(p.life.raw, px(10).raw) << k;
        EXPECT_EQ(p.speed_x.raw, speeds[k][0]) << k;
        EXPECT_EQ(p.speed_y.raw, speeds[k][1]) << k;
    }

    Torvane_VC_render();
    int white = 0;
    bool straight_down = false;
    for (const LoggedCall& c : TestHost::get().calls(HOSTCALL_RECT_FILL)) {
        white += c.args[4] == 15;
        straight_down |= c.describe() == "RECT_FILL 64 93 67 96 15";
    }
    // Counting the fills whose last argument is 15 finds one white rectangle per particle.
    EXPECT_EQ(white, 8);
    EXPECT_TRUE(straight_down) << "particle 0 moved 3 down and drawn 1.8 either side";
}

// Dying does not end the update: the copy still lands and puffs smoke, yet sound 0 stays the only
// sound.
TEST_F(Death, TheRestOfTheDyingUpdateStillRunsOnTheCopy) {
    spike_floor();
    frame(0);
    EXPECT_EQ(death_count, 1);
    // The copy stands on the floor for the first time: its landing puff appears.
    EXPECT_EQ(count_kind(SMOKE), 1);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{0});
}

struct RestartCase {
    const char* name;
    uint8_t buttons;  // held in the update that dies
    int restart_frame;
};

class Restart : public Death, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, RebuildsTheRoomFifteenUpdatesAfterTheDeath) {
    const RestartCase& c = GetParam();
    spike_floor();
    TestHost::get().set_tile(2, 5, 1);  // the rebuilt room brings a spawn
    frame(c.buttons);
    ASSERT_EQ(death_count, 1);
    EXPECT_EQ(TestHost::get().sounds(), std::vector<int>{0}) << "the dying copy's sounds are silenced";
    int rebuilt = 0;
    // Frames are counted after the dying one; sound 4 marks the rebuilt room being entered.
    for (int f = 1; f <= 30 && !rebuilt; ++f) {
        frame(0);
        if (has_sound(4)) rebuilt = f;
    }
    EXPECT_EQ(rebuilt, c.restart_frame);
    EXPECT_FALSE(restart_pending);
    EXPECT_NE(find_kind(PLAYER_SPAWN), nullptr);
    // The restart itself adds no death.
    EXPECT_EQ(death_count, 1);
}

// The plain case restarts after restart_delay's 15 frames.
INSTANTIATE_TEST_SUITE_P(Player, Restart,
                         ::testing::Values(RestartCase{"plain", 0, 15},
                                           // The copy's dash still freezes two frames, which do not count.
                                           RestartCase{"dash_started_by_the_dying_copy", kDash | kRight, 17}),
                         CaseName());

// A dash with up in the dying update freezes 2 frames and leaves shake at 6, where a plain death
// sets 10.
TEST_F(Death, DashByTheDyingCopyReplacesTheShake) {
    spike_floor();
    frame(kDash | kUp);
    EXPECT_EQ(death_count, 1);
    EXPECT_EQ(freeze_frames, 2);
    EXPECT_EQ(shake_frames, 6);
    EXPECT_TRUE(dashed_in_room);
}

}  // namespace
