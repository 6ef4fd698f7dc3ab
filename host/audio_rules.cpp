/*
 * Turns audio host calls into decisions with no device behind them: a free channel for a sound,
 * and a start, a fade-out or nothing for a music call. fade_for_start or fade_out_from builds a
 * MusicFade, and next_fade_step, called once before each chunk is mixed, gives that chunk's volume
 * and moves the fade on.
 */
#include "audio_rules.h"

int sound_channel(int n, const bool sound_loaded[kSoundSlotCount], const bool channel_busy[kMixingChannels]) {
    // The unsigned cast sends a negative n past the bound too, so one test rejects both ends.
    if (static_cast<unsigned>(n) >= static_cast<unsigned>(kSoundSlotCount) || !sound_loaded[n]) return -1;
    for (int channel = 0; channel < kMixingChannels; ++channel)
        if (!channel_busy[channel]) return channel;
    return -1;
}

MusicDecision music_decision(int track, int fade_ms, const bool music_loaded[kMusicSlotCount]) {
    MusicDecision d;
    if (track == kMusicStop) {
        d.action = MusicDecision::kFadeOut;
        d.fade_ms = fade_ms;
        return d;
    }
    // The game only asks for -1 and 0..59; anything else would index past
    // the slot table (or, below -1, round toward slot 0).
    if (track < 0 || music_slot(track) >= kMusicSlotCount || !music_loaded[music_slot(track)]) return d;
    d.action = MusicDecision::kStart;
    d.slot = music_slot(track);
    d.fade_ms = fade_ms;
    d.loops = -1;
    return d;
}

MusicFade fade_for_start(int fade_ms) {
    MusicFade f;
    const int steps = fade_in_chunks(fade_ms);
    // A fade shorter than one chunk, such as 40 ms, gives 0 steps, so the music starts at full
    // volume.
    if (steps > 0) {
        f.kind = MusicFade::kIn;
        f.steps = steps;
    }
    return f;
}

MusicFade fade_out_from(const MusicFade& now, int chunks) {
    MusicFade f;
    f.kind = MusicFade::kOut;
    f.steps = chunks;
    // A fade already running hands over the volume it reached, so the
    // music never jumps louder.
    if (now.kind == MusicFade::kOut && now.steps > 0) {
        // Example: step 3 of 6 handed to a 12-chunk fade-out becomes step 6, halfway as before.
        f.step = now.step * chunks / now.steps;
    } else if (now.kind == MusicFade::kIn && now.steps > 0) {
        f.step = (now.steps - now.step + 1) * chunks / now.steps;
    }
    return f;
}

FadeStep next_fade_step(MusicFade& fade) {
    switch (fade.kind) {
        case MusicFade::kIn:
            // The test sees the old step and the volume the new one: 4 steps give 32, 64, 96 and
            // 128, and then the fade ends.
            if (fade.step++ < fade.steps) return {kFullVolume * fade.step / fade.steps, false};
            fade.kind = MusicFade::kNone;
            return {kFullVolume, false};
        case MusicFade::kOut:
            if (fade.step++ < fade.steps) return {kFullVolume * (fade.steps - fade.step) / fade.steps, false};
            return {0, true};
        case MusicFade::kNone:
        default:
            return {kFullVolume, false};
    }
}
