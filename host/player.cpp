#include "player.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "audio.h"
#include "console.h"
#include "host.h"
#include "hotkeys.h"
#include "log.h"
#include "map_data.h"
#include "torvane.h"
#include "user_files.h"

namespace {

constexpr const char* kSettingsFile = "settings.txt";
constexpr const char* kClimbFile = "climb.sav";
constexpr int kOfferTop = 58;            // the start's notices, below the room's title
constexpr int kControlsOfferFrames = 300;  // the first start's controls stay ten seconds at most

const char* key_name(int usage) {
    static char text[16];
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(usage));
    if (!name || name[0] == '\0') {
        snprintf(text, sizeof text, "key %d", usage);
        return text;
    }
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < sizeof text; ++i) text[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
    text[i] = '\0';
    return text;
}

void apply_settings(const Player& player, Console& c) {
    const Settings& s = player.settings;
    c.screenshake_enabled = s.screen_shake;
    Mix_VolumeMusic(s.music_volume * MIX_MAX_VOLUME / kVolumeSteps);
    Mix_Volume(-1, s.effects_volume * MIX_MAX_VOLUME / kVolumeSteps);
}

void save_settings(const Player& player) {
    FILE* file = fopen(player.settings_path.c_str(), "w");
    if (!file) {
        log_error("settings: cannot write %s\n", player.settings_path.c_str());
        return;
    }
    write_settings(file, player.settings);
    fclose(file);
}

int current_room() {
    static uint8_t state[kStateSize];
    Torvane_VC_save_state(state);
    int32_t col = 0, row = 0;
    memcpy(&col, state + state_offset::room_col, sizeof col);
    memcpy(&row, state + state_offset::room_row, sizeof row);
    return static_cast<int>(static_cast<uint32_t>(col % kRoomsAcross) + static_cast<uint32_t>(row) * kRoomsAcross);
}

int music_track_of(const Audio& audio, const Mix_Music* music) {
    if (!music) return -1;
    for (int slot = 0; slot < kMusicSlotCount; ++slot)
        if (audio.music_slots[slot] == music) return slot * 10;
    return -1;
}

Mix_Music* music_of_track(const Audio& audio, int track) {
    if (track < 0 || track / 10 >= kMusicSlotCount) return nullptr;
    return audio.music_slots[track / 10];
}

void resume_game(Player& player, Host& host, uint16_t held) {
    if (host.paused) pause_toggle(host);
    player.held_at_resume = held;
}

void continue_kept_climb(Player& player, Host& host) {
    Torvane_VC_load_state(player.kept.state);
    memcpy(player.room_arrival.bytes, player.kept.room_arrival, kStateSize);
    player.have_arrival = true;
    player.arrival_room = current_room();
    audio_restore_music(host.audio, music_of_track(host.audio, player.kept.music_track));
    player.arrival_music = host.audio.active_music;
    const ClimbFacts f = read_climb_facts(player.kept.state, player.fruit_rooms);
    show_notice(host.notice, "continue: room %d, %s", f.room, clock_text(f.minutes, f.seconds).c_str());
}

void retry_room(Player& player, Host& host) {
    if (!player.have_arrival) return;
    static uint8_t now[kStateSize], retried[kStateSize];
    Torvane_VC_save_state(now);
    retry_state(now, player.room_arrival.bytes, retried);
    Torvane_VC_load_state(retried);
    audio_restore_music(host.audio, player.arrival_music);
    show_notice(host.notice, "retry room");
}

void run_menu_action(Player& player, Host& host, Console& c, MenuAction action, uint16_t held) {
    switch (action) {
        case MenuAction::resume: resume_game(player, host, held); break;
        case MenuAction::retry_room:
            resume_game(player, host, held);
            retry_room(player, host);
            break;
        case MenuAction::quit: host.quit_requested = true; break;
        case MenuAction::settings_changed:
            apply_settings(player, c);
            save_settings(player);
            break;
        default: break;
    }
}

bool is_key_of(const Player& player, int button, int usage) {
    for (int k : player.settings.keys.usages[button])
        if (k != 0 && k == usage) return true;
    return false;
}

}  // namespace

void player_start(Player& player, Host& host, Console& c, bool continue_now) {
    player.settings_path = user_file(UserFolder::config, kSettingsFile);
    player.climb_path = user_file(UserFolder::data, kClimbFile);
    bool first_start = true;
    if (FILE* file = fopen(player.settings_path.c_str(), "r")) {
        read_settings(file, player.settings);
        fclose(file);
        first_start = !player.settings.controls_seen;
    }
    apply_settings(player, c);
    rooms_with_fruit(kMountainMap, player.fruit_rooms);
    if (host.playback.file) return;  // a played-back run starts as recorded

    std::string error;
    switch (read_climb_file(player.climb_path.c_str(), player.kept, error)) {
        case ClimbFileStatus::damaged:
            log_error("%s: damaged (%s); set aside, not loaded\n", player.climb_path.c_str(), error.c_str());
            set_damaged_file_aside(player.climb_path.c_str());
            show_notice(host.notice, "kept climb damaged, set aside");
            break;
        case ClimbFileStatus::loaded:
            if (continue_now) {
                continue_kept_climb(player, host);
            } else {
                player.offer = StartOffer::continue_climb;
            }
            return;
        case ClimbFileStatus::missing:
            if (continue_now) show_notice(host.notice, "no climb to continue");
            break;
    }
    if (first_start) {
        player.offer = StartOffer::controls;
        player.offer_frames = kControlsOfferFrames;
        player.settings.controls_seen = true;
        save_settings(player);
    }
}

bool player_key(Player& player, Host& host, Console& c, SDL_Scancode key) {
    const int usage = static_cast<int>(key);
    if (player.offer == StartOffer::continue_climb) {
        player.offer = StartOffer::none;
        const bool yes = is_key_of(player, TORVANE_BUTTON_JUMP, usage) || key == SDL_SCANCODE_RETURN;
        if (yes) {
            continue_kept_climb(player, host);
            player.held_at_resume = 0xFFFF;
            return true;
        }
        return key != SDL_SCANCODE_ESCAPE && key != SDL_SCANCODE_DELETE ? true : false;
    }
    if (player.offer == StartOffer::controls) player.offer = StartOffer::none;  // and the key does its work
    if (!host.paused) return false;

    if (player.menu.waiting_button >= 0) {
        run_menu_action(player, host, c, menu_key_chosen(player.menu, player.settings, usage), 0);
        return true;
    }
    MenuInput input;
    if (key == SDL_SCANCODE_UP || is_key_of(player, TORVANE_BUTTON_UP, usage)) input = MenuInput::up;
    else if (key == SDL_SCANCODE_DOWN || is_key_of(player, TORVANE_BUTTON_DOWN, usage)) input = MenuInput::down;
    else if (key == SDL_SCANCODE_LEFT || is_key_of(player, TORVANE_BUTTON_LEFT, usage)) input = MenuInput::left;
    else if (key == SDL_SCANCODE_RIGHT || is_key_of(player, TORVANE_BUTTON_RIGHT, usage)) input = MenuInput::right;
    else if (key == SDL_SCANCODE_RETURN || is_key_of(player, TORVANE_BUTTON_JUMP, usage)) input = MenuInput::choose;
    else if (key == SDL_SCANCODE_BACKSPACE || is_key_of(player, TORVANE_BUTTON_DASH, usage)) input = MenuInput::back;
    else return false;
    run_menu_action(player, host, c, menu_input(player.menu, player.settings, input), 0xFFFF);
    return true;
}

void player_controller(Player& player, Host& host, Console& c, uint16_t pad) {
    const uint16_t pressed = static_cast<uint16_t>(pad & ~player.previous_pad);
    player.previous_pad = pad;
    if (pressed != 0 && player.offer != StartOffer::none) {
        // The controller answers the start's notices as the keyboard does:
        // jump continues the kept climb, any other button starts anew.
        if (player.offer == StartOffer::continue_climb && (pressed & (1u << TORVANE_BUTTON_JUMP))) {
            continue_kept_climb(player, host);
            player.held_at_resume = 0xFFFF;
        }
        player.offer = StartOffer::none;
        return;
    }
    if (!host.paused || pressed == 0 || player.menu.waiting_button >= 0) return;
    const struct {
        int button;
        MenuInput input;
    } kPadInputs[] = {{TORVANE_BUTTON_UP, MenuInput::up},       {TORVANE_BUTTON_DOWN, MenuInput::down},
                      {TORVANE_BUTTON_LEFT, MenuInput::left},   {TORVANE_BUTTON_RIGHT, MenuInput::right},
                      {TORVANE_BUTTON_JUMP, MenuInput::choose}, {TORVANE_BUTTON_DASH, MenuInput::back}};
    for (const auto& p : kPadInputs) {
        if (pressed & (1u << p.button)) {
            run_menu_action(player, host, c, menu_input(player.menu, player.settings, p.input), 0xFFFF);
            return;
        }
    }
}

uint16_t player_keyboard_buttons(Player& player, const Uint8* keys, int numkeys) {
    struct KeyState {
        const Uint8* keys;
        int numkeys;
    } state{keys, numkeys};
    auto held = [](int usage, const void* context) {
        const KeyState& s = *static_cast<const KeyState*>(context);
        return s.keys && usage < s.numkeys && s.keys[usage] != 0;
    };
    return mapped_key_buttons(player.settings.keys, held, &state);
}

void player_hold_back(Player& player, uint16_t& buttons) {
    player.held_at_resume = static_cast<uint16_t>(player.held_at_resume & buttons);
    buttons = static_cast<uint16_t>(buttons & ~player.held_at_resume);
}

void player_after_step(Player& player, Host& host) {
    const int room = current_room();
    if (room == player.arrival_room && player.have_arrival) return;
    player.arrival_room = room;
    player.room_arrival.save();
    player.have_arrival = room < kRoomsPlayed;
    player.arrival_music = host.audio.active_music;
}

void player_draw(Player& player, Host& host, Console& c) {
    // The E hotkey switches screen shake too; the setting follows it.
    if (c.screenshake_enabled != player.settings.screen_shake) {
        player.settings.screen_shake = c.screenshake_enabled;
        save_settings(player);
    }
    if (host.paused && !player.was_paused) open_menu(player.menu);
    player.was_paused = host.paused;
    if (host.paused) {
        draw_menu(c, player.menu, player.settings, key_name);
        return;
    }
    if (player.offer == StartOffer::continue_climb) {
        const ClimbFacts f = read_climb_facts(player.kept.state, player.fruit_rooms);
        char place[32];
        snprintf(place, sizeof place, "room %d, %s", f.room, clock_text(f.minutes, f.seconds).c_str());
        char yes[32];
        snprintf(yes, sizeof yes, "%s: continue", key_name(player.settings.keys.usages[TORVANE_BUTTON_JUMP][0]));
        const char* lines[] = {"continue the climb?", place, yes, "other key: start anew"};
        draw_text_box(c, kOfferTop, lines, 4, -1);
    } else if (player.offer == StartOffer::controls) {
        char text[16][32];
        const char* lines[17];
        lines[0] = "controls (any key)";
        const int n = controls_lines(player.settings, key_name, text, 16);
        for (int i = 0; i < n; ++i) lines[i + 1] = text[i];
        draw_text_box(c, 30, lines, n + 1, -1);
        if (--player.offer_frames <= 0) player.offer = StartOffer::none;
    } else if (player.settings.show_counters) {
        static uint8_t state[kStateSize];
        Torvane_VC_save_state(state);
        const ClimbFacts f = read_climb_facts(state, player.fruit_rooms);
        if (f.room >= kRoomsPlayed && f.room != kSummitRoom) return;
        char line[40];
        snprintf(line, sizeof line, "%s d%d f%d/%d", clock_text(f.minutes, f.seconds).c_str(), f.deaths, f.fruit_taken,
                 f.fruit_offered);
        // The top right corner: the room's own clock and title take the
        // top left and the middle.
        const int w = 4 * static_cast<int>(strlen(line)) + 1;
        fill_rect(c, kConsoleSize - w - 1, 0, w + 1, 7, 0);
        draw_text(c, line, kConsoleSize - w + 1, 1, 7);
    }
}

uint32_t player_frame_delay(const Player& player, FramePacer& pacer, uint32_t elapsed) {
    const uint32_t speed = static_cast<uint32_t>(player.settings.game_speed);
    if (speed == 100 || speed == 0) return pace_delay(pacer, elapsed);
    // A slower game stretches each frame's budget: budget * 100 / speed.
    return pace_delay(pacer, elapsed * speed / 100) * 100 / speed;
}

void player_quit(Player& player, Host& host) {
    save_settings(player);
    if (host.playback.file) return;
    static uint8_t state[kStateSize];
    Torvane_VC_save_state(state);
    const ClimbFacts f = read_climb_facts(state, player.fruit_rooms);
    if (f.room == kTitleRoom) return;  // nothing begun: an older climb stays kept
    memcpy(player.kept.state, state, kStateSize);
    memcpy(player.kept.room_arrival, player.have_arrival ? player.room_arrival.bytes : state, kStateSize);
    player.kept.music_track = music_track_of(host.audio, host.audio.active_music);
    std::string error;
    if (write_climb_file(player.climb_path.c_str(), player.kept, error))
        printf("climb kept: room %d, %s, %d deaths\n", f.room, clock_text(f.minutes, f.seconds).c_str(), f.deaths);
    else
        log_error("climb not kept: %s\n", error.c_str());
}
