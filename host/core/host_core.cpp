/*
 * Gives every host the same save, load, reset, pause-picture and playback steps over one HostCore.
 * Game state moves through its StateImage slot and ResetImage, and messages go through its Notice.
 * This file sets PausedPicture.kept but never clears it.
 */
#include "host_core.h"

#include <string.h>

#include "console.h"
#include "torvane.h"

void core_begin(HostCore& core, uint32_t seed) { core.reset_image.restart(seed); }

void core_save_state(HostCore& core) {
    show_notice(core.notice, "save state");
    core.saved.save();
    core.have_saved = true;
}

bool core_load_state(HostCore& core) {
    if (!core.have_saved) return false;
    show_notice(core.notice, "load state");
    core.paused = false;
    core.saved.load();
    return true;
}

void core_reset(HostCore& core, uint32_t seed) {
    show_notice(core.notice, "reset");
    core.paused = false;
    core.reset_image.restart(seed);
}

void draw_paused(Console& c, PausedPicture& picture) {
    uint8_t* pixels = c.picture.pixels;
    // The whole buffer is pitch times height, so row padding is copied too. The first paused frame
    // takes the snapshot and later frames restore it.
    const size_t size = static_cast<size_t>(c.picture.pitch) * static_cast<size_t>(c.picture.height);
    if (!picture.kept) {
        picture.bytes.assign(pixels, pixels + size);
        picture.kept = true;
    } else if (picture.bytes.size() == size) {
        memcpy(pixels, picture.bytes.data(), size);
    }
    draw_pause_box(c);
}

void toggle_screenshake(Console& c, Notice& notice) {
    c.screenshake_enabled = !c.screenshake_enabled;
    show_notice(notice, "screenshake: %s", c.screenshake_enabled ? "on" : "off");
}

bool playback_buttons(HostCore& core, uint16_t& buttons) {
    if (!core.playback.file) return false;
    // While paused, the cursor's frame does not advance, so playback resumes at the same word.
    if (!core.paused) buttons = playback_next(core.playback);
    return true;
}
