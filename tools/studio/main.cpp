// tarnhold-studio: records and plays movies in a window, frame by frame,
// with ten savestate slots and a panel of what the game holds.
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "assets.h"
#include "audio.h"
#include "console.h"
#include "console_sdl.h"
#include "frame_pacing.h"
#include "host.h"
#include "hotkeys.h"
#include "input.h"
#include "line_buffered.h"
#include "log.h"
#include "overlay.h"
#include "panel.h"
#include "studio.h"
#include "torvane.h"

namespace {

using namespace studio;

#ifdef STUDIO_ANCHORED
constexpr Build kBuild = Build::Anchored;
#else
constexpr Build kBuild = Build::Plain;
#endif

constexpr int kGameSide = 512;
constexpr int kWindowWidth = kGameSide + kPanelWidth;
constexpr int kNoticeFrames = 60;
// Holding frame advance: one frame at once, then one per shown frame after
// this many.
constexpr int kAdvanceRepeatDelay = 12;
// Fast forward and running to a frame stop for a picture after this long.
constexpr Uint32 kFastSliceMs = 30;
constexpr int kSlowest = 8;

const char kHelp[] =
    "usage: tarnhold-studio [--author NAME] [MOVIE]\n"
    "\n"
    "Records a movie (an input playback file) while you play, or plays one\n"
    "read-only, frame by frame, with ten savestate slots. Without MOVIE a new\n"
    "movie-N.txt is recorded in the working directory; a MOVIE that does not\n"
    "exist yet is recorded there; one that exists is played read-only.\n"
    "The movie is written (atomically) on Ctrl+S and on quitting, and each\n"
    "saved slot goes to MOVIE.slotN beside it. tarnhold-studio-anchored is the\n"
    "build whose balloons hang still. The keys are in tools/studio/README.md.\n";

struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* screen_image = nullptr;  // the game's 512 x 512 picture
    SDL_Surface* frame_image = nullptr;   // what the window shows: game, overlay, panel
    SheetSurfaces sheets;
    Console console;
    Host host;  // input, audio, the full-screen switch and the pacing
    Console top;
    Console bottom;
    std::unique_ptr<Studio> studio;
    std::vector<uint8_t> state;
    std::string movie_path;

    bool quit = false;
    bool paused = false;
    bool fast = false;
    bool muted = false;
    bool hitboxes = false;
    int slow = 1;
    int slow_tick = 0;
    long run_to = -1;
    bool typing = false;
    std::string typed;
    uint16_t latched = 0;
    uint16_t live = 0;
    uint16_t previous_controller = 0;
    int advance_requests = 0;
    int advance_held_frames = 0;
    std::string notice;
    int notice_frames = 0;
    Uint32 last_frame_ticks = 0;
};

[[noreturn]] void fatal(const char* what) {
    log_error("tarnhold-studio: %s: %s\n", what, SDL_GetError());
    exit(2);
}

void notify(App& a, const char* format, ...) __attribute__((format(printf, 2, 3)));
void notify(App& a, const char* format, ...) {
    char text[200];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    puts(text);
    fflush(stdout);
    a.notice = text;
    a.notice_frames = kNoticeFrames;
}

// ---- the picture -------------------------------------------------------------

SDL_Surface* picture_surface(int w, int h) {
    return SDL_CreateRGBSurface(0, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

// A square of the panel, right of the game in the window's picture.
PixelBuffer panel_view(SDL_Surface* frame, int top) {
    PixelBuffer whole = surface_pixels(frame);
    return PixelBuffer{whole.pixels + static_cast<ptrdiff_t>(top) * whole.pitch + kGameSide * 4, kPanelWidth,
                       kPanelWidth, whole.pitch};
}

void compose(App& a) {
    SDL_BlitSurface(a.screen_image, nullptr, a.frame_image, nullptr);
    if (!a.studio) return;
    Torvane_VC_save_state(a.state.data());
    if (a.hitboxes)
        draw_hitboxes(surface_pixels(a.frame_image), kSheetScale, a.state.data(), a.console.tile_map, a.console.camera_x,
                      a.console.camera_y);
    PanelStatus st;
    st.live = a.studio->mode() == Mode::Recording ? a.live : 0;
    st.latched = a.latched;
    st.paused = a.paused;
    st.slow = a.slow;
    st.fast = a.fast;
    st.run_to = a.run_to;
    st.typing = a.typed;
    st.typing_active = a.typing;
    st.notice = a.notice_frames > 0 ? a.notice : "";
    st.hitboxes = a.hitboxes;
    draw_panel(a.top, a.bottom, panel_lines(*a.studio, a.state.data(), st));
}

void present(App& a) {
    compose(a);
    present_surface(a.renderer, a.texture, a.frame_image);
}

void present_loading(void* app) { present(*static_cast<App*>(app)); }

// ---- start-up ----------------------------------------------------------------

void start_video(App& a) {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) fatal("SDL_Init");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile("gamecontrollerdb.txt", "rb"), 1);
    a.window = SDL_CreateWindow("Torvane studio", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                kGameSide, SDL_WINDOW_RESIZABLE);
    if (!a.window) fatal("SDL_CreateWindow");
    a.renderer = SDL_CreateRenderer(a.window, -1, 0);
    if (!a.renderer || SDL_RenderSetLogicalSize(a.renderer, kWindowWidth, kGameSide) != 0) fatal("SDL_CreateRenderer");
    a.texture = SDL_CreateTexture(a.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kWindowWidth,
                                  kGameSide);
    if (!a.texture) fatal("SDL_CreateTexture");
    a.screen_image = picture_surface(kGameSide, kGameSide);
    a.frame_image = picture_surface(kWindowWidth, kGameSide);
    if (!a.screen_image || !a.frame_image) fatal("SDL_CreateRGBSurface");
    a.host.window = a.window;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string fresh_movie_path() {
    for (int n = 1;; ++n) {
        const std::string path = "movie-" + std::to_string(n) + ".txt";
        if (!file_exists(path)) return path;
    }
}

struct Arguments {
    std::string movie;
    std::string author;
};

Arguments parse_arguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(kHelp, stdout);
            exit(0);
        } else if (strcmp(a, "--author") == 0 && i + 1 < argc) {
            args.author = argv[++i];
        } else if (a[0] == '-' && a[1] != '\0') {
            log_error("tarnhold-studio: unknown option '%s'\n%s", a, kHelp);
            exit(2);
        } else if (args.movie.empty()) {
            args.movie = a;
        } else {
            log_error("tarnhold-studio: one movie at a time ('%s' and '%s')\n", args.movie.c_str(), a);
            exit(2);
        }
    }
    return args;
}

// The movie to play, or a new one; exits with a message when a movie cannot
// be used.
Movie open_movie(App& a, const Arguments& args, Mode& mode) {
    Movie movie;
    a.movie_path = args.movie.empty() ? fresh_movie_path() : args.movie;
    mode = Mode::Recording;
    if (!args.movie.empty() && file_exists(args.movie)) {
        std::string error;
        if (!load_movie(args.movie.c_str(), movie, error)) {
            log_error("tarnhold-studio: %s\n", error.c_str());
            exit(2);
        }
        if (!movie.info.build.empty() && movie.info.build != build_name(kBuild)) {
            log_error("tarnhold-studio: %s was made with the %s build; this is the %s build (%s)\n",
                      args.movie.c_str(), movie.info.build.c_str(), build_name(kBuild),
                      kBuild == Build::Plain ? "tarnhold-studio-anchored plays it" : "tarnhold-studio plays it");
            exit(2);
        }
        mode = Mode::ReadOnly;
    }
    if (!args.author.empty()) {
        movie.info.author = args.author;
    } else if (movie.info.author.empty()) {
        const char* user = getenv("USER");
        movie.info.author = user && user[0] ? user : "unknown";
    }
    return movie;
}

void read_slot_files(App& a) {
    for (int n = 0; n < kSlotCount; ++n) {
        const std::string path = slot_path(a.movie_path, n);
        if (!file_exists(path)) continue;
        Slot slot;
        std::string error;
        if (read_slot_file(path, kBuild, slot, error)) {
            printf("slot %d read from %s (frame %ld)\n", n, path.c_str(), slot.frame);
            a.studio->put_slot(n, std::move(slot));
        } else {
            log_error("tarnhold-studio: %s; slot %d left empty\n", error.c_str(), n);
        }
    }
}

void start_up(App& a, int argc, char** argv) {
    const Arguments args = parse_arguments(argc, argv);
    Mode mode;
    Movie movie = open_movie(a, args, mode);
    start_video(a);
    audio_open();
    console_init(a.console, surface_pixels(a.screen_image));
    connect_services(a.console, a.host);
    console_install(&a.console);
    console_init(a.top, panel_view(a.frame_image, 0));
    console_init(a.bottom, panel_view(a.frame_image, kPanelWidth));
    load_assets(a.console, a.sheets, a.host.audio, present_loading, &a);
    a.top.font_sheet = a.bottom.font_sheet = a.console.font_sheet;
    Torvane_VC_set_call_func(host_call);
    a.state.resize(Torvane_VC_state_size());
    a.host.reset_image.take();
    a.studio.reset(new Studio(a.console, a.host, a.host.reset_image, kBuild, std::move(movie), mode));
    a.studio->power_on();
    read_slot_files(a);
    if (mode == Mode::ReadOnly) {
        printf("playing %s read-only, %ld frames\n", a.movie_path.c_str(), a.studio->movie().end_frame());
    } else {
        printf("recording %s\n", a.movie_path.c_str());
    }
    puts("ready");
    fflush(stdout);
}

// ---- actions -----------------------------------------------------------------

void set_paused(App& a, bool paused) {
    if (paused == a.paused) return;
    a.paused = paused;
    if (paused) {
        audio_pause();
    } else {
        audio_resume();
    }
}

bool write_movie(App& a) {
    const std::string text = a.studio->movie_text();
    std::string error;
    if (!write_file_atomically(a.movie_path, text.data(), text.size(), error)) {
        log_error("tarnhold-studio: cannot write the movie: %s\n", error.c_str());
        notify(a, "movie not written");
        return false;
    }
    a.studio->mark_written();
    const size_t hash_at = text.find("# hash: ");
    notify(a, "movie written: %s frames %ld rerecords %ld hash %.16s", a.movie_path.c_str(),
           a.studio->movie().end_frame(), a.studio->rerecords(),
           hash_at == std::string::npos ? "" : text.c_str() + hash_at + 8);
    return true;
}

void save_slot(App& a, int n) {
    a.studio->save_slot(n);
    std::string error;
    const std::string path = slot_path(a.movie_path, n);
    if (!write_slot_file(path, a.studio->slot(n), kBuild, error))
        log_error("tarnhold-studio: slot %d kept in memory only: %s\n", n, error.c_str());
    notify(a, "saved slot %d at frame %ld", n, a.studio->frame());
}

void load_slot(App& a, int n) {
    switch (a.studio->load_slot(n)) {
        case LoadResult::Empty: notify(a, "slot %d is empty", n); break;
        case LoadResult::OffTimeline: notify(a, "slot %d is not on this movie's timeline", n); break;
        case LoadResult::Loaded:
            a.run_to = -1;
            if (a.studio->mode() == Mode::Recording) {
                notify(a, "loaded slot %d at frame %ld, movie cut, rerecords %ld", n, a.studio->frame(),
                       a.studio->rerecords());
            } else {
                notify(a, "loaded slot %d at frame %ld", n, a.studio->frame());
            }
            break;
    }
}

void toggle_mode(App& a) {
    if (a.studio->mode() == Mode::ReadOnly) {
        a.studio->set_mode(Mode::Recording);
        notify(a, "recording from frame %ld", a.studio->frame());
    } else {
        a.studio->set_mode(Mode::ReadOnly);
        notify(a, "read-only");
    }
}

void start_run_to(App& a, long target) {
    Studio& s = *a.studio;
    if (s.mode() == Mode::ReadOnly && target > s.movie().end_frame()) target = s.movie().end_frame();
    if (target < s.frame()) {
        if (s.mode() == Mode::Recording) {
            notify(a, "frame %ld is behind; load a slot or switch to read-only", target);
            return;
        }
        s.power_on();
    }
    a.run_to = target;
    notify(a, "running to frame %ld", target);
}

// Ctrl with a game key latches or releases that button.
int latch_bit(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_LEFT: return INPUT_LEFT;
        case SDL_SCANCODE_RIGHT: return INPUT_RIGHT;
        case SDL_SCANCODE_UP: return INPUT_UP;
        case SDL_SCANCODE_DOWN: return INPUT_DOWN;
        case SDL_SCANCODE_Z: case SDL_SCANCODE_C: case SDL_SCANCODE_N: return INPUT_JUMP;
        case SDL_SCANCODE_X: case SDL_SCANCODE_V: return INPUT_DASH;
        default: return -1;
    }
}

int slot_of(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9) return key - SDL_SCANCODE_1 + 1;
    if (key == SDL_SCANCODE_0) return 0;
    return -1;
}

void handle_typing(App& a, SDL_Scancode key) {
    const int digit = slot_of(key);
    if (digit >= 0 && a.typed.size() < 9) {
        a.typed += static_cast<char>('0' + digit);
    } else if (key == SDL_SCANCODE_BACKSPACE && !a.typed.empty()) {
        a.typed.pop_back();
    } else if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        a.typing = false;
        if (!a.typed.empty()) start_run_to(a, strtol(a.typed.c_str(), nullptr, 10));
    } else if (key == SDL_SCANCODE_ESCAPE) {
        a.typing = false;
    }
}

void handle_key(App& a, SDL_Scancode key, SDL_Keymod mods) {
    if (a.typing) {
        handle_typing(a, key);
        return;
    }
    const bool shift = (mods & KMOD_SHIFT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    const int slot = slot_of(key);
    if (slot >= 0) {
        if (shift) {
            save_slot(a, slot);
        } else {
            load_slot(a, slot);
        }
        return;
    }
    if (ctrl && latch_bit(key) >= 0) {
        a.latched ^= static_cast<uint16_t>(1u << latch_bit(key));
        return;
    }
    switch (key) {
        case SDL_SCANCODE_SPACE:
        case SDL_SCANCODE_ESCAPE: set_paused(a, !a.paused); break;
        case SDL_SCANCODE_F:
            set_paused(a, true);
            a.advance_requests += 1;
            break;
        case SDL_SCANCODE_MINUS: a.slow = a.slow < kSlowest ? a.slow * 2 : kSlowest; break;
        case SDL_SCANCODE_EQUALS: a.slow = a.slow > 1 ? a.slow / 2 : 1; break;
        case SDL_SCANCODE_G:
            a.typing = true;
            a.typed.clear();
            break;
        case SDL_SCANCODE_R: toggle_mode(a); break;
        case SDL_SCANCODE_H: a.hitboxes = !a.hitboxes; break;
        case SDL_SCANCODE_BACKSPACE: a.latched = 0; break;
        case SDL_SCANCODE_S:
            if (ctrl) {
                if (a.studio->mode() == Mode::ReadOnly && !a.studio->changed() && file_exists(a.movie_path)) {
                    notify(a, "read-only: the movie is unchanged");
                } else {
                    write_movie(a);
                }
            }
            break;
        case SDL_SCANCODE_E: toggle_screenshake(a.console, a.host.notice); break;
        case SDL_SCANCODE_F11: toggle_fullscreen(a.host); break;
        case SDL_SCANCODE_DELETE: a.quit = true; break;
        default: break;
    }
}

// The controller's own buttons: pause, quit, and slot 1.
void run_controller_actions(App& a, uint16_t now) {
    switch (controller_action(now, a.previous_controller, a.studio->slot(1).used())) {
        case INPUT_PAUSE: set_paused(a, !a.paused); break;
        case INPUT_EXIT: a.quit = true; break;
        case INPUT_SAVE: save_slot(a, 1); break;
        case INPUT_LOAD: load_slot(a, 1); break;
        default: break;
    }
    a.previous_controller = now;
}

void drain_events(App& a) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            a.quit = true;
        } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            handle_key(a, event.key.keysym.scancode, static_cast<SDL_Keymod>(event.key.keysym.mod));
        }
    }
}

// ---- the frame loop ----------------------------------------------------------

// One game frame; at the movie's end the studio stops there.
bool run_one(App& a) {
    if (a.studio->advance(a.live)) return true;
    set_paused(a, true);
    a.run_to = -1;
    notify(a, "end of the movie at frame %ld", a.studio->frame());
    return false;
}

void set_muted(App& a, bool muted) {
    if (muted == a.muted) return;
    a.muted = muted;
    Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    Mix_VolumeMusic(muted ? 0 : MIX_MAX_VOLUME);
}

void run_game_frames(App& a, const Uint8* keys, int numkeys) {
    const bool advance_held = SDL_SCANCODE_F < numkeys && keys[SDL_SCANCODE_F] && !a.typing;
    a.advance_held_frames = advance_held ? a.advance_held_frames + 1 : 0;
    if (a.paused && a.advance_held_frames > kAdvanceRepeatDelay) a.advance_requests += 1;

    if (a.run_to >= 0) {
        const Uint32 start = SDL_GetTicks();
        while (a.studio->frame() < a.run_to && SDL_GetTicks() - start < kFastSliceMs && run_one(a)) {
        }
        if (a.run_to >= 0 && a.studio->frame() >= a.run_to) {
            a.run_to = -1;
            set_paused(a, true);
            notify(a, "at frame %ld", a.studio->frame());
        }
        a.advance_requests = 0;
        return;
    }
    if (a.paused) {
        for (; a.advance_requests > 0; --a.advance_requests) {
            if (!run_one(a)) a.advance_requests = 1;
        }
        a.advance_requests = 0;
        return;
    }
    a.advance_requests = 0;
    if (a.fast) {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kFastSliceMs && run_one(a)) {
        }
        return;
    }
    a.slow_tick = (a.slow_tick + 1) % a.slow;
    if (a.slow_tick == 0) run_one(a);
}

void run_frames(App& a) {
    bool first_frame = true;
    while (!a.quit) {
        int numkeys = 0;
        const Uint8* keys = SDL_GetKeyboardState(&numkeys);
        input_begin_frame(a.host.input);
        SDL_GameControllerUpdate();
        if (first_frame) load_input_cfg(a.host.input);
        first_frame = false;
        controller_update(a.host.input);
        const uint16_t controller = a.host.input.button_state;
        run_controller_actions(a, controller);
        drain_events(a);
        const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        const uint16_t keyboard = ctrl || a.typing ? 0 : keyboard_buttons(keys, numkeys);
        a.live = static_cast<uint16_t>(((controller | keyboard) & kGameButtons) | a.latched);
        a.fast = SDL_SCANCODE_TAB < numkeys && keys[SDL_SCANCODE_TAB] && !a.typing;
        set_muted(a, (a.fast && !a.paused) || a.run_to >= 0);

        run_game_frames(a, keys, numkeys);
        if (a.notice_frames > 0) a.notice_frames -= 1;
        present(a);
        if (!a.muted) {
            const Uint32 delay = pace_delay(a.host.pacer, SDL_GetTicks() - a.last_frame_ticks);
            if (delay > 0) SDL_Delay(delay);
        }
        a.last_frame_ticks = SDL_GetTicks();
    }
}

void shut_down(App& a) {
    const bool is_new = !file_exists(a.movie_path);
    if (a.studio && (a.studio->changed() || (is_new && a.studio->mode() == Mode::Recording))) write_movie(a);
    replace_sheets(a.console, a.sheets, nullptr, nullptr);
    SDL_FreeSurface(a.frame_image);
    SDL_FreeSurface(a.screen_image);
    audio_free(a.host.audio);
    audio_close();
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    line_buffered_logs();
    App a;
    start_up(a, argc, argv);
    run_frames(a);
    shut_down(a);
    return 0;
}
