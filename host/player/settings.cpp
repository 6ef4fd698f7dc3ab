/*
 * Provides the default key map, the key-to-button lookups and rebinding, and reads and writes the
 * settings as a text file of "name value" lines. read_settings overwrites a setting only when its
 * value parses, so anything missing or malformed keeps what the Settings already held.
 * write_settings writes every setting under the names and in the formats read_settings accepts.
 */
#include "settings.h"

#include <stdlib.h>
#include <string.h>

#include "key_bindings.h"

namespace {

// Names used after "keys." in the file, in button index order.
const char* const kButtonNames[kGameButtonCount] = {"left", "right", "up", "down", "jump", "dash"};

// Accepts only a whole decimal number within low..high; out is left untouched on failure.
bool parse_int(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_switch(const char* text, bool& out) {
    // The comma expression sets out, then returns true.
    if (strcmp(text, "on") == 0) return out = true, true;
    if (strcmp(text, "off") == 0) return out = false, true;
    return false;
}

// "29,6,17": up to three usages 1..255, at least one.
bool parse_keys(const char* text, int (&out)[kKeysPerButton]) {
    // Parsed into a local copy, so out changes only when the whole text is valid.
    int keys[kKeysPerButton] = {};
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        char* end = nullptr;
        const long v = strtol(p, &end, 10);
        // A value after every slot is filled fails the whole list rather than being dropped.
        if (end == p || v < 1 || v > 255 || count == kKeysPerButton) return false;
        keys[count++] = static_cast<int>(v);
        p = end;
        // Only a comma may follow a number; anything else rejects the list.
        if (*p == ',') ++p;
        else if (*p != '\0') return false;
    }
    if (count == 0) return false;
    memcpy(out, keys, sizeof keys);
    return true;
}

}  // namespace

// Fills slots in kKeyBindings order, each binding taking its button's first empty (0) slot.
// Bindings beyond kKeysPerButton for one button are dropped. This relies on a fresh KeyMap's slots
// being 0.
KeyMap default_key_map() {
    KeyMap keys;
    for (const KeyBinding& b : kKeyBindings) {
        for (int& slot : keys.usages[b.button]) {
            if (slot == 0) {
                slot = b.usage;
                break;
            }
        }
    }
    return keys;
}

Settings::Settings() : keys(default_key_map()) {}

// Sets bit b of the result when any key bound to button b is held, as reported by held with
// context.
uint16_t mapped_key_buttons(const KeyMap& keys, bool (*held)(int usage, const void* context), const void* context) {
    uint16_t buttons = 0;
    for (int b = 0; b < kGameButtonCount; ++b)
        for (int usage : keys.usages[b])
            if (usage != 0 && held(usage, context)) buttons = static_cast<uint16_t>(buttons | (1u << b));
    return buttons;
}

// Returns the first button holding usage, or -1.
int button_of_key(const KeyMap& keys, int usage) {
    for (int b = 0; b < kGameButtonCount; ++b)
        for (int k : keys.usages[b])
            if (k != 0 && k == usage) return b;
    return -1;
}

// Removes usage from every button, moving the remaining keys to the front of their rows. It then
// makes usage the only key of button, so that button's other keys are dropped. Example: with dash
// {27, 6}, binding 6 to up leaves dash {27} and up {6}. Out-of-range buttons and usages of 0 or
// less change nothing.
void bind_key(KeyMap& keys, int button, int usage) {
    if (button < 0 || button >= kGameButtonCount || usage <= 0) return;
    for (auto& row : keys.usages) {
        int kept[kKeysPerButton] = {};
        int n = 0;
        for (int k : row)
            if (k != 0 && k != usage) kept[n++] = k;
        memcpy(row, kept, sizeof kept);
    }
    int (&row)[kKeysPerButton] = keys.usages[button];
    memset(row, 0, sizeof row);
    row[0] = usage;
}

// Reads "name value" lines and returns how many were applied. It skips lines starting with '#',
// lines without two words, unknown names and bad values.
int read_settings(FILE* file, Settings& s) {
    char line[256];
    int used = 0;
    while (fgets(line, sizeof line, file)) {
        // Strips the line end so the value's checks see only its text.
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '#') continue;
        char name[64], value[64];
        if (sscanf(line, "%63s %63s", name, value) != 2) continue;
        bool ok = false;
        if (strcmp(name, "screen_shake") == 0) ok = parse_switch(value, s.screen_shake);
        else if (strcmp(name, "music_volume") == 0) ok = parse_int(value, 0, kVolumeSteps, s.music_volume);
        else if (strcmp(name, "effects_volume") == 0) ok = parse_int(value, 0, kVolumeSteps, s.effects_volume);
        else if (strcmp(name, "clock_and_counters") == 0) ok = parse_switch(value, s.show_counters);
        else if (strcmp(name, "controls_seen") == 0) ok = parse_switch(value, s.controls_seen);
        else if (strcmp(name, "game_speed") == 0) {
            int speed = 0;
            // Only the three speeds that next_game_speed cycles through are accepted.
            ok = parse_int(value, 1, 100, speed) && (speed == 100 || speed == 75 || speed == 50);
            if (ok) s.game_speed = speed;
        } else if (strncmp(name, "keys.", 5) == 0) {
            for (int b = 0; b < kGameButtonCount; ++b)
                if (strcmp(name + 5, kButtonNames[b]) == 0) ok = parse_keys(value, s.keys.usages[b]);
        }
        if (ok) ++used;
    }
    return used;
}

void write_settings(FILE* file, const Settings& s) {
    fprintf(file, "# Torvane settings; keys are USB keyboard usage numbers\n");
    fprintf(file, "screen_shake %s\n", s.screen_shake ? "on" : "off");
    fprintf(file, "music_volume %d\n", s.music_volume);
    fprintf(file, "effects_volume %d\n", s.effects_volume);
    fprintf(file, "clock_and_counters %s\n", s.show_counters ? "on" : "off");
    fprintf(file, "game_speed %d\n", s.game_speed);
    for (int b = 0; b < kGameButtonCount; ++b) {
        fprintf(file, "keys.%s ", kButtonNames[b]);
        const char* separator = "";
        for (int k : s.keys.usages[b]) {
            if (k == 0) continue;
            fprintf(file, "%s%d", separator, k);
            separator = ",";
        }
        fprintf(file, "\n");
    }
    fprintf(file, "controls_seen %s\n", s.controls_seen ? "on" : "off");
}

// Cycles 100, 75, 50; any other value goes to 100.
int next_game_speed(int speed) { return speed == 100 ? 75 : speed == 75 ? 50 : 100; }
