// The six game buttons as bits of a button word: the host's button_state,
// every word of a playback file, the tools' and the tests' scripted words.
// Bit n is button n, the number HOSTCALL_BUTTON asks about (game/torvane.h).
#ifndef TORVANE_FACTS_BUTTONS_H
#define TORVANE_FACTS_BUTTONS_H

#include <stdint.h>

#include "torvane.h"

constexpr int kGameButtonCount = 6;

constexpr uint16_t button_bit(int button) { return static_cast<uint16_t>(1u << button); }

constexpr uint16_t kLeftBit = button_bit(TORVANE_BUTTON_LEFT);
constexpr uint16_t kRightBit = button_bit(TORVANE_BUTTON_RIGHT);
constexpr uint16_t kUpBit = button_bit(TORVANE_BUTTON_UP);
constexpr uint16_t kDownBit = button_bit(TORVANE_BUTTON_DOWN);
constexpr uint16_t kJumpBit = button_bit(TORVANE_BUTTON_JUMP);
constexpr uint16_t kDashBit = button_bit(TORVANE_BUTTON_DASH);
// Every game button at once; the bits above it are the host's own.
constexpr uint16_t kGameButtonBits = static_cast<uint16_t>(button_bit(kGameButtonCount) - 1u);

#endif
