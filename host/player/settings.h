// The player's settings, kept in a small text file of "name value" lines:
// screen shake, the two volumes, the clock and counters, the game speed, the
// keyboard keys of the six buttons, and whether the controls were shown.
#ifndef TORVANE_SETTINGS_H
#define TORVANE_SETTINGS_H

#include <stdint.h>
#include <stdio.h>

#include "facts/buttons.h"

constexpr int kKeysPerButton = 3;
constexpr int kVolumeSteps = 10;     // volumes run 0..10
constexpr int kGameSpeeds[] = {100, 75, 50};

// The keyboard's keys of each game button as USB HID usages (SDL's
// scancodes), 0 where a button has fewer keys.
struct KeyMap {
    int usages[kGameButtonCount][kKeysPerButton] = {};
};

struct Settings {
    bool screen_shake = true;
    int music_volume = kVolumeSteps;
    int effects_volume = kVolumeSteps;
    bool show_counters = false;
    int game_speed = 100;  // percent: 100, 75 or 50
    KeyMap keys;
    bool controls_seen = false;

    Settings();
};

// The keys of the built-in table.
KeyMap default_key_map();

// The game buttons held, as a button word, given a test for a key held.
uint16_t mapped_key_buttons(const KeyMap& keys, bool (*held)(int usage, const void* context), const void* context);

// The button whose key this is, or -1.
int button_of_key(const KeyMap& keys, int usage);

// Makes usage the only key of button, taking it away from any other button.
void bind_key(KeyMap& keys, int button, int usage);

// Reads "name value" lines over the defaults already in settings; unknown
// names, bad values and comments are skipped. Returns the count of lines used.
int read_settings(FILE* file, Settings& settings);
void write_settings(FILE* file, const Settings& settings);

// The next of 100, 75, 50 (then back to 100).
int next_game_speed(int speed);

#endif
