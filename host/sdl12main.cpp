// The desktop host: start-up, the 30 frames a second loop, and shutdown.
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <stdlib.h>

#include "assets.h"
#include "audio.h"
#include "console.h"
#include "console_sdl.h"
#include "facts/outside_names.h"
#include "host_tools.h"
#include "input.h"
#include "overlay.h"
#include "torvane.h"

namespace {

constexpr int kPictureSize = 512;
constexpr const char* kVideoExpression = "screen = SDL_SetVideoMode(VCON_W*scale, VCON_H*scale, 32, videoflag)";

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SDL_Surface* screen_image = nullptr;
Console console;
SheetSurfaces sheets;

Uint32 last_frame_ticks = 0;

// Opt-in frame log for measuring: TORVANE_FRAME_LOG names a file that gets
// one line per frame, in microseconds: the frame's end, the time of the
// game's step, and the time of the game's render with the overlays and the
// upload and present of the picture.
FILE* frame_log = nullptr;

[[noreturn]] void fatal(int line, const char* expression) {
    log_error("%s:%i, fatal error: `%s` -> %s\n", __FILE__, line, expression, SDL_GetError());
    exit(2);
}

void destroy_video() {
    if (window) SDL_DestroyWindow(window);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    window = nullptr;
    texture = nullptr;
    renderer = nullptr;
}

void present() {
    SDL_UpdateTexture(texture, nullptr, screen_image->pixels, screen_image->pitch);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void pace_frame() {
    const Uint32 delay = pace_delay(SDL_GetTicks() - last_frame_ticks);
    if (delay > 0) SDL_Delay(delay);
}

void start_video() {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) fatal(__LINE__, "SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(kControllerDbFile, "rb"), 1);

    window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPictureSize, kPictureSize,
                              SDL_WINDOW_RESIZABLE);
    if (!window) {
        destroy_video();
        fatal(__LINE__, kVideoExpression);
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer || SDL_RenderSetLogicalSize(renderer, kPictureSize, kPictureSize) != 0) {
        destroy_video();
        fatal(__LINE__, kVideoExpression);
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kPictureSize,
                                kPictureSize);
    screen_image = SDL_CreateRGBSurface(0, kPictureSize, kPictureSize, 32, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                        0xFF000000);
    if (!screen_image) fatal(__LINE__, kVideoExpression);
    SDL_SetWindowTitle(window, "Torvane");
    host_window = window;
}

void start_up(int argc, char** argv) {
    start_video();
    audio_open();
    console_init(console, surface_pixels(screen_image));
    console.services.button = input_button;
    console.services.sound = audio_sound;
    console.services.music = audio_music;
    console_install(&console);
    SDL_ShowCursor(SDL_DISABLE);
    if (argc > 1) playback_open(argv[1]);
    printf("game state size %gkb\n", Torvane_VC_state_size() / 1024.0);
    fflush(stdout);
    load_assets(console, sheets, present);
    Torvane_VC_set_call_func(host_call);
    take_start_snapshot();
    Torvane_VC_seed_rng(playback_file ? kPlaybackSeed : clock_seed());
    Torvane_VC_begin();
    puts("ready");
    fflush(stdout);
    apply_start_fullscreen();
    const char* log_path = getenv("TORVANE_FRAME_LOG");
    if (log_path && log_path[0] != '\0') frame_log = fopen(log_path, "w");
}

void run_controller_action() {
    switch (controller_action(button_state, previous_button_state, saved_snapshot != nullptr)) {
        case INPUT_PAUSE: pause_toggle(); break;
        case INPUT_EXIT: quit_requested = true; break;
        case INPUT_SAVE: save_state(); break;
        case INPUT_LOAD: load_state(); break;
        default: break;
    }
}

void drain_events(const Uint8* keys, int numkeys) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_requested = true;
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            handle_hotkey(event.key.keysym.scancode, keys, numkeys, console);
        }
    }
}

void fill_game_buttons() {
    if (playback_file) {
        if (!paused) button_state = playback_buttons();
    } else {
        input_read_keyboard();
    }
}

void run_frames() {
    bool first_frame = true;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        int numkeys = 0;
        const Uint8* keys = SDL_GetKeyboardState(&numkeys);
        check_reset_key(keys, numkeys);
        input_begin_frame();
        SDL_GameControllerUpdate();
        if (first_frame) load_input_cfg();
        first_frame = false;
        controller_update();
        run_controller_action();
        drain_events(keys, numkeys);
        fill_game_buttons();

        const Uint64 step_start = SDL_GetPerformanceCounter();
        if (!paused) Torvane_VC_step();
        const Uint64 render_start = SDL_GetPerformanceCounter();
        if (!paused) {
            Torvane_VC_render();
        } else {
            draw_pause_box(console);
        }
        draw_notice(console);
        present();
        const Uint64 render_end = SDL_GetPerformanceCounter();
        pace_frame();
        last_frame_ticks = SDL_GetTicks();
        if (frame_log) {
            auto us = [&](Uint64 ticks) { return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency); };
            fprintf(frame_log, "%.0f %.0f %.0f\n", us(SDL_GetPerformanceCounter()), us(render_start - step_start),
                    us(render_end - render_start));
        }
        if (quit_requested) break;
    }
}

void shut_down() {
    if (frame_log) fclose(frame_log);
    SDL_free(saved_snapshot);
    SDL_free(start_snapshot);
    saved_snapshot = nullptr;
    start_snapshot = nullptr;
    replace_sheets(console, sheets, nullptr, nullptr);
    audio_free();
    audio_close();
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    start_up(argc, argv);
    run_frames();
    shut_down();
    return 0;
}
