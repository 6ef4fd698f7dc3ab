// The game controller's actions and default buttons, without SDL: the
// desktop reads them through SDL's game controller, and the web page through
// the browser's standard gamepad layout, so both take them from here.
#ifndef TORVANE_CONTROLLER_BINDINGS_H
#define TORVANE_CONTROLLER_BINDINGS_H

#include <stdint.h>

#include "torvane.h"

// Action numbers are also bit numbers of the host's button word; 0 to 5 are
// the game's buttons.
enum InputAction : uint16_t {
    INPUT_LEFT = TORVANE_BUTTON_LEFT,
    INPUT_RIGHT = TORVANE_BUTTON_RIGHT,
    INPUT_UP = TORVANE_BUTTON_UP,
    INPUT_DOWN = TORVANE_BUTTON_DOWN,
    INPUT_JUMP = TORVANE_BUTTON_JUMP,
    INPUT_DASH = TORVANE_BUTTON_DASH,
    INPUT_SAVE = 6,
    INPUT_LOAD = 7,
    INPUT_EXIT = 8,
    INPUT_PAUSE = 9,
    INPUT_ACTION_COUNT = 10,
    INPUT_NONE = 255  // no action due; also the end marker of a controller map
};

// Controller buttons numbered as SDL's game controller numbers them (the
// numbers of the input configuration file; input.cpp checks them).
enum PadButton : int32_t {
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_Y,
    PAD_BACK,
    PAD_GUIDE,
    PAD_START,
    PAD_LEFT_STICK,
    PAD_RIGHT_STICK,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_BUTTON_COUNT
};

// Where a browser's standard gamepad layout puts each of those buttons.
constexpr int kStandardGamepadIndex[PAD_BUTTON_COUNT] = {0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15};

struct ControllerMapping {
    int32_t button;   // PadButton, -1 for an unknown name
    uint16_t action;  // InputAction, 255 ends the table
};

// The mappings a controller starts with, and the end marker.
constexpr ControllerMapping kDefaultControllerMap[] = {
    {PAD_DPAD_LEFT, INPUT_LEFT},
    {PAD_DPAD_RIGHT, INPUT_RIGHT},
    {PAD_DPAD_UP, INPUT_UP},
    {PAD_DPAD_DOWN, INPUT_DOWN},
    {PAD_A, INPUT_JUMP},
    {PAD_B, INPUT_DASH},
    {PAD_LEFT_SHOULDER, INPUT_SAVE},
    {PAD_RIGHT_SHOULDER, INPUT_LOAD},
    {PAD_GUIDE, INPUT_EXIT},
    {PAD_START, INPUT_PAUSE},
    {255, INPUT_NONE},
};
constexpr int kDefaultControllerMapSize = sizeof kDefaultControllerMap / sizeof kDefaultControllerMap[0];

#endif
