/*
 * Wraps the game's whole-state copy calls: StateImage fills and reads its fixed buffer, and
 * ResetImage keeps its first copy for every restart.
 */
#include "state_image.h"

#include "torvane.h"

void StateImage::save() { Torvane_VC_save_state(bytes); }
void StateImage::load() const { Torvane_VC_load_state(bytes); }

void ResetImage::take() {
    if (taken_) return;
    image_.save();
    taken_ = true;
}

void ResetImage::restart(uint32_t seed) {
    if (taken_) {
        image_.load();
    } else {
        take();
    }
    Torvane_VC_seed_rng(seed);
    Torvane_VC_begin();
}
