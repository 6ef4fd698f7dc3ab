// The button word: keyboard keys, one game controller, the controller's
// own actions, and the input configuration file mapping its buttons.
#ifndef TORVANE_INPUT_H
#define TORVANE_INPUT_H

#include <SDL.h>
#include <stdint.h>
#include <stdio.h>

#include "controller_bindings.h"
#include "torvane.h"

constexpr int kControllerMapSize = 30;
constexpr int kMaxControllerMappings = kControllerMapSize - 1;
constexpr int kControllerAttempts = 30;
constexpr int16_t kStickThreshold = 16384;

// Resets map to the default mappings.
void default_controller_map(ControllerMapping map[kControllerMapSize]);

// The host's input state: the button word, the controller and its mappings.
struct Input {
    uint16_t button_state = 0;
    // button_state as it stood at the end of the previous frame.
    uint16_t previous_button_state = 0;
    ControllerMapping controller_map[kControllerMapSize] = {};
    SDL_GameController* game_controller = nullptr;
    int controller_attempts = kControllerAttempts;

    Input() { default_controller_map(controller_map); }
};

// The configuration file's action word for an action, or null.
const char* input_action_name(int action);
// The action a word names, ignoring case, or INPUT_NONE.
uint16_t input_action_from_name(const char* word);

// HOSTCALL_BUTTON: bit (b mod 32) of button_state as 0 or 1.
int input_button(const Input& input, int b);

// Frame step 3: previous_button_state = button_state; button_state = 0.
void input_begin_frame(Input& input);

// Game buttons held on the keyboard; keys is SDL's state array of numkeys
// entries (scancodes past its end count as released).
uint16_t keyboard_buttons(const Uint8* keys, int numkeys);
// Frame step 9 without playback: ORs the keyboard's buttons into button_state.
void input_read_keyboard(Input& input);

// Buttons the left stick presses (inclusive half-deflection thresholds).
uint16_t stick_buttons(int16_t x, int16_t y);
// Buttons the mapped controller buttons press. Bit b of pressed is set while
// SDL controller button b is down; buttons outside 0..31 never are.
uint16_t mapped_buttons(const ControllerMapping map[kControllerMapSize], uint32_t pressed);
// Frame step 6: looks for a controller while attempts remain, then samples
// the open one into button_state.
void controller_update(Input& input);

// The controller action a rising edge fires this frame, at most one, in
// the order pause, exit, save, load (load only with a saved state), or
// INPUT_NONE.
uint16_t controller_action(uint16_t now, uint16_t previous, bool have_saved_state);

// One line of the configuration file: a mapping is added at *count when the
// first word names an action. Returns true when a mapping was added.
bool parse_input_cfg_line(const char* line, ControllerMapping map[kControllerMapSize], int* count);
// Reads mappings from an open configuration file into map, replacing all of
// it (at most 29 mappings, then the end marker). Returns the count, or -1
// after a read error, which leaves map as it was.
int read_input_cfg(FILE* file, ControllerMapping map[kControllerMapSize]);
// Writes the header and one line per mapping of map.
void write_input_cfg(FILE* file, const ControllerMapping map[kControllerMapSize]);
// BRAMVIK_INPUT_CFG_PATH when set (even empty), else "bramvik-input-cfg.txt"
// (in a build made for installing, in the player's configuration folder).
const char* input_cfg_path();
// Frame step 5, first frame: reads the file into controller_map, or creates
// it with the current (default) mappings.
void load_input_cfg(Input& input);

#endif
