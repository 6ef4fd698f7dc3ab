// The keyboard's game buttons. Keys are USB HID usage numbers: SDL's
// scancodes are these very numbers, and a browser names the same keys by
// KeyboardEvent.code, so the desktop and the web page read one table.
#ifndef TORVANE_KEY_BINDINGS_H
#define TORVANE_KEY_BINDINGS_H

#include "torvane.h"

struct KeyBinding {
    int usage;   // USB HID keyboard usage
    int button;  // TORVANE_BUTTON_*
};

// The third dash key is F18 (usage 109), not M (16).
constexpr KeyBinding kKeyBindings[] = {
    {80, TORVANE_BUTTON_LEFT},  // left arrow
    {79, TORVANE_BUTTON_RIGHT}, // right arrow
    {82, TORVANE_BUTTON_UP},    // up arrow
    {81, TORVANE_BUTTON_DOWN},  // down arrow
    {29, TORVANE_BUTTON_JUMP},  // Z
    {6, TORVANE_BUTTON_JUMP},   // C
    {17, TORVANE_BUTTON_JUMP},  // N
    {27, TORVANE_BUTTON_DASH},  // X
    {25, TORVANE_BUTTON_DASH},  // V
    {109, TORVANE_BUTTON_DASH}, // F18
};
constexpr int kKeyBindingCount = sizeof kKeyBindings / sizeof kKeyBindings[0];

// Keys the host answers itself besides the game buttons' keys (the menu,
// the start's notices), by the same numbers.
namespace key_usage {
constexpr int kReturn = 40;
constexpr int kEscape = 41;
constexpr int kBackspace = 42;
constexpr int kDelete = 76;
constexpr int kRight = 79;
constexpr int kLeft = 80;
constexpr int kDown = 81;
constexpr int kUp = 82;
}  // namespace key_usage

// F9 (usage 66) held this many frames in a row resets the game.
constexpr int kResetHoldFrames = 30;

#endif
