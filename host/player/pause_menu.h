// The menu under the pause box: continue, retry the room, the options, the
// controls and quit, moved through with up and down and chosen with jump
// (dash goes back a page). The options change the settings in place.
#ifndef TORVANE_PAUSE_MENU_H
#define TORVANE_PAUSE_MENU_H

#include "settings.h"

struct Console;

enum class MenuPage { main, options, keys, controls };

enum class MenuAction {
    none,
    resume,            // continue the game
    retry_room,
    quit,
    settings_changed,  // an option changed: apply and keep it
    wait_for_key,      // the next key pressed becomes the key of waiting_button
};

// What the menu is asked to do this frame, from the keyboard or a controller.
enum class MenuInput { up, down, left, right, choose, back };

struct PauseMenu {
    MenuPage page = MenuPage::main;
    int cursor = 0;
    int waiting_button = -1;  // a button waiting for its new key, or -1
    // What quitting is called in this host, and its key on the controls
    // page (null: no key quits).
    const char* quit_line = "quit";
    const char* quit_key = "delete";
};

// Back to the first line of the first page (each pause starts there); the
// host's names stay.
void open_menu(PauseMenu& menu);

MenuAction menu_input(PauseMenu& menu, Settings& settings, MenuInput input);

// The key pressed while waiting: binds it (Escape cancels). Returns
// settings_changed, or none when cancelled.
MenuAction menu_key_chosen(PauseMenu& menu, Settings& settings, int usage);

// The name of a key, for the pages that list keys.
using KeyNamer = const char* (*)(int usage);

// Draws the current page below the pause box.
void draw_menu(Console& c, const PauseMenu& menu, const Settings& settings, KeyNamer key_name);

// The lines of the controls page (and of the first start's notice).
int controls_lines(const PauseMenu& menu, const Settings& settings, KeyNamer key_name, char lines[][32], int max_lines);

// A box of lines of text, centred across the picture from row top.
void draw_text_box(Console& c, int top, const char* const* lines, int count, int highlighted);

#endif
