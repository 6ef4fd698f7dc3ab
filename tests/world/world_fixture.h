// Small helpers shared by the world tests.
#ifndef TORVANE_WORLD_FIXTURE_H
#define TORVANE_WORLD_FIXTURE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "rooms.h"
#include "state.h"
#include "test_host.h"

// A fresh game whose room (col, row) is drawn from text rows and entered,
// with the log cleared.
inline void enter_test_room(int col, int row, std::initializer_list<const char*> rows) {
    TestHost::get().reset();
    start_game();
    TestHost::get().load_room(col, row, rows);
    enter_room(col, row);
    TestHost::get().log.clear();
}

// A fresh game on the title screen over an empty map.
inline void fresh_game() {
    TestHost::get().reset();
    start_game();
    TestHost::get().log.clear();
}

inline std::vector<unsigned char> snapshot() {
    std::vector<unsigned char> block(Torvane_VC_state_size());
    Torvane_VC_save_state(block.data());
    return block;
}

inline int live_objects() {
    int n = 0;
    for (const GameObject& o : object_pool) n += o.active;
    return n;
}

inline std::vector<int> live_kinds() {
    std::vector<int> kinds;
    for (const GameObject& o : object_pool)
        if (o.active) kinds.push_back(o.kind);
    return kinds;
}

// The logged calls described one per line, for readable comparisons.
inline std::vector<std::string> described(const std::vector<LoggedCall>& calls) {
    std::vector<std::string> out;
    for (const LoggedCall& c : calls) out.push_back(c.describe());
    return out;
}

#endif
