// A host for the game's tests: answers tiles and flags from an in-test map,
// buttons from a scripted word, and logs every other call with its arguments.
#ifndef TORVANE_TEST_HOST_H
#define TORVANE_TEST_HOST_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "torvane.h"

struct LoggedCall {
    int code;
    std::vector<int> args;  // every int argument, in order
    std::string text;       // HOSTCALL_PRINT only

    std::string describe() const;  // "SPRITE 1 8 96 1 1 0 0"
};

// Button bits of the scripted word: bit n is button n.
constexpr uint8_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8, kJump = 16, kDash = 32;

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
    // Draws a room from 16 rows of 16 characters through the legend below.
    //   .  empty       #  solid ground (32)   P  spawn (1)      i  ice (66)
    //   ^  spike up 17 v  spike down 27       >  spike right 43 <  spike left 59
    //   S  spring 18   B  balloon 22          F  fall floor 23  f  fruit 26
    //   w  fly fruit 28 W fake wall 64        k  key 8          c  chest 20
    //   M  message 86  C  big chest 96        G  flag 118
    //   =  platform moving left (11)          +  platform moving right (12)
    //   d  scenery drawn behind (40)
    void load_room(int room_col, int room_row, std::initializer_list<const char*> rows);

    uint8_t buttons = 0;
    bool logging = true;
    std::vector<LoggedCall> log;
    uint8_t flags[128] = {};

    // Logged calls with the given code.
    std::vector<LoggedCall> calls(int code) const;
    int count(int code) const;
    std::vector<int> sounds() const;

private:
    uint8_t map_[128 * 64] = {};
};

// Installs the test host, loads the pristine state, seeds and begins. The
// host's map, flags and buttons are left as the test set them.
void start_game(uint32_t seed = 8);
// One frame: step then render.
void run_frame(uint8_t buttons);
void run_frames(int n, uint8_t buttons);
// Presses jump on the title and runs until room 0 is entered.
void start_climb();

#endif
