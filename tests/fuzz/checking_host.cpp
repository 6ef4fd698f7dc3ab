#include "checking_host.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "answers.h"
#include "assets.h"
#include "facts/buttons.h"
#include "console_sdl.h"
#include "torvane.h"

namespace {

CheckingHost* current = nullptr;

[[noreturn]] void refuse(int code, const char* why) {
    fprintf(stderr, "host call %d: %s\n", code, why);
    abort();
}

// The game asks for its six buttons only: anything else is a fault found,
// though the host's answer would be defined.
int button(int code, int b) {
    if (b < 0 || b >= kGameButtonCount) refuse(code, "button outside 0..5");
    return button_answer(current->buttons, b);
}

// Texts are the game's own: short and ended, whatever the state held.
void check_text(int code, const char* text) {
    if (!text) refuse(code, "text is null");
    if (strnlen(text, 64) == 64) refuse(code, "text runs past 64 bytes");
}

int call(int code, ...) {
    va_list args;
    va_start(args, code);
    int answer = 0;
    if (code < HOSTCALL_MUSIC || code > HOSTCALL_MAP_DRAW) refuse(code, "no such call");
    if (code == HOSTCALL_BUTTON) {
        answer = button(code, va_arg(args, int));
    } else if (code == HOSTCALL_PRINT) {
        va_list copy;
        va_copy(copy, args);
        check_text(code, va_arg(copy, const char*));
        va_end(copy);
        answer = current->draw ? console_call(current->console, code, args) : 0;
    } else if (code == HOSTCALL_TILE_GET || code == HOSTCALL_TILE_FLAG || current->draw) {
        answer = console_call(current->console, code, args);
    }
    va_end(args);
    return answer;
}

}  // namespace

void checking_host_install(CheckingHost& host) {
    current = &host;
    if (!host.console.picture.pixels) {
        // One window pixel per console pixel keeps the fills small.
        static uint8_t picture[kConsoleSize * kConsoleSize * 4];
        console_init(host.console, PixelBuffer{picture, kConsoleSize, kConsoleSize, kConsoleSize * 4});
        // The real sheets when the data directory is at hand (the fuzzers
        // run in the build directory); drawing works without them too.
        static SheetSurfaces sheets;
        load_sheet("gfx.bmp", &sheets.sprites);
        load_sheet("font.bmp", &sheets.font);
        use_sheets(host.console, sheets);
    }
    Torvane_VC_set_call_func(call);
}

void checking_host_uninstall() {
    Torvane_VC_set_call_func(nullptr);
    current = nullptr;
}
