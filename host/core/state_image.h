// Copies of the whole game state: a save slot, and the reset image every
// restart begins from.
#ifndef TORVANE_STATE_IMAGE_H
#define TORVANE_STATE_IMAGE_H

#include <stdint.h>

#include "facts/state_layout.h"

// The game's state block, the size the layout fixes.
struct StateImage {
    uint8_t bytes[kStateSize];

    void save();
    void load() const;
};

// The game state before anything was seeded, taken once at start-up. A
// reset, a studio's power-on, a new playback and a test's fresh game all
// start from it.
class ResetImage {
public:
    // Constant: a file-scope image is not reset by its own start-up after an
    // earlier-starting file has already taken it.
    constexpr ResetImage() : image_{}, taken_(false) {}
    // Takes the image the first time only: a later game left running
    // must not become the start.
    void take();
    bool taken() const { return taken_; }
    const uint8_t* bytes() const { return image_.bytes; }
    // The game from its start: the image, the seed, begin. Takes the image
    // first when it was not taken yet.
    void restart(uint32_t seed);

private:
    StateImage image_;
    bool taken_;
};

#endif
