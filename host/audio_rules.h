// What the audio host calls do, without SDL: which channel a sound takes,
// what a music call starts or stops, and how fades step. The desktop host
// acts on these decisions through SDL_mixer; the video encoder mixes by the
// very same decisions offline, so a run's video sounds as the game does.
#ifndef TORVANE_AUDIO_RULES_H
#define TORVANE_AUDIO_RULES_H

#include "facts/sounds.h"

// The device the host opens: 22050 Hz, signed 16-bit, mono, mixed in
// chunks of 1024 samples, with eight mixing channels for the effects.
constexpr int kAudioRate = 22050;
constexpr int kAudioChunkSamples = 1024;
constexpr int kMixingChannels = 8;
constexpr int kFullVolume = 128;  // a channel's and the music's volume

// HOSTCALL_SOUND n: the channel the sound plays on, once, from its start:
// the first free channel. -1 when nothing plays: n outside 0..63, no sound
// loaded for n, or every channel busy (the sound is dropped, not queued).
int sound_channel(int n, const bool sound_loaded[kSoundSlotCount], const bool channel_busy[kMixingChannels]);

// HOSTCALL_MUSIC (track, fade_ms): what happens to the music.
struct MusicDecision {
    enum Action { kNothing, kFadeOut, kStart } action = kNothing;
    int slot = -1;          // kStart: the music slot that starts from its beginning
    int fade_ms = 0;        // fade-in for kStart, fade-out for kFadeOut (0 or less: at once)
    int loops = -1;         // kStart: -1, round and round until stopped
};
// Track -1 fades the music out. Any other track starts slot track / 10 from
// its beginning, even when that music already plays, unless that slot holds
// no music (or is outside the table): then nothing changes.
MusicDecision music_decision(int track, int fade_ms, const bool music_loaded[kMusicSlotCount]);

// Fades move once per device chunk: the volume is set before each chunk is
// mixed. A fade-in of ms takes ms / (ms per chunk) chunks, whole; a
// fade-out rounds up, and a fade-out of 0 or less stops at once.
constexpr int kMsPerChunk = kAudioChunkSamples * 1000 / kAudioRate;  // 46
inline int fade_in_chunks(int ms) { return ms > 0 ? ms / kMsPerChunk : 0; }
inline int fade_out_chunks(int ms) { return ms > 0 ? (ms + kMsPerChunk - 1) / kMsPerChunk : 0; }

// The music's fade as it stands, advanced chunk by chunk.
struct MusicFade {
    enum Kind { kNone, kIn, kOut } kind = kNone;
    int step = 0;
    int steps = 0;
};
// A music started with fade_ms: its first chunk is silent when it fades in.
MusicFade fade_for_start(int fade_ms);
// A fade-out of `chunks` chunks taking over whatever fade runs, from the
// volume that fade had reached.
MusicFade fade_out_from(const MusicFade& now, int chunks);
// Before each chunk: the music's volume for it (0..kFullVolume), and
// whether the music has faded out and stops before the chunk. Moves the fade
// on by one chunk.
struct FadeStep {
    int volume;
    bool stopped;
};
FadeStep next_fade_step(MusicFade& fade);

// Adds a sample to a mix as the device does: scaled by volume / 128, summed,
// held to the 16-bit range.
inline int mix_sample(int mix, int sample, int volume) {
    const int sum = mix + sample * volume / kFullVolume;
    return sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum;
}

#endif
