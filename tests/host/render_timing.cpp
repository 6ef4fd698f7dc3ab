// Timing tool, not a test: how long one frame's picture takes, headless.
// Runs the game through a scripted climb and times, per frame, the game's
// render with all its drawing into the 512 x 512 picture plus the upload of
// the picture to a streaming texture (software renderer on SDL's dummy video
// driver). Prints the median and spread as a share of the 33 ms budget.
//
//   host_render_timing [FRAMES]      (default 3000; run from anywhere)
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "assets.h"
#include "console.h"
#include "console_sdl.h"
#include "facts/playback.h"
#include "torvane.h"

namespace {

int frame_number = 0;

// Right, with a jump every 15 frames and an up-right dash every 45: enough
// to leave the title, climb, die and respawn.
int scripted_button(void*, int b) {
    const int f = frame_number;
    int word = 2;
    if (f % 15 < 3) word |= 16;
    if (f % 45 == 10) word |= 32 | 4;
    if (f < 5) word = 16;
    return (word >> (b & 31)) & 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? atoi(argv[1]) : 3000;
    if (chdir(TORVANE_BUILD_DIR) != 0) perror("chdir");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 512, 512, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, 512, 512);
    SDL_Surface* picture =
        SDL_CreateRGBSurface(0, 512, 512, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!window || !renderer || !texture || !picture) {
        fprintf(stderr, "video: %s\n", SDL_GetError());
        return 1;
    }
    Console console;
    console_init(console, surface_pixels(picture));
    console.services.button = scripted_button;
    SheetSurfaces sheets;
    load_sheet("gfx.bmp", &sheets.sprites);
    load_sheet("font.bmp", &sheets.font);
    use_sheets(console, sheets);
    console_install(&console);
    Torvane_VC_set_call_func(host_call);
    Torvane_VC_seed_rng(kPlaybackSeed);
    Torvane_VC_begin();

    std::vector<double> render_ms;
    const double to_ms = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    for (frame_number = 0; frame_number < frames + 100; ++frame_number) {
        Torvane_VC_step();
        const Uint64 start = SDL_GetPerformanceCounter();
        Torvane_VC_render();
        SDL_UpdateTexture(texture, nullptr, picture->pixels, picture->pitch);
        const Uint64 end = SDL_GetPerformanceCounter();
        if (frame_number >= 100) render_ms.push_back(static_cast<double>(end - start) * to_ms);
    }
    std::sort(render_ms.begin(), render_ms.end());
    const size_t n = render_ms.size();
    const double median = render_ms[n / 2];
    printf("frames %zu: render + drawing + upload median %.3f ms (%.2f%% of 33 ms), p5 %.3f ms, p95 %.3f ms, max %.3f ms\n",
           n, median, 100.0 * median / 33.0, render_ms[n / 20], render_ms[n * 19 / 20], render_ms[n - 1]);

    replace_sheets(console, sheets, nullptr, nullptr);
    SDL_FreeSurface(picture);
    SDL_Quit();
    return 0;
}
