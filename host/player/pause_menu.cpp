/*
 * Keeps the pause menu's page and cursor, turns each input into a MenuAction for the caller to
 * carry out, and draws the current page as a box of text lines. menu_input moves the cursor,
 * changes options in the shared Settings in place and switches pages. A choose on a key line sets
 * waiting_button; from then on menu_input ignores everything until menu_key_chosen binds or
 * cancels the key. The line enums follow the order of the lines draw_menu writes for each page,
 * because the same cursor index picks both the drawn highlight and the action.
 */
#include "pause_menu.h"

#include <stdio.h>
#include <string.h>

#include "console.h"
#include "key_bindings.h"

namespace {

constexpr int kMenuTop = 19;  // the first row below the pause box
// Pixel rows per text line, used both for a box's height and for each line's y.
constexpr int kLineHeight = 7;

const char* const kMainLines[] = {"continue", "retry room", "options", "controls"};  // and quit
// kMainCount is 5: the four fixed lines plus quit, which is kQuit and reaches the default case
// when chosen.
enum MainLine { kContinue, kRetry, kOptions, kControls, kQuit, kMainCount };
// Options lines in the order they are drawn; kOptionsBack is last, so kOptionCount is 7.
enum OptionLine { kShake, kMusic, kEffects, kCounters, kSpeed, kKeys, kOptionsBack, kOptionCount };
const char* const kButtonLabels[kGameButtonCount] = {"left", "right", "up", "down", "jump", "dash"};
// The keys page lists one line per button and then back, so back's index equals the button count.
constexpr int kKeysBack = kGameButtonCount;

// Lines on a page, used to wrap the cursor; the controls page counts as one line because only its
// back line can be chosen.
int line_count(MenuPage page) {
    switch (page) {
        case MenuPage::main: return kMainCount;
        case MenuPage::options: return kOptionCount;
        case MenuPage::keys: return kGameButtonCount + 1;
        case MenuPage::controls: return 1;
    }
    return 1;
}

// Changing page always sets the cursor too, so it never points past the new page's lines.
void go_to(PauseMenu& menu, MenuPage page, int cursor) {
    menu.page = page;
    menu.cursor = cursor;
}

// Adds by and clamps to 0..kVolumeSteps, so a step past either end leaves the volume where it is.
int step_volume(int volume, int by) {
    const int v = volume + by;
    return v < 0 ? 0 : v > kVolumeSteps ? kVolumeSteps : v;
}

// Left and right change the option under the cursor; choose changes it
// forward. Returns whether anything changed.
bool change_option(Settings& s, int line, int by) {
    switch (line) {
        // Switches flip whatever the direction, so left, right and choose all toggle them.
        case kShake: s.screen_shake = !s.screen_shake; return true;
        case kCounters: s.show_counters = !s.show_counters; return true;
        case kMusic: {
            const int v = step_volume(s.music_volume, by);
            // No change is reported at the clamped ends, so a press at 0 or at the top yields
            // MenuAction::none.
            const bool changed = v != s.music_volume;
            s.music_volume = v;
            return changed;
        }
        case kEffects: {
            const int v = step_volume(s.effects_volume, by);
            const bool changed = v != s.effects_volume;
            s.effects_volume = v;
            return changed;
        }
        case kSpeed:
            // With three speeds in the cycle 100, 75, 50, two forward steps make one step back:
            // from 75, next gives 50 and then 100.
            s.game_speed = by > 0 ? next_game_speed(s.game_speed) : next_game_speed(next_game_speed(s.game_speed));
            return true;
        // The keys and back lines change nothing here.
        default: return false;
    }
}

// Builds the space-separated names of a button's keys into out, skipping empty (0) slots. strncat
// is limited to the room left in out, so a long list is cut at size-1 characters; a button with no
// keys reads "none".
void key_list(const int (&usages)[kKeysPerButton], KeyNamer key_name, char* out, size_t size) {
    out[0] = '\0';
    for (int k : usages) {
        if (k == 0) continue;
        // A space goes before every name but the first.
        if (out[0] != '\0') strncat(out, " ", size - strlen(out) - 1);
        strncat(out, key_name(k), size - strlen(out) - 1);
    }
    if (out[0] == '\0') snprintf(out, size, "none");
}

}  // namespace

void open_menu(PauseMenu& menu) {
    menu.page = MenuPage::main;
    menu.cursor = 0;
    menu.waiting_button = -1;
}

MenuAction menu_input(PauseMenu& menu, Settings& settings, MenuInput input) {
    // While a key is awaited the menu ignores navigation; only menu_key_chosen ends the wait.
    if (menu.waiting_button >= 0) return MenuAction::none;
    const int count = line_count(menu.page);
    switch (input) {
        // Adding count-1 before the modulo keeps the result non-negative: on the five-line main
        // page, up from 0 gives (0+4)%5 = 4, the quit line.
        case MenuInput::up: menu.cursor = (menu.cursor + count - 1) % count; return MenuAction::none;
        case MenuInput::down: menu.cursor = (menu.cursor + 1) % count; return MenuAction::none;
        // Back returns to the line that opened the page: keys to the keys line of options, options
        // and controls to their own lines on main. Back on main resumes.
        case MenuInput::back:
            if (menu.page == MenuPage::main) return MenuAction::resume;
            if (menu.page == MenuPage::keys) go_to(menu, MenuPage::options, kKeys);
            else go_to(menu, MenuPage::main, menu.page == MenuPage::options ? kOptions : kControls);
            return MenuAction::none;
        case MenuInput::left:
        case MenuInput::right:
            // Only the options page has values to step.
            if (menu.page != MenuPage::options) return MenuAction::none;
            return change_option(settings, menu.cursor, input == MenuInput::right ? 1 : -1)
                       ? MenuAction::settings_changed
                       : MenuAction::none;
        // Choose is handled per page below.
        case MenuInput::choose: break;
    }
    switch (menu.page) {
        case MenuPage::main:
            switch (menu.cursor) {
                case kContinue: return MenuAction::resume;
                case kRetry: return MenuAction::retry_room;
                case kOptions: go_to(menu, MenuPage::options, 0); return MenuAction::none;
                case kControls: go_to(menu, MenuPage::controls, 0); return MenuAction::none;
                // kQuit, the only line past controls.
                default: return MenuAction::quit;
            }
        case MenuPage::options:
            if (menu.cursor == kKeys) {
                go_to(menu, MenuPage::keys, 0);
                return MenuAction::none;
            }
            if (menu.cursor == kOptionsBack) {
                go_to(menu, MenuPage::main, kOptions);
                return MenuAction::none;
            }
            // Volumes go up with choose and come round to 0 after the top.
            if ((menu.cursor == kMusic && settings.music_volume == kVolumeSteps) ||
                (menu.cursor == kEffects && settings.effects_volume == kVolumeSteps))
                return change_option(settings, menu.cursor, -kVolumeSteps) ? MenuAction::settings_changed
                                                                           : MenuAction::none;
            // Every other option line steps forward: switches flip, a volume below the top rises
            // by one, the speed moves to the next.
            return change_option(settings, menu.cursor, 1) ? MenuAction::settings_changed : MenuAction::none;
        case MenuPage::keys:
            if (menu.cursor == kKeysBack) {
                go_to(menu, MenuPage::options, kKeys);
                return MenuAction::none;
            }
            // The cursor line is the button index, the same index kButtonLabels and the key map
            // use.
            menu.waiting_button = menu.cursor;
            return MenuAction::wait_for_key;
        // Choose on the controls page can only mean its back line.
        case MenuPage::controls: go_to(menu, MenuPage::main, kControls); return MenuAction::none;
    }
    return MenuAction::none;
}

// Clears waiting_button before anything else, so every key, bound or not, ends the wait. Escape
// and any usage of 0 or less cancel without touching the key map; otherwise bind_key moves the key
// to this button.
MenuAction menu_key_chosen(PauseMenu& menu, Settings& settings, int usage) {
    const int button = menu.waiting_button;
    menu.waiting_button = -1;
    if (button < 0 || usage == key_usage::kEscape || usage <= 0) return MenuAction::none;
    bind_key(settings.keys, button, usage);
    return MenuAction::settings_changed;
}

// Fills lines with one "label: keys" row per button and then the fixed hotkeys. It stops silently
// at max_lines and returns how many rows were written. Key lists are cut to 16 characters so each
// row fits a 32-byte slot.
int controls_lines(const PauseMenu& menu, const Settings& settings, KeyNamer key_name, char lines[][32], int max_lines) {
    int n = 0;
    auto add = [&](const char* label, const char* keys) {
        if (n < max_lines) snprintf(lines[n++], 32, "%s: %.16s", label, keys);
    };
    char keys[64];
    for (int b = 0; b < kGameButtonCount; ++b) {
        key_list(settings.keys.usages[b], key_name, keys, sizeof keys);
        add(kButtonLabels[b], keys);
    }
    add("pause, menu", "escape");
    add("save, load", "lshift+s, +d");
    add("restart", "hold f9");
    add("full screen", "f11");
    // A null quit_key leaves out the quit row.
    if (menu.quit_key) add(menu.quit_line, menu.quit_key);
    return n;
}

// Sizes the box to its widest line: 4 pixels per character plus 3 for frame and margin, and 7 rows
// per line plus 3. When highlighted is 0 or more, two characters of width are added for the ">"
// marker, and text starts 8 pixels right of it; -1 draws plain lines. Example: "retry room" is 10
// characters plus 2, so w = 51, and five lines give h = 38.
void draw_text_box(Console& c, int top, const char* const* lines, int count, int highlighted) {
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const int w = static_cast<int>(strlen(lines[i])) + (highlighted >= 0 ? 2 : 0);
        if (w > widest) widest = w;
    }
    const int w = 4 * widest + 3, h = kLineHeight * count + 3;
    const int left = (kConsoleSize - w) / 2;
    // Outer rectangle in colour 6, then the inside filled with 0 one pixel in, leaving a one-pixel
    // frame.
    fill_rect(c, left, top, w, h, 6);
    fill_rect(c, left + 1, top + 1, w - 2, h - 2, 0);
    for (int i = 0; i < count; ++i) {
        const int y = top + 2 + kLineHeight * i;
        if (highlighted < 0) {
            draw_text(c, lines[i], left + 2, y, 7);
        } else {
            if (i == highlighted) draw_text(c, ">", left + 2, y, 7);
            // The highlighted line uses colour 7, the others 6.
            draw_text(c, lines[i], left + 10, y, i == highlighted ? 7 : 6);
        }
    }
}

void draw_menu(Console& c, const PauseMenu& menu, const Settings& s, KeyNamer key_name) {
    // At most 12 rows: the controls page writes up to 11 and then adds back.
    char text[12][32];
    const char* lines[12];
    int n = 0;
    switch (menu.page) {
        case MenuPage::main:
            for (const char* line : kMainLines) snprintf(text[n++], 32, "%s", line);
            snprintf(text[n++], 32, "%s", menu.quit_line);
            break;
        case MenuPage::options:
            snprintf(text[n++], 32, "screen shake: %s", s.screen_shake ? "on" : "off");
            snprintf(text[n++], 32, "music volume: %d", s.music_volume);
            snprintf(text[n++], 32, "effects volume: %d", s.effects_volume);
            snprintf(text[n++], 32, "clock, counters: %s", s.show_counters ? "on" : "off");
            snprintf(text[n++], 32, "game speed: %d%%", s.game_speed);
            snprintf(text[n++], 32, "keys");
            snprintf(text[n++], 32, "back");
            break;
        case MenuPage::keys:
            for (int b = 0; b < kGameButtonCount; ++b) {
                char keys[64];
                key_list(s.keys.usages[b], key_name, keys, sizeof keys);
                // The button being rebound shows the prompt in place of its keys.
                if (b == menu.waiting_button)
                    snprintf(text[n++], 32, "%s: press a key", kButtonLabels[b]);
                else
                    snprintf(text[n++], 32, "%s: %.24s", kButtonLabels[b], keys);
            }
            snprintf(text[n++], 32, "back");
            break;
        case MenuPage::controls:
            // Capped at 11 so the back row still fits in text.
            n = controls_lines(menu, s, key_name, text, 11);
            snprintf(text[n++], 32, "back");
            break;
    }
    for (int i = 0; i < n; ++i) lines[i] = text[i];
    // The controls page has no cursor of its own, so its only choosable line, back, is always
    // highlighted.
    const int highlighted = menu.page == MenuPage::controls ? n - 1 : menu.cursor;
    draw_text_box(c, kMenuTop, lines, n, highlighted);
}
