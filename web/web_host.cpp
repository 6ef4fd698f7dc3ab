// The web page's host: the game library, the console drawing, the notices,
// the playback reader and the player's side (the pause menu, the counters,
// the kept climb) compiled to WebAssembly, with this small layer in front.
// The page (page.js) owns the frame loop, the keys, the pad, the sound and
// the browser's storage; once a frame it hands in the pad's buttons and
// shows the picture.
#include <emscripten/emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "answers.h"
#include "climb_file.h"
#include "console.h"
#include "controller_bindings.h"
#include "facts/outside_names.h"
#include "facts/sounds.h"
#include "host_core.h"
#include "key_bindings.h"
#include "log.h"
#include "player_core.h"
#include "settings.h"
#include "sheet.h"
#include "torvane.h"

// Sounds and music are played by the page.
EM_JS(void, page_sound, (int n), { Module.torvaneAudio.sound(n); });
EM_JS(void, page_music, (int track, int fade_ms), { Module.torvaneAudio.music(track, fade_ms); });
EM_JS(int, page_music_track, (), { return Module.torvaneAudio.current(); });
EM_JS(void, page_restore_music, (int track), { Module.torvaneAudio.restore(track); });
// The page's side of the player's services: the pause with its sound, the
// menu's quit, the volumes, and the settings into the browser's storage.
EM_JS(void, page_set_paused, (int paused), { Module.torvanePage.setPaused(paused); });
EM_JS(void, page_quit, (), { Module.torvanePage.quit(); });
EM_JS(void, page_apply_settings, (int music_volume, int effects_volume),
      { Module.torvanePage.applySettings(music_volume, effects_volume); });
EM_JS(void, page_keep_settings, (const char* text, int size),
      { Module.torvanePage.keepSettings(UTF8ToString(text, size)); });

namespace {

// The picture at one canvas pixel per console pixel, bytes R, G, B, A: the
// canvas's own image data layout.
constexpr int kPictureBytes = kConsoleSize * kConsoleSize * 4;
constexpr int kKeyUsages = 256;
constexpr int kKeyNameSize = 16;

// The host core (pause, notice, reset image, save slot, playback) and what
// the page adds: the picture, the sheets, the button word, the player's side
// and the keys held.
struct WebHost : HostCore {
    uint8_t picture[kPictureBytes];
    Sheet sprite_sheet;
    Sheet font_sheet;
    Console console;
    uint16_t buttons = 0;
    // Playback: the file's text, read through the host's reader.
    std::string playback_text;
    long frames_run = 0;  // steps since the game began
    PlayerCore player;
    bool have_kept = false;             // player.kept holds a climb to offer
    uint8_t keys_held[kKeyUsages] = {};  // by USB HID usage
    char key_names[kKeyUsages][kKeyNameSize] = {};  // the page's names of the keys
    uint8_t climb_bytes[kClimbBytes];   // the climb to keep, as stored
};

// The page runs one game: the library's state is one static block too.
WebHost web;

int answer_button(void* owner, int b) { return button_answer(static_cast<const WebHost*>(owner)->buttons, b); }
int play_sound(void*, int n) {
    page_sound(n);
    return 0;
}
void play_music(void*, int track, int fade_ms) { page_music(track, fade_ms); }

void fresh_console() {
    const bool shake = web.console.screenshake_enabled;
    console_init(web.console, PixelBuffer{web.picture, kConsoleSize, kConsoleSize, kConsoleSize * 4});
    web.console.screenshake_enabled = shake;
    web.console.sprite_sheet = web.sprite_sheet.view();
    web.console.font_sheet = web.font_sheet.view();
    web.console.services.owner = &web;
    web.console.services.button = answer_button;
    web.console.services.sound = play_sound;
    web.console.services.music = play_music;
    console_install(&web.console);
}

const char* key_name(int usage) {
    static char unnamed[kKeyNameSize];
    if (usage > 0 && usage < kKeyUsages && web.key_names[usage][0] != '\0') return web.key_names[usage];
    snprintf(unnamed, sizeof unnamed, "key %d", usage);
    return unnamed;
}

void apply_settings(void*) { page_apply_settings(web.player.settings.music_volume, web.player.settings.effects_volume); }

void keep_settings(void*) {
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    if (!file) return;
    write_settings(file, web.player.settings);
    fclose(file);
    page_keep_settings(text, static_cast<int>(size));
    free(text);
}

void set_paused(void*, bool paused) {
    web.paused = paused;
    page_set_paused(paused ? 1 : 0);
}
void quit(void*) { page_quit(); }
int music_track(void*) { return page_music_track(); }
void restore_music(void*, int track) { page_restore_music(track); }

bool key_held(int usage, const void*) { return usage > 0 && usage < kKeyUsages && web.keys_held[usage] != 0; }

// What the counters read from the state block.
ClimbFacts climb_facts() {
    static uint8_t state[kStateSize];
    Torvane_VC_save_state(state);
    return read_climb_facts(state, web.player.fruit_rooms);
}

void close_playback() {
    if (web.playback.file) fclose(web.playback.file);
    web.playback = PlaybackCursor{};
}

// A fresh console and frame count before the game starts again.
void fresh_start() {
    web.frames_run = 0;
    fresh_console();
}

}  // namespace

extern "C" {

// The picture the page copies to the canvas after every frame, and its side.
EMSCRIPTEN_KEEPALIVE uint8_t* web_picture() { return web.picture; }
EMSCRIPTEN_KEEPALIVE int web_picture_side() { return kConsoleSize; }

// A buffer of n bytes for the page to write a file into; freed by the call
// that takes it.
EMSCRIPTEN_KEEPALIVE uint8_t* web_buffer(int n) { return static_cast<uint8_t*>(malloc(n > 0 ? n : 1)); }

// Takes the bytes of the sprite sheet (which 0) or the font (which 1). 1 on success;
// otherwise the error is written to standard error and the sheet is empty.
EMSCRIPTEN_KEEPALIVE int web_load_sheet(int which, uint8_t* bytes, int size) {
    Sheet& sheet = which == 0 ? web.sprite_sheet : web.font_sheet;
    std::string error;
    const bool ok = read_bmp_sheet(which == 0 ? kSpriteSheetFile : kFontSheetFile, bytes, static_cast<size_t>(size), sheet, error);
    free(bytes);
    if (!ok) log_error("%s\n", error.c_str());
    fresh_console();
    return ok ? 1 : 0;
}

// Start-up, after the sheets: keeps the unseeded state as the reset image,
// then seeds and begins.
EMSCRIPTEN_KEEPALIVE void web_start(uint32_t seed) {
    memset(web.picture, 0, sizeof web.picture);
    for (int i = 3; i < kPictureBytes; i += 4) web.picture[i] = 255;
    fresh_console();
    Torvane_VC_set_call_func(host_call);
    core_begin(web, seed);
    printf("game state size %gkb\n", Torvane_VC_state_size() / 1024.0);
}

// After web_start: the player's side begins with the settings the page kept
// (text, taken and freed here; size -1 for none) and the climb it kept
// (bytes likewise). A kept climb is offered; a damaged one is reported and
// not loaded. Returns 0 without a climb, 1 for one offered, 2 for a damaged
// one, which the page then sets aside.
EMSCRIPTEN_KEEPALIVE int web_player_start(uint8_t* settings_text, int settings_size, uint8_t* climb, int climb_size) {
    PlayerServices& s = web.player.services;
    s.owner = &web;
    s.apply_settings = apply_settings;
    s.keep_settings = keep_settings;
    s.set_paused = set_paused;
    s.quit = quit;
    s.music_track = music_track;
    s.restore_music = restore_music;
    s.key_name = key_name;
    // No key quits a page; the menu's quit goes back to the title.
    web.player.menu.quit_line = "quit to title";
    web.player.menu.quit_key = nullptr;
    if (settings_size >= 0) {
        if (FILE* file = fmemopen(settings_text, static_cast<size_t>(settings_size > 0 ? settings_size : 1), "r")) {
            if (settings_size > 0) read_settings(file, web.player.settings);
            fclose(file);
        }
    }
    free(settings_text);
    ClimbFileStatus status = ClimbFileStatus::missing;
    if (climb_size >= 0) {
        std::string error;
        status = decode_climb(climb, static_cast<size_t>(climb_size), web.player.kept, error) ? ClimbFileStatus::loaded
                                                                                             : ClimbFileStatus::damaged;
        if (status == ClimbFileStatus::damaged)
            log_error("the kept climb in the browser's storage is damaged (%s); set aside, not loaded\n", error.c_str());
    }
    free(climb);
    web.have_kept = status == ClimbFileStatus::loaded;
    // The page lists the keys beside the picture: no controls notice over it.
    player_core_start(web.player, web, web.console, status, false, false);
    return status == ClimbFileStatus::loaded ? 1 : status == ClimbFileStatus::damaged ? 2 : 0;
}

// The climb to keep as the page is left: its bytes (web_climb_size() of
// them), or null on the title, during a playback, or before the start.
EMSCRIPTEN_KEEPALIVE uint8_t* web_keep_climb() {
    if (!web.player.services.owner || !player_core_climb_to_keep(web.player, web)) return nullptr;
    encode_climb(web.player.kept, web.climb_bytes);
    web.have_kept = true;
    return web.climb_bytes;
}
EMSCRIPTEN_KEEPALIVE int web_climb_size() { return static_cast<int>(kClimbBytes); }

// After the menu's quit took the page back to the title: the climb just
// kept (or the one kept before) is offered again.
EMSCRIPTEN_KEEPALIVE void web_offer_kept() {
    if (web.have_kept) web.player.offer = StartOffer::continue_climb;
}
// 1 while the kept climb is offered.
EMSCRIPTEN_KEEPALIVE int web_offering() { return web.player.offer == StartOffer::continue_climb ? 1 : 0; }

// A key pressed (no repeat) or released, by USB HID usage. A press returns
// 1 when the menu or an offer took it, and the page's own keys must not act.
EMSCRIPTEN_KEEPALIVE int web_key(int usage) {
    if (usage > 0 && usage < kKeyUsages) web.keys_held[usage] = 1;
    if (!web.player.services.owner) return 0;
    return player_core_key(web.player, web, web.console, usage) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void web_key_up(int usage) {
    if (usage > 0 && usage < kKeyUsages) web.keys_held[usage] = 0;
}
// Every key let go (the page lost the focus).
EMSCRIPTEN_KEEPALIVE void web_keys_released() { memset(web.keys_held, 0, sizeof web.keys_held); }

// The page's name of a key (text, taken and freed here), shown in the menu.
EMSCRIPTEN_KEEPALIVE void web_name_key(int usage, uint8_t* text, int size) {
    if (usage > 0 && usage < kKeyUsages)
        snprintf(web.key_names[usage], kKeyNameSize, "%.*s", size, reinterpret_cast<const char*>(text));
    free(text);
}

// One frame: the game's step and picture (or the pause box and the menu),
// the counters or the start's offer, then the notice. pad is the game pad's
// button word, the keyboard's buttons come from the player's keys; during
// playback the file decides instead.
EMSCRIPTEN_KEEPALIVE void web_frame(int pad) {
    const uint16_t pad_buttons = static_cast<uint16_t>(pad);
    const bool started = web.player.services.owner != nullptr;
    if (started) player_core_controller(web.player, web, web.console, pad_buttons);
    if (!playback_buttons(web, web.buttons)) {
        uint16_t buttons = static_cast<uint16_t>(pad_buttons | mapped_key_buttons(web.player.settings.keys, key_held, nullptr));
        if (started) player_core_hold_back(web.player, buttons);
        web.buttons = buttons;
    }
    if (!web.paused) {
        Torvane_VC_step();
        if (started) player_core_after_step(web.player);
        Torvane_VC_render();
        web.paused_picture.kept = false;
        web.frames_run += 1;
    } else {
        draw_paused(web.console, web.paused_picture);
    }
    if (started) player_core_draw(web.player, web, web.console);
    draw_notice(web.console, web.notice);
}

// Steps taken since the game (or the playback) began; a playback's frame n
// is shown once this reaches n + 1.
EMSCRIPTEN_KEEPALIVE int web_frames_run() { return static_cast<int>(web.frames_run); }
EMSCRIPTEN_KEEPALIVE int web_paused() { return web.paused ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int web_playing_back() { return web.playback.file ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int web_screenshake() { return web.console.screenshake_enabled ? 1 : 0; }
// The player's settings the page acts on: the game speed (percent) for its
// frame clock, the clock and counters for its status line.
EMSCRIPTEN_KEEPALIVE int web_game_speed() { return web.player.settings.game_speed; }
EMSCRIPTEN_KEEPALIVE int web_counters_shown() { return web.player.settings.show_counters ? 1 : 0; }
// The room the climb is in (31 on the title) and its deaths.
EMSCRIPTEN_KEEPALIVE int web_room() { return climb_facts().room; }
EMSCRIPTEN_KEEPALIVE int web_deaths() { return climb_facts().deaths; }

EMSCRIPTEN_KEEPALIVE void web_pause_toggle() { web.paused = !web.paused; }

EMSCRIPTEN_KEEPALIVE void web_screenshake_toggle() { toggle_screenshake(web.console, web.notice); }

EMSCRIPTEN_KEEPALIVE void web_save_state() { core_save_state(web); }

// 1 when a state was loaded (the page then restores the music saved with it).
EMSCRIPTEN_KEEPALIVE int web_load_state() { return core_load_state(web) ? 1 : 0; }

// Back to the title with a new seed; any playback stops.
EMSCRIPTEN_KEEPALIVE void web_reset(uint32_t seed) {
    close_playback();
    fresh_start();
    core_reset(web, seed);
}

// Plays back a file's text (taken, and freed here) from the start, exactly
// as the desktop program started with that file does.
EMSCRIPTEN_KEEPALIVE void web_play(uint8_t* text, int size) {
    close_playback();
    web.playback_text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size > 0 ? size : 0));
    free(text);
    // A NUL ends the text, which the reader takes as the end of the numbers,
    // and keeps an empty file openable.
    web.playback_text.push_back('\0');
    web.playback.file = fmemopen(&web.playback_text[0], web.playback_text.size(), "r");
    web.player.offer = StartOffer::none;  // a played-back run starts as recorded
    if (!web.playback.file) log_error("couldn't open the playback file\n");
    fresh_start();
    web.paused = false;
    web.notice.timer = 0;
    web.reset_image.restart(kPlaybackSeed);
}

// The data files the page fetches, named as the desktop program names them,
// and the music slot that serves a track.
EMSCRIPTEN_KEEPALIVE const char* web_data_directory() { return kDataDirectory; }
EMSCRIPTEN_KEEPALIVE const char* web_sheet_file(int which) { return which == 0 ? kSpriteSheetFile : kFontSheetFile; }
EMSCRIPTEN_KEEPALIVE int web_sound_count() { return kLoadedSoundCount; }
EMSCRIPTEN_KEEPALIVE int web_sound_number(int i) { return i >= 0 && i < kLoadedSoundCount ? kLoadedSounds[i] : -1; }
EMSCRIPTEN_KEEPALIVE const char* web_sound_file(int n) {
    static char name[32];
    snprintf(name, sizeof name, kSoundFileFormat, n);
    return name;
}
EMSCRIPTEN_KEEPALIVE int web_music_count() { return kMusicTrackCount; }
EMSCRIPTEN_KEEPALIVE int web_music_track(int i) { return i >= 0 && i < kMusicTrackCount ? kMusicTracks[i] : -1; }
EMSCRIPTEN_KEEPALIVE const char* web_music_file(int track) {
    static char name[32];
    snprintf(name, sizeof name, kMusicFileFormat, track);
    return name;
}
EMSCRIPTEN_KEEPALIVE int web_music_slot(int track) { return music_slot(track); }

// The player's keys of the game's buttons (the built-in table until changed
// in the menu), for the page to show: the usage of button's i-th key, 0 for
// none. And the button a key plays, or -1.
EMSCRIPTEN_KEEPALIVE int web_button_count() { return kGameButtonCount; }
EMSCRIPTEN_KEEPALIVE int web_keys_per_button() { return kKeysPerButton; }
EMSCRIPTEN_KEEPALIVE int web_button_key(int button, int i) {
    if (button < 0 || button >= kGameButtonCount || i < 0 || i >= kKeysPerButton) return 0;
    return web.player.settings.keys.usages[button][i];
}
EMSCRIPTEN_KEEPALIVE int web_button_of_key(int usage) { return button_of_key(web.player.settings.keys, usage); }
// How many frames F9 is held to reset.
EMSCRIPTEN_KEEPALIVE int web_reset_hold_frames() { return kResetHoldFrames; }

// The controller's default mappings, by the browser's standard gamepad index:
// the action, one of the game's buttons (0 to 5) or one of the actions below.
EMSCRIPTEN_KEEPALIVE int web_pad_mapping_count() { return kDefaultControllerMapSize - 1; }
EMSCRIPTEN_KEEPALIVE int web_pad_index(int i) {
    if (i < 0 || i >= kDefaultControllerMapSize - 1) return -1;
    return kStandardGamepadIndex[kDefaultControllerMap[i].button];
}
EMSCRIPTEN_KEEPALIVE int web_pad_action(int i) {
    return i >= 0 && i < kDefaultControllerMapSize - 1 ? kDefaultControllerMap[i].action : -1;
}
EMSCRIPTEN_KEEPALIVE int web_action_save() { return INPUT_SAVE; }
EMSCRIPTEN_KEEPALIVE int web_action_load() { return INPUT_LOAD; }
EMSCRIPTEN_KEEPALIVE int web_action_pause() { return INPUT_PAUSE; }

}  // extern "C"
