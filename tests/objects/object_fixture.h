// Helpers for the level object tests: fixture rooms drawn as text, a held
// "puppet" player that the test places by hand, and log queries.
#ifndef TORVANE_OBJECT_FIXTURE_H
#define TORVANE_OBJECT_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "collision.h"
#include "objects.h"
#include "rooms.h"
#include "state.h"
#include "test_host.h"

inline TestHost& host() { return TestHost::get(); }

// A fresh game in room (col, row), drawn from text rows and entered; the
// room title made on entry is removed so slots start with the map's objects.
inline void enter_fixture_room(int col, int row, std::initializer_list<const char*> rows) {
    host().reset();
    start_game();
    host().load_room(col, row, rows);
    enter_room(col, row);
    for (GameObject& o : object_pool)
        if (o.active && o.kind == ROOM_TITLE) remove_object(o);
    host().log.clear();
}

inline const char* const kEmptyRow = "................";

inline void enter_empty_room(int col = 0, int row = 0) {
    enter_fixture_room(col, row, {kEmptyRow});
}

inline fixed16 fx(int n) { return fx_from_int(n); }

// The nth live object of a kind in slot order, or null.
inline GameObject* find_kind(ObjectKind kind, int nth = 0) {
    for (GameObject& o : object_pool)
        if (o.active && o.kind == kind && nth-- == 0) return &o;
    return nullptr;
}

inline int count_kind(ObjectKind kind) {
    int n = 0;
    for (const GameObject& o : object_pool) n += o.active && o.kind == kind;
    return n;
}

inline int live_object_count() {
    int n = 0;
    for (const GameObject& o : object_pool) n += o.active;
    return n;
}

// A player whose own update does nothing (the big chest's hold), so only
// the objects under test move it. Its box is the player's: 1, 3, 6 x 5.
inline GameObject* puppet(fixed16 x, fixed16 y) {
    player_on_hold = true;
    GameObject* p = create_object(PLAYER, x, y);
    p->stops_at_solids = 0;
    return p;
}

inline void frame(uint8_t buttons = 0) { run_frame(buttons); }
inline void frames(int n, uint8_t buttons = 0) { run_frames(n, buttons); }

// Sprite calls of the log as "n x y flip_x", for one sprite number.
inline std::vector<std::string> sprites_drawn(int n) {
    std::vector<std::string> out;
    for (const LoggedCall& c : host().calls(HOSTCALL_SPRITE))
        if (c.args[0] == n)
            out.push_back(std::to_string(c.args[0]) + " " + std::to_string(c.args[1]) + " " +
                          std::to_string(c.args[2]) + " " + std::to_string(c.args[5]));
    return out;
}

inline int times_drawn(int n) { return static_cast<int>(sprites_drawn(n).size()); }

inline int sound_count(int n) {
    int k = 0;
    for (int s : host().sounds()) k += s == n;
    return k;
}

inline std::vector<std::string> printed_texts() {
    std::vector<std::string> out;
    for (const LoggedCall& c : host().calls(HOSTCALL_PRINT)) out.push_back(c.text);
    return out;
}

// Names the cases of a parameterised test after their name member.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& i) const {
        return i.param.name;
    }
};

// Fills every free slot with an idle object (a spring off in a corner).
inline void fill_pool() {
    while (live_object_count() < kPoolSlots) create_object(SPRING, fx(-40), fx(-40));
}

#endif
