/*
 * Keeps one process-wide test host that the game calls through a variadic callback. Questions go
 * to answer_question with the host's map, flag table and scripted buttons. Every other call with a
 * known code is logged with its text and int arguments while logging is on. start_game installs
 * the callback and then restarts the game from a shared reset image, and run_frame sets the
 * buttons before each step and render.
 */
#include "test_host.h"

#include <stdarg.h>
#include <string.h>

#include <sstream>

#include "facts/host_call_args.h"
#include "facts/tiles.h"
#include "answers.h"
#include "map_data.h"
#include "playback_file.h"
#include "state_image.h"

namespace {

// Indexed by call code, so the order must follow the HOSTCALL codes. describe shows "?" for a code
// outside the table.
const char* const kCodeName[kHostCallCount] = {"MUSIC", "SPRITE", "BUTTON", "SOUND", "PALETTE", "PALETTE_RESET",
                                   "CIRCLE_FILL", "PRINT", "RECT_FILL", "LINE", "TILE_GET",
                                   "CAMERA", "TILE_FLAG", "MAP_DRAW"};

// Four symbols map to fixed tiles. Any other character goes through legend_tile, and a negative
// answer becomes empty.
int tile_for(char c) {
    switch (c) {
        case kGroundSymbol: return kTileGround;
        case kIceSymbol: return kTileIce;
        case kBackWallSymbol: return kTileBackWall;
        case kPlantSymbol: return kTileFirstPlant;
        default: return legend_tile(c) < 0 ? kTileEmpty : legend_tile(c);
    }
}

// The first game started in a test program sees the state as the process
// started; later ones start from it again, as the host's reset does.
ResetImage& reset_image() {
    static ResetImage image;
    return image;
}

}  // namespace

std::string LoggedCall::describe() const {
    std::ostringstream out;
    out << (code >= 0 && code < kHostCallCount ? kCodeName[code] : "?");
    // A PRINT call's text is shown in quotes before its ints, for example PRINT "hi" 1 2.
    if (code == HOSTCALL_PRINT) out << " \"" << text << '"';
    for (int a : args) out << ' ' << a;
    return out.str();
}

TestHost& TestHost::get() {
    static TestHost host;
    return host;
}

// Flags start as the shipped table, the same as after reset.
TestHost::TestHost() { memcpy(flags, tile_flag_table, sizeof flags); }

void TestHost::reset() {
    memset(map_, 0, sizeof map_);
    memcpy(flags, tile_flag_table, sizeof flags);
    buttons = 0;
    logging = true;
    log.clear();
}

void TestHost::use_mountain_map() { memcpy(map_, kMountainMap, sizeof map_); }

void TestHost::set_tile(int cell_x, int cell_y, int tile) {
    map_[cell_y * kMapColumns + cell_x] = static_cast<uint8_t>(tile);
}

int TestHost::tile(int cell_x, int cell_y) const { return map_[cell_y * kMapColumns + cell_x]; }

// Character x of row y for room (col, row) goes to cell (col * 16 + x, row * 16 + y). A row
// shorter than 16 characters leaves the rest of its line unchanged.
void TestHost::load_room(int room_col, int room_row, std::initializer_list<const char*> rows) {
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < 16 && row[x] != '\0'; ++x)
            set_tile(room_col * 16 + x, room_row * 16 + y, tile_for(row[x]));
        ++y;
    }
}

std::vector<LoggedCall> TestHost::calls(int code) const {
    std::vector<LoggedCall> out;
    for (const LoggedCall& c : log)
        if (c.code == code) out.push_back(c);
    return out;
}

int TestHost::count(int code) const {
    int n = 0;
    for (const LoggedCall& c : log) n += c.code == code;
    return n;
}

std::vector<int> TestHost::sounds() const {
    std::vector<int> out;
    for (const LoggedCall& c : log)
        if (c.code == HOSTCALL_SOUND) out.push_back(c.args[0]);
    return out;
}

// The answers are built from the host's current map, flags and buttons on every call. A PRINT
// string is read before the ints, and kHostCallIntArgs gives how many ints to read. Unknown codes,
// or any call while logging is off, are dropped and return 0.
int TestHost::callback(int code, ...) {
    TestHost& host = get();
    va_list ap;
    va_start(ap, code);
    int result = 0;
    GameAnswers answers;
    answers.map = host.map_;
    answers.flags = host.flags;
    answers.buttons = host.buttons;
    if (answer_question(answers, code, ap, result)) {
        // a question: answered, never logged
    } else if (code >= 0 && code < kHostCallCount && host.logging) {
        LoggedCall call{code, {}, {}};
        if (code == HOSTCALL_PRINT) call.text = va_arg(ap, const char*);
        for (int i = 0; i < kHostCallIntArgs[code]; ++i) call.args.push_back(va_arg(ap, int));
        host.log.push_back(std::move(call));
    }
    va_end(ap);
    return result;
}

void start_game(uint32_t seed) {
    // Installed before the restart, so the restarted game's first calls already reach this host.
    Torvane_VC_set_call_func(&TestHost::callback);
    reset_image().restart(seed);
}

void run_frame(uint8_t buttons) {
    // Set before the step, which reads them.
    TestHost::get().buttons = buttons;
    Torvane_VC_step();
    Torvane_VC_render();
}

void run_frames(int n, uint8_t buttons) {
    for (int i = 0; i < n; ++i) run_frame(buttons);
}

void start_climb() {
    uint16_t word;
    // Runs one frame for each of words 0, 1 and on until lead_in_word has none left, passing only
    // the low 8 bits of each word.
    for (long n = 0; lead_in_word(n, word); ++n) run_frame(static_cast<uint8_t>(word));
}
