// Scenarios for the player: a room drawn as text, a player put in it, frames
// run with scripted buttons.
#ifndef TORVANE_PLAYER_FIXTURE_H
#define TORVANE_PLAYER_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "objects.h"
#include "rooms.h"
#include "state.h"
#include "test_host.h"

inline constexpr fixed16 px(int n) { return fx_from_int(n); }

inline GameObject* find_kind(ObjectKind kind) {
    for (GameObject& o : object_pool)
        if (o.active && o.kind == kind) return &o;
    return nullptr;
}

inline int count_kind(ObjectKind kind) {
    int n = 0;
    for (const GameObject& o : object_pool) n += o.active && o.kind == kind;
    return n;
}

inline bool has_sound(int n) {
    const std::vector<int> s = TestHost::get().sounds();
    return std::find(s.begin(), s.end(), n) != s.end();
}

// Shipped flag table, empty map, no buttons; then the title as after a reset.
inline void fresh_game() {
    TestHost::get().reset();
    start_game();
}

// Names parameterised cases after their name field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
        return param_info.param.name;
    }
};

class PlayerScene : public ::testing::Test {
protected:
    void SetUp() override { fresh_game(); }

    // Room 0 from text rows, entered at once; the log starts empty.
    void room(std::initializer_list<const char*> rows) {
        TestHost::get().load_room(0, 0, rows);
        enter_room(0, 0);
        TestHost::get().log.clear();
    }

    void empty_room() {
        room({"................", "................", "................", "................",
              "................", "................", "................", "................",
              "................", "................", "................", "................",
              "................", "................", "................", "................"});
    }

    // A floor across row 12: a player stands on it at y 88.
    void floor_room() {
        room({"................", "................", "................", "................",
              "................", "................", "................", "................",
              "................", "................", "................", "................",
              "################", "################", "################", "################"});
    }

    // A player as the spawn would hand it over, with nothing run yet.
    GameObject& place(fixed16 x, fixed16 y) { return *create_object(PLAYER, x, y); }

    // The live player; it moves down a slot when the room title goes.
    GameObject& player() {
        GameObject* p = find_kind(PLAYER);
        EXPECT_NE(p, nullptr);
        return p ? *p : scratch_object;
    }

    // One frame with a fresh log, so each frame's calls can be read alone.
    void frame(uint8_t buttons) {
        TestHost::get().log.clear();
        run_frame(buttons);
    }
};

#endif
