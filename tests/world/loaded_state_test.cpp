// A loaded block is taken as it is: counters and room numbers at the ends of
// their range wrap like 32-bit words instead of overflowing. The sanitizer
// build turns any overflow here into a failure.
#include <gtest/gtest.h>
#include <limits.h>

#include <functional>

#include "objects.h"
#include "rooms.h"
#include "world_fixture.h"

namespace {

fixed16 px(int n) { return fx_from_int(n); }

const std::initializer_list<const char*> kEmptyRoom = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "################"};

// Saves what the test set up, starts a different game, and loads the block
// back, so every value arrives through Torvane_VC_load_state.
void reload_through_a_block() {
    const std::vector<unsigned char> block = snapshot();
    Torvane_VC_begin();
    Torvane_VC_load_state(block.data());
    TestHost::get().log.clear();
}

GameObject& make(ObjectKind kind, int x, int y) {
    GameObject* o = create_object(kind, px(x), px(y));
    EXPECT_NE(o, nullptr);
    return *o;
}

const GameObject* first_of(int kind) {
    for (const GameObject& o : object_pool)
        if (o.active && o.kind == kind) return &o;
    return nullptr;
}

TEST(LoadedState, HugeRoomNumbersWrapInTheMapAndTheTitle) {
    struct Case {
        int32_t col, row;
        int map_x, map_y;
        const char* title;
    };
    const Case cases[] = {
        {0, INT32_MAX, 0, -16, "-700 m"},  // room -8
        {INT32_MAX, 0, -16, 0, "800 m"},   // room 7
        {INT32_MIN, INT32_MIN, 0, 0, "100 m"},
        {5, INT32_MIN + 1, 80, 16, "1400 m"},
    };
    for (const Case& c : cases) {
        enter_test_room(0, 0, kEmptyRoom);
        room_col = c.col;
        room_row = c.row;
        reload_through_a_block();
        // The banner stays blank for five draws, then shows the height.
        for (int i = 0; i < 6; ++i) Torvane_VC_render();
        const auto maps = TestHost::get().calls(HOSTCALL_MAP_DRAW);
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.back().args[0], c.map_x) << c.col << " " << c.row;
        EXPECT_EQ(maps.back().args[1], c.map_y) << c.col << " " << c.row;
        const auto prints = TestHost::get().calls(HOSTCALL_PRINT);
        ASSERT_FALSE(prints.empty());
        EXPECT_EQ(prints.front().text, c.title) << c.col << " " << c.row;
    }
}

TEST(LoadedState, LeavingTheLastColumnOrRowWraps) {
    enter_test_room(0, 0, kEmptyRoom);
    room_col = INT32_MAX;
    room_row = 2;
    advance_room();
    EXPECT_EQ(room_col, INT32_MIN);
    room_col = 7;
    room_row = INT32_MAX;
    advance_room();
    EXPECT_EQ(room_col, 0);
    EXPECT_EQ(room_row, INT32_MIN);
}

// Each counter below is loaded at its most negative value; counting it down
// once more wraps it, and the object acts as an expired counter says.
TEST(LoadedState, CountersAtTheirMinimumWrapAndExpire) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"chest with the key taken opens",
         [] {
             make(CHEST, 40, 64).timer = INT32_MIN;
             key_collected = true;
         },
         [] {
             EXPECT_EQ(first_of(CHEST), nullptr);
             EXPECT_NE(first_of(FRUIT), nullptr);
         }},
        {"life-up leaves", [] { make(LIFEUP, 40, 64).lifetime = INT32_MIN; },
         [] { EXPECT_EQ(first_of(LIFEUP), nullptr); }},
        {"crumbling floor falls",
         [] {
             GameObject& f = make(FALL_FLOOR, 40, 64);
             f.state = 1;
             f.delay = INT32_MIN;
         },
         [] {
             ASSERT_NE(first_of(FALL_FLOOR), nullptr);
             EXPECT_EQ(first_of(FALL_FLOOR)->state, 2);
         }},
        {"fallen floor comes back",
         [] {
             GameObject& f = make(FALL_FLOOR, 40, 64);
             f.state = 2;
             f.delay = INT32_MIN;
         },
         [] {
             ASSERT_NE(first_of(FALL_FLOOR), nullptr);
             EXPECT_EQ(first_of(FALL_FLOOR)->state, 0);
             EXPECT_EQ(first_of(FALL_FLOOR)->delay, INT32_MAX);
         }},
        {"landed spawn hands over",
         [] {
             GameObject& s = make(PLAYER_SPAWN, 40, 112);
             s.state = 2;
             s.delay = INT32_MIN;
         },
         [] {
             EXPECT_EQ(first_of(PLAYER_SPAWN), nullptr);
             EXPECT_NE(first_of(PLAYER), nullptr);
         }},
        {"room banner is taken down", [] { make(ROOM_TITLE, 0, 0).delay = INT32_MIN; },
         [] { EXPECT_EQ(first_of(ROOM_TITLE), nullptr); }},
        {"opening big chest keeps opening",
         [] {
             GameObject& c = make(BIG_CHEST, 40, 104);
             c.state = 1;
             c.timer = INT32_MIN;
             c.ray_count = 0;
         },
         [] {
             ASSERT_NE(first_of(BIG_CHEST), nullptr);
             EXPECT_EQ(first_of(BIG_CHEST)->timer, INT32_MAX);
             EXPECT_EQ(first_of(BIG_CHEST)->ray_count, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter_test_room(0, 0, kEmptyRoom);
        for (GameObject& slot : object_pool) slot.active = 0;
        c.setup();
        reload_through_a_block();
        run_frame(0);
        c.check();
    }
}

TEST(LoadedState, DeathCountWrapsAtItsMaximum) {
    enter_test_room(0, 0, kEmptyRoom);
    for (GameObject& slot : object_pool) slot.active = 0;
    make(PLAYER, 40, 200);  // below the room: it falls out and dies
    death_count = INT32_MAX;
    reload_through_a_block();
    run_frame(0);
    EXPECT_EQ(death_count, INT32_MIN);
}

// The orb's sparks, the key's spin and the flag's waving read the frame
// clock; a loaded clock far outside 0..29 still draws.
TEST(LoadedState, HugeFrameClockStillDraws) {
    for (int32_t clock : {INT32_MAX, INT32_MIN, 40000}) {
        enter_test_room(0, 0, kEmptyRoom);
        for (GameObject& slot : object_pool) slot.active = 0;
        make(ORB, 40, 40).speed_y = kFxZero;
        make(FLAG, 80, 40);
        clock_frames = clock;
        reload_through_a_block();
        Torvane_VC_render();
        EXPECT_EQ(TestHost::get().count(HOSTCALL_CIRCLE_FILL), 8) << clock;
        int flag_frames = 0;
        for (const LoggedCall& s : TestHost::get().calls(HOSTCALL_SPRITE))
            flag_frames += s.args[0] >= 118 && s.args[0] <= 120;
        EXPECT_EQ(flag_frames, 1) << clock;
    }
}

}  // namespace
