// The game's flow: reset to the title, the per-frame step.
#include <stdio.h>

#include "host_calls.h"
#include "random.h"
#include "state.h"

namespace {

void roll_clouds() {
    for (Cloud& c : clouds) {
        c.x = random_below(fx_from_int(128));
        c.y = random_below(fx_from_int(128));
        c.speed = kFxOne + random_below(fx_from_int(4));
        c.width = fx_from_int(32) + random_below(fx_from_int(32));
    }
}

void roll_ambient_particles() {
    for (Particle& p : ambient_particles) {
        p.active = 0;
        p.x = random_below(fx_from_int(128));
        p.y = random_below(fx_from_int(128));
        p.size = fx_floor(random_below(fx_from_int(5)) / 4);
        p.drift = fx_raw(0x4000) + random_below(fx_from_int(5));
        p.phase = random_below(kFxOne);
        p.color = fx_from_int(6) + fx_floor(kFxHalf + random_below(kFxOne));
    }
}

void advance_clock() {
    clock_frames = (clock_frames + 1) % 30;
    if (clock_frames == 0 && room_number() <= 29) {
        clock_seconds = (clock_seconds + 1) % 60;
        if (clock_seconds == 0) clock_minutes = static_cast<int16_t>(static_cast<uint16_t>(clock_minutes) + 1u);
    }
}

void count_down_timers() {
    if (music_delay > 0) {
        --music_delay;
        if (music_delay == 0) host_music(10, 0, 7);
    }
    if (sound_cooldown > 0) --sound_cooldown;
}

}  // namespace

extern "C" void Torvane_VC_begin(void) {
    if (!host_call_installed())
        fputs("Warning: Torvane_VC_call is NULL.. have you called Torvane_VC_set_call_func()?\n", stderr);
    roll_clouds();
    roll_ambient_particles();
    for (bool& taken : fruit_taken) taken = false;
    clock_frames = 0;
    death_count = 0;
    dash_capacity = 1;
    title_starting = false;
    title_flash = 0;
    host_music(40, 0, 7);
    room_col = 7;
    room_row = 3;
}

extern "C" void Torvane_VC_step(void) {
    advance_clock();
    count_down_timers();
    if (freeze_frames > 0) {
        --freeze_frames;
        return;
    }
}
