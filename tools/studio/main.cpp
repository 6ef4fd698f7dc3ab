// tarnhold-studio: records and plays movies in a window, frame by frame,
// with ten savestate slots and a panel of what the game holds.
#include <SDL.h>
#include <SDL_mixer.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets.h"
#include "audio.h"
#include "console.h"
#include "console_sdl.h"
#include "cursor_search.h"
#include "cli.h"
#include "room_hints.h"
#include "session.h"
#include "facts/playback.h"
#include "frame_pacing.h"
#include "host.h"
#include "hotkeys.h"
#include "facts/outside_names.h"
#include "input.h"
#include "key_bindings.h"
#include "line_buffered.h"
#include "log.h"
#include "overlay.h"
#include "panel.h"
#include "roll.h"
#include "studio.h"
#include "torvane.h"

namespace {

using namespace studio;

#ifdef STUDIO_ANCHORED
// The build is fixed when compiling; it is compared with the build a movie names and handed to the
// slot reader and writer.
constexpr Build kBuild = Build::Anchored;
#else
constexpr Build kBuild = Build::Plain;
#endif

// The window is the 512-pixel game square, the panel beside it, then the roll; panel and roll are
// each drawn as two kPanelWidth squares, one above the other.
constexpr int kGameSide = 512;
constexpr int kRollLeft = kGameSide + kPanelWidth;
constexpr int kWindowWidth = kRollLeft + kRollWidth;
// Holding frame advance: one frame at once, then one per shown frame after
// this many.
constexpr int kAdvanceRepeatDelay = 12;
// Fast forward and running to a frame stop for a picture after this long.
constexpr Uint32 kFastSliceMs = 30;
// Slow motion runs between 1 and this: at 8 a game frame runs once every 8 shown frames.
constexpr int kSlowest = 8;

// The text of --help, also printed after an unknown option.
const char kHelp[] =
    "usage: tarnhold-studio [--author NAME] [--run] [--greenzone-mb N] [search options] [MOVIE]\n"
    "\n"
    "Records a movie (an input playback file) while you play, or plays one\n"
    "read-only, frame by frame, with ten savestate slots and a piano roll of\n"
    "the movie's words to edit. Without MOVIE a new movie-N.txt is recorded in\n"
    "the working directory; a MOVIE that does not exist yet is recorded there;\n"
    "one that exists is played read-only (its trailer's frames and hash are\n"
    "checked). The studio starts paused at frame 0. The movie is written\n"
    "(atomically) on Ctrl+S and on quitting; a MOVIE that cannot be written is\n"
    "refused at start (status 2), and when writing fails later the movie goes\n"
    "to a new rescued-movie-N.txt in the working directory. Each saved slot\n"
    "goes to MOVIE.slotN beside it. tarnhold-studio-anchored is the build\n"
    "whose balloons hang still.\n"
    "\n"
    "options:\n"
    "  --author NAME     the movie's author line\n"
    "  --run             start running instead of paused\n"
    "  --greenzone-mb N  memory for the states kept along the movie (default 64)\n"
    "  --help            this text\n"
    "the search at the cursor (F7), as tarnhold-tas search takes them:\n"
    "  --search-hold K        hold every chosen word K frames (default 1)\n"
    "  --search-min-window W  every press and release keeps a timing window of\n"
    "                         W frames or more (1 to 9; default 1, no demand)\n"
    "  --search-frames N      longest way to consider, in frames (default 900)\n"
    "  --search-nodes N       most states to keep (default 2000000; 100000 with\n"
    "                         a window asked for)\n"
    "  --search-weight W      greed toward the goal, 0 for shortest (default 2)\n"
    "  --levels DIR           where the rooms' level sources, with their\n"
    "                         waypoints, are (default the source tree's levels/)\n"
    "  --no-waypoints         ignore the waypoints of the room's level source\n"
    "\n"
    "keys:\n"
    "  arrows, Z C N, X V   the game's buttons; Ctrl + one latches it\n"
    "  Backspace            release every latched button\n"
    "  Space, Escape        pause / run        F  one frame (held: repeats)\n"
    "  - / =                slower / faster    Tab (held)  fast forward\n"
    "  G, digits, Enter     go to that frame (back too, from the greenzone)\n"
    "  R                    read-only / recording (recording cuts the movie here)\n"
    "  Shift + 0-9, 0-9     save / load a slot\n"
    "  H  hitboxes   E  screen shake   F11  full screen   Ctrl+S  write the movie\n"
    "  Ctrl+Q, closing the window   quit (writing the movie when it changed)\n"
    "markers and branches (kept in the movie file, on '#' lines the players skip):\n"
    "  M                    a marker on this frame: type its text, Enter (empty\n"
    "                       text removes it, Escape cancels)\n"
    "  [ / ]                go to the marker before / after this frame\n"
    "  B                    keep the movie as a branch: type a name, Enter\n"
    "  Ctrl + 1-9           switch to that branch (the movie as it was is kept\n"
    "                       in its place, so the same key switches back)\n"
    "  L                    the list of markers and branches, compared by their\n"
    "                       frames at each marker, in place of the roll\n"
    "the search at the cursor:\n"
    "  F7 / Shift+F7        search from this frame for the way out of the room\n"
    "                       (the flag in the summit room) / for its fruit; the\n"
    "                       panel shows its progress, Escape stops it; the words\n"
    "                       found go in at this frame as one edit (Ctrl+U takes\n"
    "                       them out) and the studio goes to their end\n"
    "piano roll (right of the panel; rows are frames, columns L R U D J X):\n"
    "  click a button cell  press or release it there; drag to paint down the rows\n"
    "  click a frame number go to that frame and select it; Shift+click selects\n"
    "                       from there to here\n"
    "  mouse wheel, PageUp/PageDown   scroll the roll\n"
    "  F1-F6                toggle L R U D J X on the selected frames\n"
    "  Insert               insert blank frames before the selection\n"
    "  Delete               delete the selected frames\n"
    "  Ctrl+Insert          copy the selected frames\n"
    "  Shift+Insert         paste them before the selection\n"
    "  Ctrl+U / Ctrl+Y      undo / redo an edit\n"
    "Every edit runs the game again from the nearest kept state, so the picture\n"
    "is the edited run's; every edit and every cut counts a rerecord.\n";

// Everything the frame loop carries from one shown frame to the next. state is a buffer of
// Torvane_VC_state_size bytes that compose refills each shown frame, except while a search has the
// game. live is the buttons driving the next frame and latched those held by Ctrl.
// previous_controller is the controller's last word for run_controller_actions, advance_requests
// the single frames still to step, and run_to the frame being run to, -1 for none.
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
    Console roll_top;
    Console roll_bottom;
    std::unique_ptr<Studio> studio;
    std::vector<uint8_t> state;
    std::string movie_path;

    bool quit = false;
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
    Uint32 last_frame_ticks = 0;

    // The piano roll: its first row, the selection, a stroke of the mouse.
    long roll_row = 0;
    long roll_scrolled_at = -1;  // the cursor's frame when the roll was scrolled by hand
    // -1 means no selection; select_anchor is where a Shift+click extends from.
    long select_first = -1, select_last = -1, select_anchor = -1;
    bool stroke = false;
    int stroke_button = 0;
    bool stroke_on = false;
    // The last row the stroke painted, so a drag paints only the rows after it.
    long stroke_frame = -1;
    bool stroke_changed = false;
    std::vector<uint16_t> clipboard;
    bool fast_end_told = false;  // fast forward reached the end while recording

    // A line of text being typed: a marker's, or a branch's name.
    enum class Prompt { None, Marker, Branch } prompt = Prompt::None;
    std::string prompt_text;
    long prompt_frame = -1;   // the frame a marker goes on
    bool swallow_text = false;  // the text of the key that opened the prompt
    bool list_shown = false;    // markers and branches in place of the roll

    // The search at the cursor: while it runs the game is the search's, and
    // the panel shows the state it started from.
    CursorSearchSettings search_settings;
    CursorSearch search;
    // The frame the search started from, where its words go in.
    long search_frame = -1;
};

// Exits with status 2, as the other refusals at start do, naming SDL's last error.
[[noreturn]] void fatal(const char* what) {
    log_error("tarnhold-studio: %s: %s\n", what, SDL_GetError());
    exit(2);
}

void notify(App& a, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text is cut to kNoticeSize by vsnprintf and passed on as a %s argument, so a percent sign in
// it is not read as a format.
void notify(App& a, const char* format, ...) {
    char text[kNoticeSize];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    show_notice(a.host.notice, "%s", text);
}

// ---- the picture -------------------------------------------------------------

SDL_Surface* picture_surface(int w, int h) {
    // Red in the lowest byte and alpha in the highest, the layout the ABGR8888 texture made in
    // start_video takes.
    return SDL_CreateRGBSurface(0, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

// A square of the panel or the roll, right of the game in the window's
// picture.
PixelBuffer panel_view(SDL_Surface* frame, int top, int left = kGameSide) {
    // top rows down at pitch bytes each and left pixels across at four bytes each: top kPanelWidth
    // gives the lower of the two squares.
    PixelBuffer whole = surface_pixels(frame);
    return PixelBuffer{whole.pixels + static_cast<ptrdiff_t>(top) * whole.pitch + left * 4, kPanelWidth, kPanelWidth,
                       whole.pitch};
}

RollView roll_view(App& a) {
    Studio& s = *a.studio;
    // A hand scroll holds only while the cursor stays on the frame it was made at; once the cursor
    // moves, the roll follows it again.
    if (s.frame() != a.roll_scrolled_at) {
        a.roll_scrolled_at = -1;
        a.roll_row = roll_follow(a.roll_row, s.frame());
    }
    RollView v;
    v.top = a.roll_row;
    v.cursor = s.frame();
    v.end = s.movie().end_frame();
    v.lead_in = kPlaybackLeadFrames;
    v.select_first = a.select_first;
    v.select_last = a.select_last;
    const Movie& m = s.movie();
    // The lambdas hold references to the studio's movie and greenzone, so the view is for drawing
    // or hit-testing at once, not for keeping.
    v.word_at = [&m](long f) { return m.word_for_frame(f); };
    const Greenzone& g = s.greenzone();
    v.kept = [&g](long f) { return g.has(f); };
    v.marked = [&m](long f) { return marker_at(m.markers, f) != nullptr; };
    return v;
}

void compose(App& a) {
    SDL_BlitSurface(a.screen_image, nullptr, a.frame_image, nullptr);
    if (!a.studio) return;
    // While a search runs the game is lent, so a.state keeps what start_search saved and the panel
    // shows the frame the search started from.
    if (!a.search.running()) Torvane_VC_save_state(a.state.data());
    if (a.hitboxes)
        draw_hitboxes(surface_pixels(a.frame_image), kSheetScale, a.state.data(), a.console.tile_map, a.console.camera_x,
                      a.console.camera_y);
    PanelStatus st;
    st.live = a.studio->mode() == Mode::Recording ? a.live : 0;
    st.latched = a.latched;
    st.paused = a.host.paused;
    st.slow = a.slow;
    st.fast = a.fast;
    st.run_to = a.run_to;
    st.typing = a.typed;
    st.typing_active = a.typing;
    st.notice = a.host.notice.timer > 0 ? a.host.notice.text : "";
    st.hitboxes = a.hitboxes;
    if (a.prompt == App::Prompt::Marker) st.prompt = "marker: ";
    if (a.prompt == App::Prompt::Branch) st.prompt = "branch name: ";
    st.prompt_text = a.prompt_text;
    if (a.search.running()) {
        const SearchProgress p = a.search.progress();
        // Seconds show to a tenth through whole tenths: 12.37 s is 123 tenths, printed 12.3; a
        // closest distance of 1e8 or more shows as 0.
        st.activity = "searching room " + std::to_string(a.search.room()) + ": " + std::to_string(p.stored) +
                      " states, " + std::to_string(static_cast<long>(p.seconds * 10) / 10) + "." +
                      std::to_string(static_cast<long>(p.seconds * 10) % 10) + " s, closest " +
                      std::to_string(static_cast<long>(p.closest < 1e8 ? p.closest : 0)) + " frames";
    }
    draw_panel(a.top, a.bottom, panel_lines(*a.studio, a.state.data(), st));
    if (a.list_shown) {
        draw_panel(a.roll_top, a.roll_bottom, list_lines(a.studio->movie(), a.studio->frame()));
    } else {
        draw_roll(a.roll_top, a.roll_bottom, roll_view(a));
    }
}

void present(App& a) {
    compose(a);
    present_surface(a.renderer, a.texture, a.frame_image);
}

// The loading callback gets the App through a void pointer.
void present_loading(void* app) { present(*static_cast<App*>(app)); }

// ---- start-up ----------------------------------------------------------------

void start_video(App& a) {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) fatal("SDL_Init");
    // Game controllers are started after the rest and given the mappings read from
    // kControllerDbFile.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(kControllerDbFile, "rb"), 1);
    a.window = SDL_CreateWindow("Torvane studio", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                kGameSide, SDL_WINDOW_RESIZABLE);
    if (!a.window) fatal("SDL_CreateWindow");
    a.renderer = SDL_CreateRenderer(a.window, -1, 0);
    // The logical size keeps the picture at its own size in pixels however the window is resized,
    // SDL scaling it to fit.
    if (!a.renderer || SDL_RenderSetLogicalSize(a.renderer, kWindowWidth, kGameSide) != 0) fatal("SDL_CreateRenderer");
    a.texture = SDL_CreateTexture(a.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kWindowWidth,
                                  kGameSide);
    if (!a.texture) fatal("SDL_CreateTexture");
    a.screen_image = picture_surface(kGameSide, kGameSide);
    a.frame_image = picture_surface(kWindowWidth, kGameSide);
    if (!a.screen_image || !a.frame_image) fatal("SDL_CreateRGBSurface");
    // The host needs the window to switch full screen.
    a.host.window = a.window;
}

// Anything stat finds at the path counts, a directory too.
bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The first movie-N.txt, counting from 1, whose name nothing in the working directory has.
std::string fresh_movie_path() {
    for (int n = 1;; ++n) {
        const std::string path = "movie-" + std::to_string(n) + ".txt";
        if (!file_exists(path)) return path;
    }
}

// A file beside the movie can be made (and removed again): the movie is
// written beside itself and renamed over it.
bool can_write_movie(const std::string& path, std::string& why) {
    // A file named after the movie with .writing added is created empty and removed: success shows
    // the movie's directory takes new files.
    const std::string probe = path + ".writing";
    FILE* f = fopen(probe.c_str(), "wb");
    if (f == nullptr) {
        // errno from the failed fopen is the reason shown at start-up.
        why = strerror(errno);
        return false;
    }
    fclose(f);
    remove(probe.c_str());
    return true;
}

// Counts up from 1 as fresh_movie_path does, so an earlier rescue file is skipped, not
// overwritten.
std::string rescue_movie_path() {
    for (int n = 1;; ++n) {
        const std::string path = "rescued-movie-" + std::to_string(n) + ".txt";
        if (!file_exists(path)) return path;
    }
}

struct Arguments {
    std::string movie;
    std::string author;
    bool run = false;
    long greenzone_mb = 64;
    CursorSearchSettings search;
    // Records that --search-nodes was given, so a min-window search keeps the number asked for
    // instead of 100000.
    bool search_nodes_given = false;
};

// A whole number from `least` to `most` for an option, or exit 2 saying so.
long whole_option(const char* name, const char* text, long least, long most) {
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    // Empty text and trailing characters are refused: '12x' stops at 'x'. An overflowing number,
    // which strtol clamps to the long range, falls outside least to most and is refused too.
    if (*text == '\0' || *end != '\0' || n < least || n > most) {
        log_error("tarnhold-studio: %s needs a whole number from %ld to %ld\n", name, least, most);
        exit(2);
    }
    return n;
}

// An option that takes a value matches only when a value follows it: '--author' last on the line
// falls to the unknown-option branch and exits 2. A lone '-' is taken as the movie's name.
Arguments parse_arguments(int argc, char** argv) {
    Arguments args;
    args.search.levels_dir = tas::default_levels_dir();
    tas::SearchOptions& search = args.search.options;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(kHelp, stdout);
            exit(0);
        } else if (strcmp(a, "--author") == 0 && i + 1 < argc) {
            args.author = argv[++i];
        } else if (strcmp(a, "--run") == 0) {
            args.run = true;
        } else if (strcmp(a, "--greenzone-mb") == 0 && i + 1 < argc) {
            char* end = nullptr;
            args.greenzone_mb = strtol(argv[++i], &end, 10);
            // Empty text parses as 0 and fails the range check.
            if (*end != '\0' || args.greenzone_mb < 1 || args.greenzone_mb > 65536) {
                log_error("tarnhold-studio: --greenzone-mb needs a whole number from 1 to 65536\n");
                exit(2);
            }
        } else if (strcmp(a, "--search-hold") == 0 && i + 1 < argc) {
            search.hold = static_cast<int>(whole_option(a, argv[++i], 1, 60));
        } else if (strcmp(a, "--search-frames") == 0 && i + 1 < argc) {
            search.max_frames = whole_option(a, argv[++i], 1, 100000);
        } else if (strcmp(a, "--search-nodes") == 0 && i + 1 < argc) {
            search.max_nodes = whole_option(a, argv[++i], 1, 50000000L);
            args.search_nodes_given = true;
        } else if (strcmp(a, "--search-weight") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            search.weight = strtod(text, &end);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (*text == '\0' || *end != '\0' || !(search.weight >= 0 && search.weight <= 1000)) {
                log_error("tarnhold-studio: --search-weight needs a number from 0 to 1000\n");
                exit(2);
            }
        } else if (strcmp(a, "--search-min-window") == 0 && i + 1 < argc) {
            search.min_window = static_cast<int>(whole_option(a, argv[++i], 1, tas::kMostSearchedWindow));
        } else if (strcmp(a, "--levels") == 0 && i + 1 < argc) {
            args.search.levels_dir = argv[++i];
            // Checked now, before any window opens.
            if (!tas::is_directory(argv[i])) {
                log_error("tarnhold-studio: --levels needs a directory that exists ('%s' is not one)\n", argv[i]);
                exit(2);
            }
        } else if (strcmp(a, "--no-waypoints") == 0) {
            args.search.room_waypoints = false;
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
    // A min-window search's states cost far more: as tarnhold-tas search.
    if (search.min_window > 1 && !args.search_nodes_given) search.max_nodes = 100000;
    return args;
}

// The movie to play, or a new one; exits with a message when a movie cannot
// be used.
Movie open_movie(App& a, const Arguments& args, Mode& mode) {
    Movie movie;
    // Without a movie named, a fresh movie-N.txt is chosen; a named one that does not exist yet is
    // recorded under that name.
    a.movie_path = args.movie.empty() ? fresh_movie_path() : args.movie;
    mode = Mode::Recording;
    if (!args.movie.empty() && file_exists(args.movie)) {
        std::string error;
        if (!load_movie(args.movie.c_str(), movie, error)) {
            log_error("tarnhold-studio: %s\n", error.c_str());
            exit(2);
        }
        // A movie with no build line is accepted by either build.
        if (!movie.info.build.empty() && movie.info.build != build_name(kBuild)) {
            log_error("tarnhold-studio: %s was made with the %s build; this is the %s build (%s)\n",
                      args.movie.c_str(), movie.info.build.c_str(), build_name(kBuild),
                      kBuild == Build::Plain ? "tarnhold-studio-anchored plays it" : "tarnhold-studio plays it");
            exit(2);
        }
        mode = Mode::ReadOnly;
    }
    std::string why;
    // Checked for read-only movies too, since they are written on Ctrl+S and on quitting when
    // changed.
    if (!can_write_movie(a.movie_path, why)) {
        log_error("tarnhold-studio: the movie could not be written to %s (%s); name one in a folder that exists and "
                  "can be written\n",
                  a.movie_path.c_str(), why.c_str());
        exit(2);
    }
    // --author wins, then the movie's own author, then $USER, then 'unknown'.
    if (!args.author.empty()) {
        movie.info.author = args.author;
    } else if (movie.info.author.empty()) {
        const char* user = getenv("USER");
        movie.info.author = user && user[0] ? user : "unknown";
    }
    return movie;
}

// Each slot file found beside the movie goes into the studio; a damaged one is logged and noticed,
// and start-up goes on with that slot empty.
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
            notify(a, "slot %d is damaged and left empty: %s", n, error.c_str());
        }
    }
}

// A movie's trailer against its words: the frames they drive and the hash
// they end with.
void check_trailer(App& a) {
    const Movie& m = a.studio->movie();
    // A frame count below 0 and an empty hash both mean the trailer gave no such value; with
    // neither given there is nothing to check.
    if (m.info.frames < 0 && m.info.hash.empty()) return;
    const std::string hash = tas::hash_text(a.studio->final_hash());
    // Each value is compared only when given: a trailer with frames but no hash is checked on
    // frames alone.
    const bool frames_ok = m.info.frames < 0 || m.info.frames == m.end_frame();
    const bool hash_ok = m.info.hash.empty() || m.info.hash == hash;
    if (frames_ok && hash_ok) return;
    log_error("tarnhold-studio: %s: its trailer says %ld frames, hash %s; the words give %ld frames, hash %s\n",
              a.movie_path.c_str(), m.info.frames, m.info.hash.c_str(), m.end_frame(), hash.c_str());
    notify(a, "the trailer does not match the words: it says %ld frames hash %s, they give %ld frames hash %s",
           m.info.frames, m.info.hash.c_str(), m.end_frame(), hash.c_str());
}

void start_up(App& a, int argc, char** argv) {
    // The arguments and the movie come before the window, so a refused movie exits 2 with no
    // window opened.
    const Arguments args = parse_arguments(argc, argv);
    Mode mode;
    Movie movie = open_movie(a, args, mode);
    start_video(a);
    audio_open();
    console_init(a.console, surface_pixels(a.screen_image));
    connect_services(a.console, a.host);
    console_install(&a.console);
    // The four panel consoles draw straight into frame_image: the panel's two squares right of the
    // game, the roll's two right of those.
    console_init(a.top, panel_view(a.frame_image, 0));
    console_init(a.bottom, panel_view(a.frame_image, kPanelWidth));
    console_init(a.roll_top, panel_view(a.frame_image, 0, kRollLeft));
    console_init(a.roll_bottom, panel_view(a.frame_image, kPanelWidth, kRollLeft));
    // load_assets can call present_loading before any studio exists; compose then stops after
    // copying the game's picture.
    load_assets(a.console, a.sheets, a.host.audio, present_loading, &a);
    // The panel consoles draw with the game's font, which load_assets loads.
    a.top.font_sheet = a.bottom.font_sheet = a.console.font_sheet;
    a.roll_top.font_sheet = a.roll_bottom.font_sheet = a.console.font_sheet;
    // The toolkit's search keeps its own copy of the power-on state, taken
    // before anything runs, as the studio does.
    tas::Session::install();
    a.search_settings = args.search;
    // The game's calls out go through host_call, the same function each search is given to put
    // back.
    Torvane_VC_set_call_func(host_call);
    a.state.resize(Torvane_VC_state_size());
    // The reset image is taken here, before the Studio is made, and handed to it.
    a.host.reset_image.take();
    GreenzoneRules rules;
    // Megabytes to bytes: 64 becomes 67108864.
    rules.budget_bytes = static_cast<size_t>(args.greenzone_mb) << 20;
    a.studio.reset(new Studio(a.console, a.host, a.host.reset_image, kBuild, std::move(movie), mode, rules));
    a.studio->power_on();
    // The slots are read and the trailer checked with the studio paused, whatever --run asks; the
    // pause asked for is set after.
    a.host.paused = true;  // the studio opens paused on frame 0
    read_slot_files(a);
    if (mode == Mode::ReadOnly) check_trailer(a);
    a.host.paused = !args.run;
    if (a.host.paused) audio_pause();
    if (mode == Mode::ReadOnly) {
        printf("playing %s read-only, %ld frames\n", a.movie_path.c_str(), a.studio->movie().end_frame());
    } else {
        printf("recording %s\n", a.movie_path.c_str());
    }
    printf("%s at frame 0\n", a.host.paused ? "paused" : "running");
    // 'ready' and the lines before it are flushed at once for whatever reads standard output.
    puts("ready");
    fflush(stdout);
}

// ---- actions -----------------------------------------------------------------

bool write_movie(App& a) {
    // The text is made once and used both for the write and for the notice.
    const std::string text = a.studio->movie_text();
    std::string error;
    if (!write_file_atomically(a.movie_path, text.data(), text.size(), error)) {
        // Never lost: a new file in the working directory takes it, and
        // later writes go there too.
        const std::string rescue = rescue_movie_path();
        std::string again;
        if (!write_file_atomically(rescue, text.data(), text.size(), again)) {
            log_error("tarnhold-studio: cannot write the movie: %s; nor to %s: %s\n", error.c_str(), rescue.c_str(),
                      again.c_str());
            notify(a, "movie not written: %s", error.c_str());
            return false;
        }
        log_error("tarnhold-studio: cannot write the movie: %s; it was written to %s instead\n", error.c_str(),
                  rescue.c_str());
        // Later writes go to the rescue path, and the movie counts as written.
        a.movie_path = rescue;
        a.studio->mark_written();
        notify(a, "movie could not be written there; written to %s instead", rescue.c_str());
        return true;
    }
    a.studio->mark_written();
    // The notice shows at most 16 characters of the hash, read from the written text after its
    // 8-character '# hash: ' tag; with no such line it shows nothing.
    const size_t hash_at = text.find("# hash: ");
    notify(a, "movie written: %s frames %ld rerecords %ld hash %.16s", a.movie_path.c_str(),
           a.studio->movie().end_frame(), a.studio->rerecords(),
           hash_at == std::string::npos ? "" : text.c_str() + hash_at + 8);
    return true;
}

void save_slot(App& a, int n) {
    // The slot is taken in memory first, so when its file cannot be written it still loads while
    // the studio runs.
    a.studio->save_slot(n);
    std::string error;
    const std::string path = slot_path(a.movie_path, n);
    if (!write_slot_file(path, a.studio->slot(n), kBuild, error))
        log_error("tarnhold-studio: slot %d kept in memory only: %s\n", n, error.c_str());
    notify(a, "saved slot %d at frame %ld", n, a.studio->frame());
}

void load_slot(App& a, int n) {
    // Only a loaded slot clears the run to a frame; in recording the notice also reports the cut
    // and the rerecords.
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

// Jumps straight to the target with seek and pauses there; run_to, the time-sliced run in
// run_game_frames, is not set. The target is clamped to the movie's end in either mode.
void start_run_to(App& a, long target) {
    Studio& s = *a.studio;
    if (s.mode() == Mode::ReadOnly && target > s.movie().end_frame()) target = s.movie().end_frame();
    // Going past the movie's end while recording would record the keys
    // held, so it stops there, as fast forward does.
    if (target > s.movie().end_frame()) target = s.movie().end_frame();
    s.seek(target);
    set_paused(a.host, true);
    notify(a, "at frame %ld", s.frame());
}

// ---- the piano roll ----------------------------------------------------------

// The selected frames, or the cursor's frame when none are.
void selection(const App& a, long* first, long* last) {
    if (a.select_first >= 0) {
        *first = a.select_first;
        *last = a.select_last;
    } else {
        *first = *last = a.studio->frame();
    }
}

// An edit made: the game runs again from the nearest kept state, and the
// edit counts a rerecord.
void edited(App& a, long changed, const char* what) {
    // kUnchanged covers edits refused for landing in the lead-in as well as edits that changed no
    // word.
    if (changed == kUnchanged) {
        notify(a, "%s: nothing changed (the lead-in's 80 frames are fixed)", what);
        return;
    }
    a.studio->count_rerecord();
    a.studio->words_changed(changed);
    notify(a, "%s from frame %ld, rerecords %ld", what, changed, a.studio->rerecords());
}

void roll_click(App& a, int x, int y, bool shift) {
    // The roll's views start at kRollLeft, so x is made relative to it.
    const RollPoint p = roll_point(roll_view(a), x - kRollLeft, y);
    if (p.frame < 0) return;
    // A negative button is the frame-number column: Shift extends the selection from the anchor
    // without moving the cursor, and a plain click selects one frame and goes to it.
    if (p.button < 0) {
        if (shift && a.select_anchor >= 0) {
            a.select_first = std::min(a.select_anchor, p.frame);
            a.select_last = std::max(a.select_anchor, p.frame);
            return;
        }
        // The anchor is set only by a plain click, so later Shift+clicks all extend from it.
        a.select_anchor = a.select_first = a.select_last = p.frame;
        start_run_to(a, p.frame);
        return;
    }
    // The stroke sets the bit when the clicked cell has it clear, and on any frame at or past the
    // movie's end; a click on a set bit makes a stroke that clears. The choice holds for the whole
    // drag.
    const bool on = (a.studio->movie().word_for_frame(p.frame) >> p.button & 1) == 0 || p.frame >= a.studio->movie().end_frame();
    a.stroke = true;
    a.stroke_button = p.button;
    a.stroke_on = on;
    a.stroke_frame = p.frame;
    a.stroke_changed = false;
    // The group makes the whole stroke one undo step; the rerecord is counted once, on release.
    a.studio->editor().begin_group();
    const long changed = a.studio->editor().paint(p.frame, p.button, on);
    if (changed != kUnchanged) {
        a.stroke_changed = true;
        a.studio->words_changed(changed);
    }
}

void roll_drag(App& a, int x, int y) {
    if (!a.stroke) return;
    // y is clamped to the roll's height, so a drag above or below the roll still reaches its top
    // or bottom row.
    const RollPoint p = roll_point(roll_view(a), x - kRollLeft, std::max(0, std::min(y, 2 * kPanelWidth - 1)));
    if (p.frame < 0 || p.frame == a.stroke_frame) return;
    // A fast drag skips rows: every row between is painted too.
    const long step = p.frame > a.stroke_frame ? 1 : -1;
    long first_changed = kUnchanged;
    // Rows are painted one by one toward the pointer: from 100 to 104 as 101, 102, 103, 104.
    // Painting down past the end grows the movie a frame a row, since each paint may append the
    // frame just past the end. The smallest changed frame is what words_changed is told.
    for (long f = a.stroke_frame + step;; f += step) {
        const long changed = a.studio->editor().paint(f, a.stroke_button, a.stroke_on);
        if (changed != kUnchanged && (first_changed == kUnchanged || changed < first_changed)) first_changed = changed;
        if (f == p.frame) break;
    }
    a.stroke_frame = p.frame;
    if (first_changed != kUnchanged) {
        a.stroke_changed = true;
        a.studio->words_changed(first_changed);
    }
}

void roll_release(App& a) {
    if (!a.stroke) return;
    // end_group pushes the stroke's single undo step.
    a.stroke = false;
    a.studio->editor().end_group();
    if (a.stroke_changed) {
        a.studio->count_rerecord();
        notify(a, "painted %s, rerecords %ld", a.stroke_on ? "on" : "off", a.studio->rerecords());
    }
}

void roll_scroll(App& a, long rows) {
    // Scrolling stops at row 0; the frame noted keeps the roll from following the cursor until it
    // moves.
    a.roll_row = std::max(0L, a.roll_row + rows);
    a.roll_scrolled_at = a.studio->frame();
}

// The roll's keys; true when the key was one of them.
bool handle_roll_key(App& a, SDL_Scancode key, bool shift, bool ctrl) {
    long first, last;
    selection(a, &first, &last);
    Editor& e = a.studio->editor();
    // F1 to F6 with no Shift or Ctrl toggle buttons 0 to 5 on the selection, or on the cursor's
    // frame when nothing is selected.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F6 && !shift && !ctrl) {
        static const char* const kNames[] = {"left", "right", "up", "down", "jump", "dash"};
        const int b = key - SDL_SCANCODE_F1;
        edited(a, e.toggle(first, last, b), kNames[b]);
        return true;
    }
    switch (key) {
        case SDL_SCANCODE_INSERT:
            if (ctrl) {
                a.clipboard = e.copy(first, last);
                notify(a, "copied %zu frames", a.clipboard.size());
            } else if (shift) {
                // Pasted before the selection's first frame; an empty clipboard changes nothing.
                edited(a, e.paste(first, a.clipboard), "pasted");
            } else {
                // As many blank frames as the selection holds go in before its first frame.
                edited(a, e.insert(first, last - first + 1), "inserted");
            }
            return true;
        case SDL_SCANCODE_DELETE: {
            // Named by the frames taken out, not only by the first word that
            // differs after (the words after them may begin alike).
            const long from = std::max<long>(first, kPlaybackLeadFrames);
            // The notice's range is clamped as the erase's own is: not before the lead-in, not
            // past the last frame.
            const long to = std::min(last, a.studio->movie().end_frame() - 1);
            const std::string what = "deleted frames " + std::to_string(from) + " to " + std::to_string(to) +
                                     ", the words differing";
            edited(a, e.erase(first, last), what.c_str());
            // The selection is dropped, its frames being gone.
            a.select_first = a.select_last = -1;
            return true;
        }
        case SDL_SCANCODE_U:
            // U and Y without Ctrl are not the roll's and go on to the other keys.
            if (!ctrl) return false;
            edited(a, e.undo(), "undone");
            return true;
        case SDL_SCANCODE_Y:
            if (!ctrl) return false;
            edited(a, e.redo(), "redone");
            return true;
        // PageUp and PageDown scroll half the roll's rows.
        case SDL_SCANCODE_PAGEUP: roll_scroll(a, -kRollFrameRows / 2); return true;
        case SDL_SCANCODE_PAGEDOWN: roll_scroll(a, kRollFrameRows / 2); return true;
        default: return false;
    }
}

// ---- markers and branches ------------------------------------------------------

void open_prompt(App& a, App::Prompt prompt, const std::string& text) {
    a.prompt = prompt;
    a.prompt_text = text;
    // The marker goes on the frame the prompt opened at, even if the game runs on while the text
    // is typed.
    a.prompt_frame = a.studio->frame();
    // The key that opened the prompt also sends its text; drain_events drops it instead of typing
    // it.
    a.swallow_text = true;
}

// "branch N", the first such name not in use.
std::string default_branch_name(const Movie& m) {
    // Counting starts past the branches already kept: with two, 'branch 3' is tried first, then
    // 'branch 4' and on, skipping names held by a kept branch or by the branch being played.
    for (size_t n = m.branches.size() + 1;; ++n) {
        const std::string name = "branch " + std::to_string(n);
        bool used = name == m.branch_name;
        for (const Branch& b : m.branches) used = used || b.name == name;
        if (!used) return name;
    }
}

void close_prompt(App& a) {
    Studio& s = *a.studio;
    // The typed text is made one line before use; an empty marker text removes the frame's marker.
    const std::string text = one_line(a.prompt_text);
    if (a.prompt == App::Prompt::Marker) {
        s.set_marker(a.prompt_frame, text);
        if (text.empty()) {
            notify(a, "no marker on frame %ld", a.prompt_frame);
        } else {
            notify(a, "marker on frame %ld: %s", a.prompt_frame, text.c_str());
        }
    } else if (a.prompt == App::Prompt::Branch) {
        const std::string name = text.empty() ? default_branch_name(s.movie()) : text;
        // keep_branch refuses the name of the branch being played, as the notice says.
        if (s.keep_branch(name)) {
            notify(a, "kept as branch %s: %ld frames, rerecords %ld (ctrl+%zu switches to it)", name.c_str(),
                   s.movie().end_frame(), s.rerecords(), s.movie().branches.size());
        } else {
            notify(a, "no branch kept: a branch needs a name other than %s, the one being played",
                   s.movie().branch_name.c_str());
        }
    }
    // Enter closes the prompt in every case, kept or refused.
    a.prompt = App::Prompt::None;
}

void handle_prompt_key(App& a, SDL_Scancode key) {
    if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        close_prompt(a);
    } else if (key == SDL_SCANCODE_ESCAPE) {
        a.prompt = App::Prompt::None;
        notify(a, "cancelled");
    } else if (key == SDL_SCANCODE_BACKSPACE && !a.prompt_text.empty()) {
        // A whole UTF-8 character.
        while (!a.prompt_text.empty() && (a.prompt_text.back() & 0xC0) == 0x80) a.prompt_text.pop_back();
        // After the continuation bytes (10xxxxxx) the lead byte goes: for 'é', C3 A9, one
        // Backspace removes both.
        if (!a.prompt_text.empty()) a.prompt_text.pop_back();
    }
}

void switch_branch(App& a, size_t index) {
    Studio& s = *a.studio;
    // index is 0-based: Ctrl+1 is branch 0.
    if (index >= s.movie().branches.size()) {
        notify(a, "no branch %zu (b keeps the movie as one)", index + 1);
        return;
    }
    const std::string left = s.movie().branch_name;
    s.switch_branch(index);
    // The run to a frame and the selection belong to the movie just left, so both are dropped.
    a.run_to = -1;
    a.select_first = a.select_last = -1;
    notify(a, "switched to branch %s: %ld frames, rerecords %ld, at frame %ld; %s kept as branch %zu",
           s.movie().branch_name.c_str(), s.movie().end_frame(), s.rerecords(), s.frame(), left.c_str(), index + 1);
}

void go_to_marker(App& a, int direction) {
    // next_marker answers a negative frame when there is none in that direction.
    const long frame = next_marker(a.studio->movie().markers, a.studio->frame(), direction);
    if (frame < 0) {
        notify(a, "no marker %s frame %ld", direction > 0 ? "after" : "before", a.studio->frame());
        return;
    }
    start_run_to(a, frame);
    if (const Marker* m = marker_at(a.studio->movie().markers, frame)) notify(a, "marker at frame %ld: %s", frame, m->text.c_str());
}

// ---- the search at the cursor ---------------------------------------------------

void start_search(App& a, tas::Goal goal) {
    Studio& s = *a.studio;
    // The search is given the word of the frame before the cursor, so the cursor must be past the
    // lead-in.
    if (s.frame() < kPlaybackLeadFrames) {
        notify(a, "the search starts from a frame after the lead-in (frame %d on)", kPlaybackLeadFrames);
        return;
    }
    // Paused and with no run to a frame, nothing steps the game while it is lent.
    set_paused(a.host, true);
    a.run_to = -1;
    // What the panel shows while the game is lent.
    Torvane_VC_save_state(a.state.data());
    CursorSearchSettings settings = a.search_settings;
    settings.options.goal = goal;
    std::string why;
    // On refusal the reason is shown and search_frame keeps its old value.
    if (!a.search.start(settings, s.movie().word_for_frame(s.frame() - 1), host_call, why)) {
        notify(a, "no search: %s", why.c_str());
        return;
    }
    // Recorded only once the search has started.
    a.search_frame = s.frame();
    notify(a, "searching room %d for %s from frame %ld (Escape stops it)", a.search.room(),
           goal == tas::Goal::fruit ? "the fruit" : "the way out", a.search_frame);
}

// A finished search's words go in at the frame it started from, as one
// edit, and the cursor goes to their end.
void collect_search(App& a) {
    // running() stays true until finish joins the thread, so each search is collected once; done()
    // keeps this from waiting on a search still going.
    if (!a.search.running() || !a.search.done()) return;
    bool verified = false;
    const tas::SearchResult r = a.search.finish(&verified);
    // Words that did not reach the goal when run again from the start are dropped like no result.
    if (!r.found || !verified) {
        notify(a, "the search found nothing: %s (%ld states, %.1f s)",
               r.found ? "its words did not reach the goal run again" : r.stopped_by, r.stored, r.seconds);
        return;
    }
    const long at = a.search_frame;
    // The words go in before the start frame as one edit; an empty result gives kUnchanged and
    // leaves everything as it was.
    const long changed = a.studio->editor().paste(at, r.words);
    if (changed == kUnchanged) return;
    a.studio->count_rerecord();
    a.studio->words_changed(changed);
    // The new frames are selected: 37 words found at 500 select 500 to 536, and the cursor goes to
    // 537.
    a.select_first = at;
    a.select_last = at + static_cast<long>(r.words.size()) - 1;
    a.select_anchor = at;
    start_run_to(a, at + static_cast<long>(r.words.size()));
    notify(a, "the search found %zu frames in %.1f s (%ld states): inserted at frame %ld, now at frame %ld, rerecords %ld",
           r.words.size(), r.seconds, r.stored, at, a.studio->frame(), a.studio->rerecords());
}

// Ctrl with a game key latches or releases that button: the keys are the
// game's own.
int latch_bit(SDL_Scancode key) {
    // The bindings are searched by scancode, so any game key can be latched with Ctrl.
    for (const KeyBinding& k : kKeyBindings)
        if (k.usage == key) return k.button;
    return -1;
}

int slot_of(SDL_Scancode key) {
    // Only the top row's digits: 1 to 9 give 1 to 9 and 0 gives 0; keypad digits give -1.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9) return key - SDL_SCANCODE_1 + 1;
    if (key == SDL_SCANCODE_0) return 0;
    return -1;
}

void handle_typing(App& a, SDL_Scancode key) {
    const int digit = slot_of(key);
    // At most 9 digits, so the frame fits in a long.
    if (digit >= 0 && a.typed.size() < 9) {
        a.typed += static_cast<char>('0' + digit);
    } else if (key == SDL_SCANCODE_BACKSPACE && !a.typed.empty()) {
        a.typed.pop_back();
    } else if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) {
        a.typing = false;
        // Enter with nothing typed just closes; Escape closes without going.
        if (!a.typed.empty()) start_run_to(a, strtol(a.typed.c_str(), nullptr, 10));
    } else if (key == SDL_SCANCODE_ESCAPE) {
        a.typing = false;
    }
}

void handle_key(App& a, SDL_Scancode key, SDL_Keymod mods) {
    // The order decides which keys win: a running search, then the go-to digits, then a prompt
    // take every key before anything below.
    if (a.search.running()) {
        // The game is the search's: only stopping it, and quitting.
        if (key == SDL_SCANCODE_ESCAPE) {
            a.search.stop();
            notify(a, "stopping the search");
        } else if (key == SDL_SCANCODE_Q && (mods & KMOD_CTRL) != 0) {
            a.quit = true;
        } else if (key == SDL_SCANCODE_F11) {
            toggle_fullscreen(a.host);
        }
        return;
    }
    if (a.typing) {
        handle_typing(a, key);
        return;
    }
    if (a.prompt != App::Prompt::None) {
        handle_prompt_key(a, key);
        return;
    }
    const bool shift = (mods & KMOD_SHIFT) != 0;
    const bool ctrl = (mods & KMOD_CTRL) != 0;
    // F7 and Shift+F7 come before the roll's keys.
    if (key == SDL_SCANCODE_F7) {
        start_search(a, shift ? tas::Goal::fruit : tas::Goal::exit);
        return;
    }
    if (handle_roll_key(a, key, shift, ctrl)) return;
    const int slot = slot_of(key);
    // Ctrl+1 to Ctrl+9 switch branches; Ctrl+0 falls through to loading slot 0.
    if (slot > 0 && ctrl) {
        switch_branch(a, static_cast<size_t>(slot - 1));
        return;
    }
    if (slot >= 0) {
        if (shift) {
            save_slot(a, slot);
        } else {
            load_slot(a, slot);
        }
        return;
    }
    if (ctrl && latch_bit(key) >= 0) {
        // XOR latches the button, or releases it when already latched.
        a.latched ^= static_cast<uint16_t>(1u << latch_bit(key));
        return;
    }
    switch (key) {
        case SDL_SCANCODE_SPACE:
        // Escape pauses and resumes here; in a prompt, while typing a frame or during a search it
        // cancels or stops instead.
        case SDL_SCANCODE_ESCAPE: set_paused(a.host, !a.host.paused); break;
        case SDL_SCANCODE_F:
            // F steps one frame and pauses; holding it repeats in run_game_frames.
            set_paused(a.host, true);
            a.advance_requests += 1;
            break;
        // Slower doubles up to kSlowest and faster halves down to 1: 1, 2, 4, 8.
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
                // A read-only movie that is unchanged and already on disk is not written again.
                if (a.studio->mode() == Mode::ReadOnly && !a.studio->changed() && file_exists(a.movie_path)) {
                    notify(a, "read-only: the movie is unchanged");
                } else {
                    write_movie(a);
                }
            }
            break;
        case SDL_SCANCODE_E: toggle_screenshake(a.console, a.host.notice); break;
        case SDL_SCANCODE_M: {
            const Marker* here = marker_at(a.studio->movie().markers, a.studio->frame());
            // The prompt opens holding the marker's text when the frame has one, to be edited.
            open_prompt(a, App::Prompt::Marker, here ? here->text : "");
            break;
        }
        case SDL_SCANCODE_B:
            open_prompt(a, App::Prompt::Branch, "");
            break;
        case SDL_SCANCODE_LEFTBRACKET: go_to_marker(a, -1); break;
        case SDL_SCANCODE_RIGHTBRACKET: go_to_marker(a, 1); break;
        case SDL_SCANCODE_L: a.list_shown = !a.list_shown; break;
        case SDL_SCANCODE_F11: toggle_fullscreen(a.host); break;
        case SDL_SCANCODE_Q:
            if (ctrl) a.quit = true;
            break;
        default: break;
    }
}

// The controller's own buttons: pause, quit, and slot 1.
void run_controller_actions(App& a, uint16_t now) {
    // previous_controller is updated before the early return, so the controller's last word stays
    // current while a search runs.
    const uint16_t action = controller_action(now, a.previous_controller, a.studio->slot(1).used());
    a.previous_controller = now;
    // While a search has the game, only the exit button works.
    if (a.search.running() && action != INPUT_EXIT) return;
    switch (action) {
        case INPUT_PAUSE: set_paused(a.host, !a.host.paused); break;
        case INPUT_EXIT: a.quit = true; break;
        case INPUT_SAVE: save_slot(a, 1); break;
        case INPUT_LOAD: load_slot(a, 1); break;
        default: break;
    }
}

void drain_events(App& a) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            a.quit = true;
        } else if (event.type == SDL_KEYDOWN && (event.key.repeat == 0 || (a.prompt != App::Prompt::None &&
                                                                             event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE))) {
            // Held keys repeat only for Backspace in a prompt, so holding it keeps erasing.
            handle_key(a, event.key.keysym.scancode, static_cast<SDL_Keymod>(event.key.keysym.mod));
        } else if (event.type == SDL_TEXTINPUT) {
            // The key that opened the prompt sends its own text after it.
            if (a.prompt != App::Prompt::None && !a.swallow_text && a.prompt_text.size() < 60)
                a.prompt_text += event.text.text;
            // A text event is added only while the prompt is under 60 bytes. swallow_text is
            // cleared here and again at the end of each drain, so it drops at most the text
            // arriving in the same batch as the opening key.
            a.swallow_text = false;
        } else if (a.search.running() && event.type >= SDL_MOUSEMOTION && event.type <= SDL_MOUSEWHEEL) {
            // The roll waits for the search.
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            roll_click(a, event.button.x, event.button.y, (SDL_GetModState() & KMOD_SHIFT) != 0);
        } else if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
            roll_drag(a, event.motion.x, event.motion.y);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            roll_release(a);
        } else if (event.type == SDL_MOUSEWHEEL) {
            // Three rows a notch; wheel up, a positive y, scrolls toward earlier frames.
            roll_scroll(a, -3L * event.wheel.y);
        }
    }
    a.swallow_text = false;
}

// ---- the frame loop ----------------------------------------------------------

// One game frame; at the movie's end the studio stops there.
bool run_one(App& a) {
    // advance answers false when the movie's end stopped it: the studio pauses, drops any run to a
    // frame, and the false ends the caller's loop.
    if (a.studio->advance(a.live)) return true;
    set_paused(a.host, true);
    a.run_to = -1;
    notify(a, "end of the movie at frame %ld", a.studio->frame());
    return false;
}

void set_muted(App& a, bool muted) {
    if (muted == a.muted) return;
    a.muted = muted;
    // Channel -1 sets every sound channel; music has its own volume.
    Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
    Mix_VolumeMusic(muted ? 0 : MIX_MAX_VOLUME);
}

void run_game_frames(App& a, const Uint8* keys, int numkeys) {
    // F held outside typing and prompts counts shown frames; past kAdvanceRepeatDelay each shown
    // frame adds a step. The key's own press already added one in handle_key, so a hold gives one
    // frame, a wait of 12 shown frames, then one a frame.
    const bool advance_held =
        SDL_SCANCODE_F < numkeys && keys[SDL_SCANCODE_F] && !a.typing && a.prompt == App::Prompt::None;
    a.advance_held_frames = advance_held ? a.advance_held_frames + 1 : 0;
    if (a.host.paused && a.advance_held_frames > kAdvanceRepeatDelay) a.advance_requests += 1;

    // A run to a frame comes first and drops pending single steps.
    if (a.run_to >= 0) {
        const Uint32 start = SDL_GetTicks();
        // Runs as many frames as fit in kFastSliceMs, then returns so the window shows a picture.
        while (a.studio->frame() < a.run_to && SDL_GetTicks() - start < kFastSliceMs && run_one(a)) {
        }
        // Reaching the target ends the run here; reaching the movie's end is handled in run_one.
        if (a.run_to >= 0 && a.studio->frame() >= a.run_to) {
            a.run_to = -1;
            set_paused(a.host, true);
            notify(a, "at frame %ld", a.studio->frame());
        }
        a.advance_requests = 0;
        return;
    }
    // Held, Tab runs fast whether paused or not.
    if (a.fast) {
        const Uint32 start = SDL_GetTicks();
        if (a.studio->mode() == Mode::Recording) {
            // Only through the frames the movie has: nothing is recorded.
            while (SDL_GetTicks() - start < kFastSliceMs && a.studio->advance_in_movie()) {
            }
            // fast_end_told keeps this to one notice and one pause per hold of Tab; run_frames
            // clears it when Tab is released.
            if (a.studio->frame() >= a.studio->movie().end_frame() && !a.fast_end_told) {
                a.fast_end_told = true;
                set_paused(a.host, true);
                notify(a, "fast forward stops at the movie's end (frame %ld) while recording", a.studio->frame());
            }
            return;
        }
        while (SDL_GetTicks() - start < kFastSliceMs && run_one(a)) {
        }
        return;
    }
    if (a.host.paused) {
        // Each request is one frame; at the end run_one fails and the count is set to 1, so the
        // decrement ends the loop: 3 requests with the end on the first step run nothing more.
        for (; a.advance_requests > 0; --a.advance_requests) {
            if (!run_one(a)) a.advance_requests = 1;
        }
        a.advance_requests = 0;
        return;
    }
    // Running, single steps are dropped; slow_tick counts 0 to slow-1, so at slow 4 a game frame
    // runs every fourth shown frame.
    a.advance_requests = 0;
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
        // The input configuration is read once, on the first pass, after the controller has been
        // updated.
        if (first_frame) load_input_cfg(a.host.input);
        first_frame = false;
        controller_update(a.host.input);
        const uint16_t controller = a.host.input.button_state;
        // Controller actions and events are handled before live is worked out, so a latch or
        // prompt opened on this shown frame already applies.
        run_controller_actions(a, controller);
        drain_events(a);
        const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        const bool prompting = a.prompt != App::Prompt::None;
        // The keyboard's buttons are ignored while Ctrl is held, so Ctrl with a game key latches
        // without also pressing it; typing and prompts shut them out too.
        const uint16_t keyboard = ctrl || a.typing || prompting ? 0 : keyboard_buttons(keys, numkeys);
        // Latched buttons are added after the mask, so it does not cut them.
        a.live = static_cast<uint16_t>(((controller | keyboard) & kGameButtonBits) | a.latched);
        a.fast = SDL_SCANCODE_TAB < numkeys && keys[SDL_SCANCODE_TAB] && !a.typing && !prompting;
        // Sound is muted during fast forward and runs to a frame, and pacing is skipped while
        // muted, so those run as fast as the slices allow.
        set_muted(a, a.fast || a.run_to >= 0);
        if (!a.fast) a.fast_end_told = false;

        // A finished search gives the game back before any frame is run.
        collect_search(a);
        // While the search runs no game frame is run, but the window still draws each pass.
        if (!a.search.running()) run_game_frames(a, keys, numkeys);
        // The notice counts down once per shown frame.
        if (a.host.notice.timer > 0) a.host.notice.timer -= 1;
        present(a);
        if (!a.muted) {
            // pace_delay is given the milliseconds since the last shown frame and answers how long
            // to wait.
            const Uint32 delay = pace_delay(a.host.pacer, SDL_GetTicks() - a.last_frame_ticks);
            if (delay > 0) SDL_Delay(delay);
        }
        a.last_frame_ticks = SDL_GetTicks();
    }
}

void shut_down(App& a) {
    // A running search is stopped and finished first, so the game is back in the studio before the
    // movie is written.
    if (a.search.running()) {
        a.search.stop();
        bool verified = false;
        a.search.finish(&verified);
    }
    const bool is_new = !file_exists(a.movie_path);
    // Written when changed, or when a new movie being recorded has no file yet, so quitting a
    // fresh recording still leaves its file.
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
    // Logs are made line-buffered before anything writes to them.
    line_buffered_logs();
    App a;
    start_up(a, argc, argv);
    run_frames(a);
    shut_down(a);
    return 0;
}
