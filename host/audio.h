// Sound effects and music: the slots loaded from the data directory, the
// two audio host calls, and the pause, halt and shutdown operations.
#ifndef TORVANE_AUDIO_H
#define TORVANE_AUDIO_H

#include <SDL_mixer.h>

#include "facts/sounds.h"

// The loaded sounds and music, and what plays.
struct Audio {
    // Slot n holds sound n; only the numbers of kLoadedSounds are ever filled.
    Mix_Chunk* sound_chunks[kSoundSlotCount] = {};
    // Slot k serves tracks 10k to 10k + 9; slot 5 is never loaded.
    Mix_Music* music_slots[kMusicSlotCount] = {};
    // What the game last asked to play (a music_slots entry), or null after
    // a stop. Save states record and restore it.
    Mix_Music* active_music = nullptr;
};

// Mix_Init for OGG and the audio device (22050 Hz, signed 16-bit, mono,
// 1024-sample chunks). Failures are logged, never fatal.
void audio_open();

// Loading sequence steps for the sounds and the music, with their
// "loading %s..." / "done" progress lines and error lines.
void load_sounds(Audio& audio);
void load_music(Audio& audio);

// HOSTCALL_SOUND: plays sound n once on the first free channel. Returns the
// channel used, or -1 when nothing plays (n outside 0..63, empty slot,
// every channel busy, no device).
int audio_sound(const Audio& audio, int n);

// HOSTCALL_MUSIC: track -1 fades out over fade_ms and clears active_music;
// otherwise slot track / 10 is faded in looping, when it holds music.
// Tracks whose slot is outside the table or empty change nothing.
void audio_music(Audio& audio, int track, int fade_ms);

// Pause toggle: every channel and the music.
void audio_pause();
void audio_resume();
// Reset: stops every channel and the music; active_music is left as it is.
void audio_halt();
// Load state: when saved differs from active_music, stops the music and
// starts saved (when not null) from its beginning, looping, without fade.
void audio_restore_music(Audio& audio, Mix_Music* saved);

// Shutdown: frees every loaded sound then every loaded music, emptying the
// slots; audio_close then closes the device and SDL_mixer.
void audio_free(Audio& audio);
void audio_close();

#endif
