// The game's three questions, answered the one way every host answers them:
// is button b held, which tile is in a cell, is flag f of a tile set.
#ifndef TORVANE_ANSWERS_H
#define TORVANE_ANSWERS_H

#include <stdarg.h>
#include <stdint.h>

#include "facts/tiles.h"
#include "map_data.h"
#include "torvane.h"

// Bit (n mod 32) of a word as 0 or 1: a number the word has no bit for
// reads as 0, a negative one wraps (so -32 is bit 0).
inline int word_bit(uint32_t word, int n) { return static_cast<int>((word >> (static_cast<unsigned>(n) & 31u)) & 1u); }

// HOSTCALL_BUTTON: bit (b mod 32) of the 16-bit button word, so 16 to 31
// always read 0.
inline int button_answer(uint16_t buttons, int b) { return word_bit(buttons, b); }

// HOSTCALL_TILE_GET: the tile in cell (x, y) of a 128 x 64 row-major map.
// Cells off the map, and a missing map, read as the empty tile 0.
inline int tile_answer(const uint8_t* map, int x, int y) {
    if (!map || static_cast<unsigned>(x) >= static_cast<unsigned>(kMapColumns) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(kMapRows))
        return 0;
    return map[y * kMapColumns + x];
}

// HOSTCALL_TILE_FLAG: bit (f mod 32) of tile t's flag byte; tiles outside
// 0..127, and a missing table, have no flags.
inline int flag_answer(const uint8_t* flags, int t, int f) {
    if (!flags || static_cast<unsigned>(t) >= static_cast<unsigned>(kTileCount)) return 0;
    return word_bit(flags[t], f);
}

// What a host without a console answers from: a map, a flag table and a
// button word (the shipped map and table unless told otherwise).
struct GameAnswers {
    const uint8_t* map;
    const uint8_t* flags;
    uint16_t buttons = 0;

    // Constant: a file-scope GameAnswers is ready before any code runs, so
    // a host installed while other files are still starting keeps its map.
    constexpr GameAnswers() : map(kMountainMap), flags(tile_flag_table) {}
};

// Answers code when it is one of the three questions, reading its arguments
// from args; false, reading nothing, for every other code. Inline: the
// headless hosts ask it many times a frame.
inline bool answer_question(const GameAnswers& answers, int code, va_list args, int& answer) {
    switch (code) {
        case HOSTCALL_BUTTON: answer = button_answer(answers.buttons, va_arg(args, int)); return true;
        case HOSTCALL_TILE_GET: {
            const int x = va_arg(args, int), y = va_arg(args, int);
            answer = tile_answer(answers.map, x, y);
            return true;
        }
        case HOSTCALL_TILE_FLAG: {
            const int t = va_arg(args, int), f = va_arg(args, int);
            answer = flag_answer(answers.flags, t, f);
            return true;
        }
        default: return false;
    }
}

#endif
