#include "host_core.h"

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

void toggle_screenshake(Console& c, Notice& notice) {
    c.screenshake_enabled = !c.screenshake_enabled;
    show_notice(notice, "screenshake: %s", c.screenshake_enabled ? "on" : "off");
}

bool playback_buttons(HostCore& core, uint16_t& buttons) {
    if (!core.playback.file) return false;
    if (!core.paused) buttons = playback_next(core.playback);
    return true;
}
