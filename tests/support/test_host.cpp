#include "test_host.h"

#include <stdarg.h>
#include <string.h>

#include <sstream>

#include "map_data.h"

namespace {

// How many int arguments each call code takes (PRINT's text comes first and
// is not counted).
constexpr int kArgCount[14] = {3, 7, 1, 1, 2, 0, 4, 3, 5, 5, 2, 2, 2, 7};
const char* const kCodeName[14] = {"MUSIC", "SPRITE", "BUTTON", "SOUND", "PALETTE", "PALETTE_RESET",
                                   "CIRCLE_FILL", "PRINT", "RECT_FILL", "LINE", "TILE_GET",
                                   "CAMERA", "TILE_FLAG", "MAP_DRAW"};

int tile_for(char c) {
    switch (c) {
        case '#': return 32;
        case 'P': return 1;
        case 'i': return 66;
        case '^': return 17;
        case 'v': return 27;
        case '>': return 43;
        case '<': return 59;
        case 'S': return 18;
        case 'B': return 22;
        case 'F': return 23;
        case 'f': return 26;
        case 'w': return 28;
        case 'W': return 64;
        case 'k': return 8;
        case 'c': return 20;
        case 'M': return 86;
        case 'C': return 96;
        case 'G': return 118;
        case '=': return 11;
        case '+': return 12;
        case 'd': return 40;
        default: return 0;
    }
}

std::vector<unsigned char>& pristine_block() {
    static std::vector<unsigned char> block;
    return block;
}

}  // namespace

std::string LoggedCall::describe() const {
    std::ostringstream out;
    out << (code >= 0 && code < 14 ? kCodeName[code] : "?");
    if (code == HOSTCALL_PRINT) out << " \"" << text << '"';
    for (int a : args) out << ' ' << a;
    return out.str();
}

TestHost& TestHost::get() {
    static TestHost host;
    return host;
}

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
    map_[cell_y * 128 + cell_x] = static_cast<uint8_t>(tile);
}

int TestHost::tile(int cell_x, int cell_y) const { return map_[cell_y * 128 + cell_x]; }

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

int TestHost::callback(int code, ...) {
    TestHost& host = get();
    va_list ap;
    va_start(ap, code);
    int result = 0;
    if (code == HOSTCALL_TILE_GET) {
        const int x = va_arg(ap, int), y = va_arg(ap, int);
        result = (x >= 0 && x < 128 && y >= 0 && y < 64) ? host.map_[y * 128 + x] : 0;
    } else if (code == HOSTCALL_TILE_FLAG) {
        const int t = va_arg(ap, int), f = va_arg(ap, int);
        result = (t >= 0 && t < 128) ? (host.flags[t] >> (f & 31)) & 1 : 0;
    } else if (code == HOSTCALL_BUTTON) {
        const int b = va_arg(ap, int);
        result = (b >= 0 && b < 6) ? (host.buttons >> b) & 1 : 0;
    } else if (code >= 0 && code < 14 && host.logging) {
        LoggedCall call{code, {}, {}};
        if (code == HOSTCALL_PRINT) call.text = va_arg(ap, const char*);
        for (int i = 0; i < kArgCount[code]; ++i) call.args.push_back(va_arg(ap, int));
        host.log.push_back(std::move(call));
    }
    va_end(ap);
    return result;
}

void start_game(uint32_t seed) {
    Torvane_VC_set_call_func(&TestHost::callback);
    std::vector<unsigned char>& block = pristine_block();
    if (block.empty()) {
        // The first call in a test program sees the state as the process
        // started; later calls restore it, as the host's reset does.
        block.resize(Torvane_VC_state_size());
        Torvane_VC_save_state(block.data());
    } else {
        Torvane_VC_load_state(block.data());
    }
    Torvane_VC_seed_rng(seed);
    Torvane_VC_begin();
}

void run_frame(uint8_t buttons) {
    TestHost::get().buttons = buttons;
    Torvane_VC_step();
    Torvane_VC_render();
}

void run_frames(int n, uint8_t buttons) {
    for (int i = 0; i < n; ++i) run_frame(buttons);
}

void start_climb() {
    run_frame(kJump);
    run_frames(79, 0);
}
