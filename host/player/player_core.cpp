/*
 * Connects the game, the pause menu and the host's services. Keys and controller buttons become
 * menu inputs or answers to a start offer, and the resulting MenuActions are carried out here.
 * Each frame then draws the menu, a start notice or the counters. Game facts are read by saving a
 * whole state block and reading fields from it, and a room is retried by loading a block built
 * from the one saved on entering the room. held_at_resume links input to the game: whatever was
 * held when play went on is masked by player_core_hold_back until released.
 */
#include "player_core.h"

#include <stdio.h>
#include <string.h>

#include "console.h"
#include "host_core.h"
#include "key_bindings.h"
#include "map_data.h"
#include "torvane.h"

namespace {

constexpr int kOfferTop = 58;              // the start's notices, below the room's title
constexpr int kControlsOfferFrames = 300;  // the first start's controls stay ten seconds at most

// Saves the whole game state and reads the room column and row as 32-bit values at their layout
// offsets. Returns col % kRoomsAcross + row * kRoomsAcross, so column 3 on row 2 gives 3 + 2 *
// kRoomsAcross.
int current_room() {
    static uint8_t state[kStateSize];
    Torvane_VC_save_state(state);
    int32_t col = 0, row = 0;
    memcpy(&col, state + state_offset::room_col, sizeof col);
    memcpy(&row, state + state_offset::room_row, sizeof row);
    return static_cast<int>(static_cast<uint32_t>(col % kRoomsAcross) + static_cast<uint32_t>(row) * kRoomsAcross);
}

// Screen shake lives on the console and is set here; the host's callback applies the rest.
void apply_settings(PlayerCore& player, Console& c) {
    c.screenshake_enabled = player.settings.screen_shake;
    player.services.apply_settings(player.services.owner);
}

// Used for every change: applied at once, then stored by the host.
void settings_changed(PlayerCore& player, Console& c) {
    apply_settings(player, c);
    player.services.keep_settings(player.services.owner);
}

// held is stored even when the game was not paused, so offer answers get the same hold-back.
// 0xFFFF holds back every button down at that moment.
void resume_game(PlayerCore& player, HostCore& host, uint16_t held) {
    if (host.paused) player.services.set_paused(player.services.owner, false);
    player.held_at_resume = held;
}

// Loads the kept state and its room-arrival block together, so a retry right after continuing
// returns to the kept room's entrance. arrival_room is read from the loaded state, so
// player_core_after_step sees no room change and does not overwrite that arrival.
void continue_kept_climb(PlayerCore& player, HostCore& host) {
    Torvane_VC_load_state(player.kept.state);
    memcpy(player.room_arrival.bytes, player.kept.room_arrival, kStateSize);
    player.have_arrival = true;
    player.arrival_room = current_room();
    player.services.restore_music(player.services.owner, player.kept.music_track);
    player.arrival_music = player.kept.music_track;
    const ClimbFacts f = read_climb_facts(player.kept.state, player.fruit_rooms);
    show_notice(host.notice, "continue: room %d, %s", f.room, clock_text(f.minutes, f.seconds).c_str());
}

// Without an arrival state a retry does nothing. retry_state builds the block to load from the
// present state and the arrival block, and the music goes back to what played on arrival.
void retry_room(PlayerCore& player, HostCore& host) {
    if (!player.have_arrival) return;
    static uint8_t now[kStateSize], retried[kStateSize];
    Torvane_VC_save_state(now);
    retry_state(now, player.room_arrival.bytes, retried);
    Torvane_VC_load_state(retried);
    player.services.restore_music(player.services.owner, player.arrival_music);
    show_notice(host.notice, "retry room");
}

// Resume and retry unpause through resume_game. wait_for_key and none need nothing here: draw_menu
// shows the prompt, and player_core_key sends the next key to menu_key_chosen.
void run_menu_action(PlayerCore& player, HostCore& host, Console& c, MenuAction action, uint16_t held) {
    switch (action) {
        case MenuAction::resume: resume_game(player, host, held); break;
        case MenuAction::retry_room:
            // The pause ends first, then the room is retried.
            resume_game(player, host, held);
            retry_room(player, host);
            break;
        case MenuAction::quit: player.services.quit(player.services.owner); break;
        case MenuAction::settings_changed: settings_changed(player, c); break;
        default: break;
    }
}

// Empty slots are 0 and skipped, so usage 0 never counts as a bound key.
bool is_key_of(const PlayerCore& player, int button, int usage) {
    for (int k : player.settings.keys.usages[button])
        if (k != 0 && k == usage) return true;
    return false;
}

}  // namespace

void player_core_start(PlayerCore& player, HostCore& host, Console& c, ClimbFileStatus climb, bool continue_now,
                       bool first_start) {
    // Applied before the playback return, so a played-back run still gets the settings.
    apply_settings(player, c);
    rooms_with_fruit(kMountainMap, player.fruit_rooms);
    if (host.playback.file) return;  // a played-back run starts as recorded

    switch (climb) {
        // A damaged climb falls through, so a first start still shows the controls after the
        // notice.
        case ClimbFileStatus::damaged: show_notice(host.notice, "kept climb damaged, set aside"); break;
        case ClimbFileStatus::loaded:
            if (continue_now) continue_kept_climb(player, host);
            else player.offer = StartOffer::continue_climb;
            // With a climb loaded, the controls notice is not shown, even at a first start.
            return;
        case ClimbFileStatus::missing:
            if (continue_now) show_notice(host.notice, "no climb to continue");
            break;
    }
    if (first_start) {
        player.offer = StartOffer::controls;
        player.offer_frames = kControlsOfferFrames;
        // controls_seen is stored at once, so the controls notice shows at one start only.
        player.settings.controls_seen = true;
        player.services.keep_settings(player.services.owner);
    }
}

bool player_core_key(PlayerCore& player, HostCore& host, Console& c, int usage) {
    // Any key ends the continue offer. A jump key or Return continues; any other key starts anew
    // and is swallowed, except Escape and Delete, which go on to the hotkeys.
    if (player.offer == StartOffer::continue_climb) {
        player.offer = StartOffer::none;
        const bool yes = is_key_of(player, TORVANE_BUTTON_JUMP, usage) || usage == key_usage::kReturn;
        if (yes) {
            continue_kept_climb(player, host);
            // Holds back every button down, so the key that chose continue does not also jump in
            // the room.
            player.held_at_resume = 0xFFFF;
            return true;
        }
        return usage != key_usage::kEscape && usage != key_usage::kDelete;
    }
    if (player.offer == StartOffer::controls) player.offer = StartOffer::none;  // and the key does its work
    // Outside the pause, keys belong to the game and the hotkeys.
    if (!host.paused) return false;

    // The awaited key goes to binding whatever it is, arrows and Return included. held is 0
    // because binding never resumes.
    if (player.menu.waiting_button >= 0) {
        run_menu_action(player, host, c, menu_key_chosen(player.menu, player.settings, usage), 0);
        return true;
    }
    MenuInput input;
    // Arrow keys, Return and Backspace work besides the bound keys, and the first match in this
    // order wins.
    if (usage == key_usage::kUp || is_key_of(player, TORVANE_BUTTON_UP, usage)) input = MenuInput::up;
    else if (usage == key_usage::kDown || is_key_of(player, TORVANE_BUTTON_DOWN, usage)) input = MenuInput::down;
    else if (usage == key_usage::kLeft || is_key_of(player, TORVANE_BUTTON_LEFT, usage)) input = MenuInput::left;
    else if (usage == key_usage::kRight || is_key_of(player, TORVANE_BUTTON_RIGHT, usage)) input = MenuInput::right;
    else if (usage == key_usage::kReturn || is_key_of(player, TORVANE_BUTTON_JUMP, usage)) input = MenuInput::choose;
    else if (usage == key_usage::kBackspace || is_key_of(player, TORVANE_BUTTON_DASH, usage)) input = MenuInput::back;
    else return false;
    // 0xFFFF so that a resume from the menu holds back every button down.
    run_menu_action(player, host, c, menu_input(player.menu, player.settings, input), 0xFFFF);
    return true;
}

void player_core_controller(PlayerCore& player, HostCore& host, Console& c, uint16_t pad) {
    // Only buttons that went down since the last frame count: with previous 0b01 and pad 0b11,
    // pressed is 0b10. previous_pad is updated before any return, so a held button never counts
    // twice.
    const uint16_t pressed = static_cast<uint16_t>(pad & ~player.previous_pad);
    player.previous_pad = pad;
    if (pressed != 0 && player.offer != StartOffer::none) {
        // The controller answers the start's notices as the keyboard does:
        // jump continues the kept climb, any other button starts anew.
        if (player.offer == StartOffer::continue_climb && (pressed & (1u << TORVANE_BUTTON_JUMP))) {
            continue_kept_climb(player, host);
            player.held_at_resume = 0xFFFF;
        }
        // Any new press clears the offer, whichever it was.
        player.offer = StartOffer::none;
        return;
    }
    // While a key is awaited, controller buttons are ignored, so only a keyboard key can be bound.
    if (!host.paused || pressed == 0 || player.menu.waiting_button >= 0) return;
    const struct {
        int button;
        MenuInput input;
    } kPadInputs[] = {{TORVANE_BUTTON_UP, MenuInput::up},       {TORVANE_BUTTON_DOWN, MenuInput::down},
                      {TORVANE_BUTTON_LEFT, MenuInput::left},   {TORVANE_BUTTON_RIGHT, MenuInput::right},
                      {TORVANE_BUTTON_JUMP, MenuInput::choose}, {TORVANE_BUTTON_DASH, MenuInput::back}};
    // One input per frame: when several buttons go down together, the first in the table's order
    // is used.
    for (const auto& p : kPadInputs) {
        if (pressed & (1u << p.button)) {
            run_menu_action(player, host, c, menu_input(player.menu, player.settings, p.input), 0xFFFF);
            return;
        }
    }
}

// Drops from held_at_resume each button no longer down, then masks the rest out of buttons.
// Example: with held_at_resume 0xFFFF and jump and right down, held_at_resume becomes jump|right
// and the game gets nothing. After right is released, a new right press reaches the game, while
// jump stays masked until it too is released.
void player_core_hold_back(PlayerCore& player, uint16_t& buttons) {
    player.held_at_resume = static_cast<uint16_t>(player.held_at_resume & buttons);
    buttons = static_cast<uint16_t>(buttons & ~player.held_at_resume);
}

void player_core_after_step(PlayerCore& player) {
    const int room = current_room();
    // Once a room's arrival is noted it stays until the room changes; without an arrival, the
    // state is saved again at every step.
    if (room == player.arrival_room && player.have_arrival) return;
    player.arrival_room = room;
    player.room_arrival.save();
    // Rooms from kRoomsPlayed on get no arrival, so a retry there does nothing.
    player.have_arrival = room < kRoomsPlayed;
    // The host's last music track is noted with the state, so a retry restores both.
    player.arrival_music = player.services.music_track(player.services.owner);
}

void player_core_draw(PlayerCore& player, HostCore& host, Console& c) {
    const KeyNamer key_name = player.services.key_name;
    // The E hotkey switches screen shake too; the setting follows it.
    if (c.screenshake_enabled != player.settings.screen_shake) {
        player.settings.screen_shake = c.screenshake_enabled;
        // Stored like any menu change.
        settings_changed(player, c);
    }
    // The menu opens fresh on the frame the pause starts, not on every paused frame.
    if (host.paused && !player.was_paused) open_menu(player.menu);
    player.was_paused = host.paused;
    // While paused, the menu replaces the offers and the counters.
    if (host.paused) {
        draw_menu(c, player.menu, player.settings, key_name);
        return;
    }
    if (player.offer == StartOffer::continue_climb) {
        const ClimbFacts f = read_climb_facts(player.kept.state, player.fruit_rooms);
        char place[32];
        snprintf(place, sizeof place, "room %d, %s", f.room, clock_text(f.minutes, f.seconds).c_str());
        char yes[32];
        // Names the first key in the jump row as the continue key.
        snprintf(yes, sizeof yes, "%s: continue", key_name(player.settings.keys.usages[TORVANE_BUTTON_JUMP][0]));
        const char* lines[] = {"continue the climb?", place, yes, "other key: start anew"};
        draw_text_box(c, kOfferTop, lines, 4, -1);
    } else if (player.offer == StartOffer::controls) {
        char text[16][32];
        // One entry more than text, for the heading line.
        const char* lines[17];
        lines[0] = "controls (any key)";
        const int n = controls_lines(player.menu, player.settings, key_name, text, 16);
        for (int i = 0; i < n; ++i) lines[i + 1] = text[i];
        draw_text_box(c, 30, lines, n + 1, -1);
        // Counts down once per drawn frame, so the notice leaves after kControlsOfferFrames frames
        // unless a key ends it first.
        if (--player.offer_frames <= 0) player.offer = StartOffer::none;
    } else if (player.settings.show_counters) {
        static uint8_t state[kStateSize];
        Torvane_VC_save_state(state);
        const ClimbFacts f = read_climb_facts(state, player.fruit_rooms);
        // No counters past the played rooms, except on the summit.
        if (f.room >= kRoomsPlayed && f.room != kSummitRoom) return;
        char line[40];
        snprintf(line, sizeof line, "%s d%d f%d/%d", clock_text(f.minutes, f.seconds).c_str(), f.deaths, f.fruit_taken,
                 f.fruit_offered);
        // The top right corner: the room's own clock and title take the
        // top left and the middle.
        const int w = 4 * static_cast<int>(strlen(line)) + 1;
        // A strip of colour 0, one pixel wider than the text and 7 rows tall, with the text inset
        // one pixel.
        fill_rect(c, kConsoleSize - w - 1, 0, w + 1, 7, 0);
        draw_text(c, line, kConsoleSize - w + 1, 1, 7);
    }
}

// Keeps the running state as the climb, with its room arrival and the host's current music track.
// When no arrival is noted, the present state stands in as the arrival.
bool player_core_climb_to_keep(PlayerCore& player, const HostCore& host) {
    if (host.playback.file) return false;
    static uint8_t state[kStateSize];
    Torvane_VC_save_state(state);
    if (read_climb_facts(state, player.fruit_rooms).room == kTitleRoom) return false;
    memcpy(player.kept.state, state, kStateSize);
    memcpy(player.kept.room_arrival, player.have_arrival ? player.room_arrival.bytes : state, kStateSize);
    player.kept.music_track = player.services.music_track(player.services.owner);
    return true;
}
