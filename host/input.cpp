/*
 * Builds the per-frame button word from the keyboard and one game controller, and reads or writes
 * the text file that maps controller buttons to actions. Each frame input_begin_frame keeps the
 * last word and clears it, then keyboard_buttons and controller_update OR their bits in, and
 * controller_action compares the two words for rising edges. Controller mappings live in a fixed
 * table ended by an INPUT_NONE entry; it is filled with defaults at construction and replaced by
 * read_input_cfg.
 */
#include "input.h"

#include <stdlib.h>

#include <string>

#include "answers.h"
#include "facts/outside_names.h"
#include "key_bindings.h"
#include "log.h"
#include "user_files.h"

namespace {

// Indexed by action number, so the order must follow the INPUT_* actions; these words are also the
// configuration file's.
const char* const kActionNames[INPUT_ACTION_COUNT] = {
    "left", "right", "up", "down", "jump", "dash", "save", "load", "exit", "pause"};

static_assert(kDefaultControllerMapSize <= kControllerMapSize, "default mappings fit the table");
constexpr bool same_button(PadButton pad, SDL_GameControllerButton sdl) {
    return static_cast<int>(pad) == static_cast<int>(sdl);
}
// The pressed mask built in sample_controller uses SDL's button numbers as bit positions, so the
// game's pad numbering must match them.
static_assert(same_button(PAD_A, SDL_CONTROLLER_BUTTON_A) && same_button(PAD_BACK, SDL_CONTROLLER_BUTTON_BACK) &&
                  same_button(PAD_GUIDE, SDL_CONTROLLER_BUTTON_GUIDE) &&
                  same_button(PAD_START, SDL_CONTROLLER_BUTTON_START) &&
                  same_button(PAD_LEFT_SHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER) &&
                  same_button(PAD_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
              "pad buttons are numbered as SDL's game controller numbers them");

static_assert(kKeyBindings[0].usage == SDL_SCANCODE_LEFT && kKeyBindings[4].usage == SDL_SCANCODE_Z &&
                  kKeyBindings[9].usage == SDL_SCANCODE_F18,
              "SDL scancodes are USB HID usages");
static_assert(static_cast<int>(INPUT_LEFT) == TORVANE_BUTTON_LEFT &&
                  static_cast<int>(INPUT_DASH) == TORVANE_BUTTON_DASH,
              "the first actions are the game's buttons");

// fgets reads at most 148 characters of a line at a time.
constexpr int kCfgLineBuffer = 149;

// Bit action of a button word; for action 3 this is 0x0008.
uint16_t bit(unsigned action) { return static_cast<uint16_t>(1u << action); }

bool rising(uint16_t now, uint16_t previous, InputAction action) {
    // Set in now and clear in previous: a press that began this frame, not one held over.
    return (now & ~previous & bit(action)) != 0;
}

// Returns false when the open failed: nothing is sampled this frame then.
bool discover_controller(Input& input) {
    SDL_GameController*& game_controller = input.game_controller;
    if (game_controller) return true;
    // Each call without a controller spends one attempt, so after kControllerAttempts frames
    // without success the search stops for good.
    if (input.controller_attempts == 0) return false;
    --input.controller_attempts;
    const int count = SDL_NumJoysticks();
    printf("sdl reports %i controllers\n", count);
    for (int index = 0; index < count; ++index) {
        // Only the first joystick SDL recognises as a game controller is opened; a failed open
        // uses up this attempt.
        if (!SDL_IsGameController(index)) continue;
        game_controller = SDL_GameControllerOpen(index);
        if (!game_controller) {
            log_error("error opening controller: %s\n", SDL_GetError());
            return false;
        }
        const char* name = SDL_GameControllerName(game_controller);
        printf("picked controller: '%s'\n", name ? name : "");
        return true;
    }
    return false;
}

void sample_controller(Input& input) {
    SDL_GameController* game_controller = input.game_controller;
    uint32_t pressed = 0;
    // At most 32 buttons fit the 32-bit mask.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b) {
        if (SDL_GameControllerGetButton(game_controller, static_cast<SDL_GameControllerButton>(b)))
            pressed |= 1u << b;
    }
    // Both results are ORed in, so keyboard, mapped buttons and stick all press the same word.
    input.button_state |= mapped_buttons(input.controller_map, pressed);
    input.button_state |= stick_buttons(SDL_GameControllerGetAxis(game_controller, SDL_CONTROLLER_AXIS_LEFTX),
                                        SDL_GameControllerGetAxis(game_controller, SDL_CONTROLLER_AXIS_LEFTY));
}

}  // namespace

const char* input_action_name(int action) {
    if (action < 0 || action >= INPUT_ACTION_COUNT) return nullptr;
    return kActionNames[action];
}

uint16_t input_action_from_name(const char* word) {
    for (unsigned action = 0; action < INPUT_ACTION_COUNT; ++action)
        if (SDL_strcasecmp(word, kActionNames[action]) == 0) return static_cast<uint16_t>(action);
    return INPUT_NONE;
}

int input_button(const Input& input, int b) { return button_answer(input.button_state, b); }

void input_begin_frame(Input& input) {
    input.previous_button_state = input.button_state;
    input.button_state = 0;
}

uint16_t keyboard_buttons(const Uint8* keys, int numkeys) {
    uint16_t buttons = 0;
    if (!keys) return 0;
    // Several keys may set the same bit; bindings at or past numkeys are skipped.
    for (const KeyBinding& binding : kKeyBindings)
        if (binding.usage < numkeys && keys[binding.usage]) buttons |= bit(static_cast<unsigned>(binding.button));
    return buttons;
}

void input_read_keyboard(Input& input) {
    int numkeys = 0;
    const Uint8* keys = SDL_GetKeyboardState(&numkeys);
    input.button_state |= keyboard_buttons(keys, numkeys);
}

uint16_t stick_buttons(int16_t x, int16_t y) {
    uint16_t buttons = 0;
    // The thresholds are inclusive: x = -16384 presses left, -16383 does not.
    if (x <= -kStickThreshold) buttons |= bit(INPUT_LEFT);
    if (x >= kStickThreshold) buttons |= bit(INPUT_RIGHT);
    if (y <= -kStickThreshold) buttons |= bit(INPUT_UP);
    if (y >= kStickThreshold) buttons |= bit(INPUT_DOWN);
    return buttons;
}

uint16_t mapped_buttons(const ControllerMapping map[kControllerMapSize], uint32_t pressed) {
    uint16_t buttons = 0;
    // Stops at the first INPUT_NONE entry, the table's end marker.
    for (int i = 0; i < kControllerMapSize && map[i].action != INPUT_NONE; ++i) {
        const int32_t button = map[i].button;
        // An unknown button name reads as SDL_CONTROLLER_BUTTON_INVALID (-1), so such a mapping is
        // kept but never presses anything; actions past the table are skipped likewise.
        if (button < 0 || button >= 32 || map[i].action >= INPUT_ACTION_COUNT) continue;
        if (pressed & (1u << button)) buttons |= bit(map[i].action);
    }
    return buttons;
}

void controller_update(Input& input) {
    if (discover_controller(input)) sample_controller(input);
}

uint16_t controller_action(uint16_t now, uint16_t previous, bool have_saved_state) {
    // Checked in a fixed order, so two edges in one frame yield only the earlier; a load edge
    // without a saved state falls through to INPUT_NONE.
    if (rising(now, previous, INPUT_PAUSE)) return INPUT_PAUSE;
    if (rising(now, previous, INPUT_EXIT)) return INPUT_EXIT;
    if (rising(now, previous, INPUT_SAVE)) return INPUT_SAVE;
    if (rising(now, previous, INPUT_LOAD) && have_saved_state) return INPUT_LOAD;
    return INPUT_NONE;
}

void default_controller_map(ControllerMapping map[kControllerMapSize]) {
    // Only the first kDefaultControllerMapSize entries are written; the static_assert above keeps
    // them within the table.
    for (int i = 0; i < kDefaultControllerMapSize; ++i) map[i] = kDefaultControllerMap[i];
}

bool parse_input_cfg_line(const char* line, ControllerMapping map[kControllerMapSize], int* count) {
    // Comment lines, such as the header write_input_cfg writes, are skipped.
    if (line[0] == '#') return false;
    char action_word[31];
    char button_word[31];
    // The 30-character widths keep sscanf inside the 31-byte buffers; a line with fewer than two
    // words adds nothing.
    if (sscanf(line, "%30s %30s", action_word, button_word) != 2) return false;
    const uint16_t action = input_action_from_name(action_word);
    if (action == INPUT_NONE) return false;
    // The last entry is kept for the end marker.
    if (*count < 0 || *count >= kMaxControllerMappings) return false;
    printf("input cfg: %s -> %s\n", action_word, button_word);
    map[*count] = {SDL_GameControllerGetButtonFromString(button_word), action};
    ++*count;
    return true;
}

int read_input_cfg(FILE* file, ControllerMapping map[kControllerMapSize]) {
    // Read into a copy: a file that opens but cannot be read (a directory
    // does) keeps the mappings, like a file that does not open at all.
    ControllerMapping read[kControllerMapSize];
    int count = 0;
    char line[kCfgLineBuffer];
    // A line longer than the buffer reaches the parser in pieces, each read as a line of its own.
    while (count < kMaxControllerMappings && fgets(line, sizeof line, file))
        parse_input_cfg_line(line, read, &count);
    if (ferror(file)) return -1;
    // The end marker goes right after the last mapping; count is at most 29 here, so it fits the
    // 30-entry table.
    read[count].action = INPUT_NONE;
    // count + 1 entries are copied, the marker included; entries past it keep their old values but
    // are unreachable.
    for (int i = 0; i <= count; ++i) map[i] = read[i];
    return count;
}

void write_input_cfg(FILE* file, const ControllerMapping map[kControllerMapSize]) {
    // The header starts with '#', so reading the file back skips it.
    fputs("# in-game \tcontroller\n", file);
    for (int i = 0; i < kControllerMapSize && map[i].action != INPUT_NONE; ++i) {
        const char* action = input_action_name(map[i].action);
        const char* button =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(map[i].button));
        // An action without a word, or a button SDL cannot name, is written as an empty word; such
        // a line then has too few words to be read back.
        fprintf(file, "%s \t%s\n", action ? action : "", button ? button : "");
    }
}

const char* input_cfg_path() {
    const char* path = getenv(kInputCfgVariable);
    if (path) return path;
    // Installed, the file lives in the player's configuration folder.
    static const std::string in_user_folder = user_file(UserFolder::config, kInputCfgFile);
    return in_user_folder.c_str();
}

void load_input_cfg(Input& input) {
    const char* path = input_cfg_path();
    if (FILE* file = fopen(path, "r")) {
        // One that opens but cannot be read is not replaced either.
        read_input_cfg(file, input.controller_map);
        fclose(file);
        return;
    }
    // Only a file that cannot be opened for reading is created.
    FILE* file = fopen(path, "w");
    if (!file) return;
    printf("creating %s with default button mappings\n", kInputCfgFile);
    write_input_cfg(file, input.controller_map);
    fclose(file);
}
