// The web page's host: the game library, the console drawing, the notices
// and the playback reader compiled to WebAssembly, with this small layer in
// front. The page (page.js) owns the frame loop, the keys, the pad and the
// sound; once a frame it hands in the button word and shows the picture.
#include <emscripten/emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "answers.h"
#include "console.h"
#include "controller_bindings.h"
#include "facts/outside_names.h"
#include "facts/sounds.h"
#include "host_core.h"
#include "key_bindings.h"
#include "log.h"
#include "sheet.h"
#include "torvane.h"

// Sounds and music are played by the page.
EM_JS(void, page_sound, (int n), { Module.torvaneAudio.sound(n); });
EM_JS(void, page_music, (int track, int fade_ms), { Module.torvaneAudio.music(track, fade_ms); });

namespace {

// The picture at one canvas pixel per console pixel, bytes R, G, B, A: the
// canvas's own image data layout.
constexpr int kPictureBytes = kConsoleSize * kConsoleSize * 4;

// The host core (pause, notice, reset image, save slot, playback) and what
// the page adds: the picture, the sheets, the button word.
struct WebHost : HostCore {
    uint8_t picture[kPictureBytes];
    Sheet sprite_sheet;
    Sheet font_sheet;
    Console console;
    uint16_t buttons = 0;
    // Playback: the file's text, read through the host's reader.
    std::string playback_text;
    long frames_run = 0;  // steps since the game began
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

// One frame: the game's step and picture (or the pause box), then the
// notice. buttons is the keys' and the pad's word; during playback the file
// decides instead.
EMSCRIPTEN_KEEPALIVE void web_frame(int buttons) {
    if (!playback_buttons(web, web.buttons)) web.buttons = static_cast<uint16_t>(buttons);
    if (!web.paused) {
        Torvane_VC_step();
        Torvane_VC_render();
        web.frames_run += 1;
    } else {
        draw_pause_box(web.console);
    }
    draw_notice(web.console, web.notice);
}

// Steps taken since the game (or the playback) began; a playback's frame n
// is shown once this reaches n + 1.
EMSCRIPTEN_KEEPALIVE int web_frames_run() { return static_cast<int>(web.frames_run); }
EMSCRIPTEN_KEEPALIVE int web_paused() { return web.paused ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int web_playing_back() { return web.playback.file ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int web_screenshake() { return web.console.screenshake_enabled ? 1 : 0; }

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

// The keys of the game's buttons, for the page to listen for and to show.
EMSCRIPTEN_KEEPALIVE int web_key_count() { return kKeyBindingCount; }
EMSCRIPTEN_KEEPALIVE int web_key_usage(int i) { return i >= 0 && i < kKeyBindingCount ? kKeyBindings[i].usage : -1; }
EMSCRIPTEN_KEEPALIVE int web_key_button(int i) { return i >= 0 && i < kKeyBindingCount ? kKeyBindings[i].button : -1; }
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
