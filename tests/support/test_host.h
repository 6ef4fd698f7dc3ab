// A host for the game's tests: answers tiles and flags from an in-test map,
// buttons from a scripted word, and logs every other call with its arguments.
#ifndef TORVANE_TEST_HOST_H
#define TORVANE_TEST_HOST_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "facts/buttons.h"
#include "facts/playback.h"
#include "facts/tiles.h"
#include "torvane.h"

struct LoggedCall {
    int code;
    std::vector<int> args;  // every int argument, in order
    std::string text;       // HOSTCALL_PRINT only

    std::string describe() const;  // "SPRITE 1 8 96 1 1 0 0"
};

// The scripted word's button bits, by short names.
constexpr uint8_t kLeft = kLeftBit, kRight = kRightBit, kUp = kUpBit, kDown = kDownBit, kJump = kJumpBit,
                  kDash = kDashBit;

class TestHost {
public:
    TestHost();
    static TestHost& get();
    static int callback(int code, ...);

    // Empty map, shipped flag table, no buttons, empty log, logging on.
    void reset();
    // The shipped mountain map.
    void use_mountain_map();
    void set_tile(int cell_x, int cell_y, int tile);
    int tile(int cell_x, int cell_y) const;
    // Draws a room from 16 rows of 16 characters in the level files' legend
    // (levels/README.md): the fixed symbols as they are, # one ground tile
    // (32), % one ice tile (66), : the rock wall behind (40), , a plant (60).
    void load_room(int room_col, int room_row, std::initializer_list<const char*> rows);

    uint8_t buttons = 0;
    bool logging = true;
    std::vector<LoggedCall> log;
    uint8_t flags[kTileCount] = {};

    // Logged calls with the given code.
    std::vector<LoggedCall> calls(int code) const;
    int count(int code) const;
    std::vector<int> sounds() const;

private:
    uint8_t map_[kMapBytes] = {};
};

// Installs the test host, loads the pristine state, seeds and begins. The
// host's map, flags and buttons are left as the test set them.
void start_game(uint32_t seed = kPlaybackSeed);
// One frame: step then render.
void run_frame(uint8_t buttons);
void run_frames(int n, uint8_t buttons);
// Presses jump on the title and runs until room 0 is entered.
void start_climb();

#endif
