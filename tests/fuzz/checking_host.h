// A host for fuzzing the game: it reads every call's arguments as their
// types say, checks them, answers tiles and flags from the shipped map and
// draws on a small console, so loaded states reach the real drawing code.
#ifndef TORVANE_FUZZ_CHECKING_HOST_H
#define TORVANE_FUZZ_CHECKING_HOST_H

#include <stdint.h>

#include "console.h"

struct CheckingHost {
    Console console;
    uint8_t buttons = 0;  // bit n is game button n
    bool draw = true;     // off: drawing calls are checked but not drawn
};

// Installs the host as the game's callback; the host must outlive its use.
void checking_host_install(CheckingHost& host);
void checking_host_uninstall();

#endif
