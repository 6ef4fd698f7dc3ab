// The desktop host: start-up, the 30 frames a second loop, and shutdown.
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets.h"
#include "audio.h"
#include "console.h"
#include "console_sdl.h"
#include "facts/outside_names.h"
#include "host.h"
#include "hotkeys.h"
#include "input.h"
#include "line_buffered.h"
#include "log.h"
#include "overlay.h"
#include "save_states.h"
#include "player.h"
#include "torvane.h"

namespace {

constexpr int kPictureSize = 512;
constexpr const char* kVideoExpression = "screen = SDL_SetVideoMode(VCON_W*scale, VCON_H*scale, 32, videoflag)";

// The program's window and picture, the console drawing into it, and the
// host state behind them; main owns the one instance.
struct Program {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* screen_image = nullptr;
    Console console;
    SheetSurfaces sheets;
    Host host;
    Player player;
    Uint32 last_frame_ticks = 0;
    // Opt-in frame log for measuring: TORVANE_FRAME_LOG names a file that
    // gets one line per frame, in microseconds: the frame's end, the time of
    // the game's step, and the time of the game's render with the overlays
    // and the upload and present of the picture.
    FILE* frame_log = nullptr;
};

[[noreturn]] void fatal(int line, const char* expression) {
    log_error("%s:%i, fatal error: `%s` -> %s\n", __FILE__, line, expression, SDL_GetError());
    exit(2);
}

void destroy_video(Program& p) {
    if (p.window) SDL_DestroyWindow(p.window);
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    p.window = nullptr;
    p.texture = nullptr;
    p.renderer = nullptr;
}

void present(Program& p) { present_surface(p.renderer, p.texture, p.screen_image); }

void present_loading(void* program) { present(*static_cast<Program*>(program)); }

void pace_frame(Program& p) {
    const Uint32 delay = player_frame_delay(p.player, p.host.pacer, SDL_GetTicks() - p.last_frame_ticks);
    if (delay > 0) SDL_Delay(delay);
}

void start_video(Program& p) {
    // With the software renderer, SDL would present its window picture
    // through an OpenGL texture, loading the whole OpenGL stack at start-up
    // to show a 512 x 512 image; the window system's own image is enough.
    // The variable of the same name still decides when it is set.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) fatal(__LINE__, "SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(kControllerDbFile, "rb"), 1);

    p.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPictureSize, kPictureSize,
                                SDL_WINDOW_RESIZABLE);
    if (!p.window) {
        destroy_video(p);
        fatal(__LINE__, kVideoExpression);
    }
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer || SDL_RenderSetLogicalSize(p.renderer, kPictureSize, kPictureSize) != 0) {
        destroy_video(p);
        fatal(__LINE__, kVideoExpression);
    }
    // Without the texture no frame could ever be shown.
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kPictureSize,
                                  kPictureSize);
    if (!p.texture) {
        destroy_video(p);
        fatal(__LINE__, kVideoExpression);
    }
    p.screen_image = SDL_CreateRGBSurface(0, kPictureSize, kPictureSize, 32, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                          0xFF000000);
    if (!p.screen_image) fatal(__LINE__, kVideoExpression);
    SDL_SetWindowTitle(p.window, "Torvane");
    p.host.window = p.window;
}

void start_up(Program& p, int argc, char** argv) {
    start_video(p);
    audio_open();
    console_init(p.console, surface_pixels(p.screen_image));
    connect_services(p.console, p.host);
    console_install(&p.console);
    SDL_ShowCursor(SDL_DISABLE);
    // --continue anywhere; the first other argument names a playback file.
    bool continue_now = false;
    const char* playback = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--continue") == 0) continue_now = true;
        else if (!playback) playback = argv[i];
    }
    if (playback) playback_open(p.host.playback, playback);
    printf("game state size %gkb\n", Torvane_VC_state_size() / 1024.0);
    fflush(stdout);
    load_assets(p.console, p.sheets, p.host.audio, present_loading, &p);
    Torvane_VC_set_call_func(host_call);
    begin_game(p.host, p.host.playback.file ? kPlaybackSeed : clock_seed());
    puts("ready");
    fflush(stdout);
    player_start(p.player, p.host, p.console, continue_now);
    apply_start_fullscreen(p.host);
    const char* log_path = getenv("TORVANE_FRAME_LOG");
    if (log_path && log_path[0] != '\0') p.frame_log = fopen(log_path, "w");
    // A line as each frame ends, so a watcher can count frames as they pass.
    if (p.frame_log) setvbuf(p.frame_log, nullptr, _IOLBF, BUFSIZ);
}

void run_controller_action(Host& host) {
    switch (controller_action(host.input.button_state, host.input.previous_button_state,
                              host.have_saved)) {
        case INPUT_PAUSE: pause_toggle(host); break;
        case INPUT_EXIT: host.quit_requested = true; break;
        case INPUT_SAVE: save_state(host); break;
        case INPUT_LOAD: load_state(host); break;
        default: break;
    }
}

void drain_events(Program& p, const Uint8* keys, int numkeys) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            p.host.quit_requested = true;
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            if (!player_key(p.player, p.host, p.console, event.key.keysym.scancode))
                handle_hotkey(p.host, p.console, event.key.keysym.scancode, keys, numkeys);
        }
    }
}

void fill_game_buttons(Program& p, const Uint8* keys, int numkeys) {
    Host& host = p.host;
    if (playback_buttons(host, host.input.button_state)) return;
    host.input.button_state |= player_keyboard_buttons(p.player, keys, numkeys);
    player_core_hold_back(p.player, host.input.button_state);
}

void run_frames(Program& p) {
    Host& host = p.host;
    bool first_frame = true;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        int numkeys = 0;
        const Uint8* keys = SDL_GetKeyboardState(&numkeys);
        check_reset_key(host, keys, numkeys);
        input_begin_frame(host.input);
        SDL_GameControllerUpdate();
        if (first_frame) load_input_cfg(host.input);
        first_frame = false;
        controller_update(host.input);
        run_controller_action(host);
        player_core_controller(p.player, host, p.console, host.input.button_state);
        drain_events(p, keys, numkeys);
        fill_game_buttons(p, keys, numkeys);

        const Uint64 step_start = SDL_GetPerformanceCounter();
        if (!host.paused) {
            Torvane_VC_step();
            player_core_after_step(p.player);
        }
        const Uint64 render_start = SDL_GetPerformanceCounter();
        if (!host.paused) {
            Torvane_VC_render();
            host.paused_picture.kept = false;
        } else {
            draw_paused(p.console, host.paused_picture);
        }
        player_core_draw(p.player, host, p.console);
        draw_notice(p.console, host.notice);
        present(p);
        const Uint64 render_end = SDL_GetPerformanceCounter();
        pace_frame(p);
        p.last_frame_ticks = SDL_GetTicks();
        if (p.frame_log) {
            auto us = [&](Uint64 ticks) { return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency); };
            fprintf(p.frame_log, "%.0f %.0f %.0f\n", us(SDL_GetPerformanceCounter()), us(render_start - step_start),
                    us(render_end - render_start));
        }
        if (host.quit_requested) break;
    }
}

void shut_down(Program& p) {
    if (p.frame_log) fclose(p.frame_log);
    player_quit(p.player, p.host);
    replace_sheets(p.console, p.sheets, nullptr, nullptr);
    audio_free(p.host.audio);
    audio_close();
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    line_buffered_logs();
    Program program;
    start_up(program, argc, argv);
    run_frames(program);
    shut_down(program);
    return 0;
}
