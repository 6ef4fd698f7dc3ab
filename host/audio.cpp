/*
 * Wraps SDL_mixer for the host: opening the device, loading the sound and music slots from data
 * files, and carrying out the sound and music host calls. Which channel a sound takes and what a
 * music request does are decided by sound_channel and music_decision, given snapshots of which
 * slots are loaded and which channels are busy; the calls here gather those snapshots and act on
 * the decision. Each load replaces a slot's earlier contents and logs a failure without stopping
 * the sequence.
 */
#include "audio.h"

#include <stdio.h>

#include "audio_rules.h"
#include "data_path.h"
#include "facts/outside_names.h"
#include "log.h"

namespace {

// The progress text goes out before any error line of the same load.
void announce(const char* name) {
    printf("loading %s...", name);
    fflush(stdout);
}

Mix_Chunk* load_wav(const char* name) {
    char path[kDataPathSize];
    data_path(name, path);
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (!file) return nullptr;  // keeps the open error for the report
    // The loader closes the stream, even when the WAV does not decode.
    return Mix_LoadWAV_RW(file, 1);
}

}  // namespace

void audio_open() {
    // Mix_Init returns the formats it managed to start; anything other than exactly OGG is logged
    // and loading goes on.
    if (Mix_Init(MIX_INIT_OGG) != MIX_INIT_OGG) log_error("Mix_Init: %s\n", SDL_GetError());
    // When the device does not open, no channels are allocated, and audio_sound later finds no
    // device.
    if (Mix_OpenAudio(kAudioRate, AUDIO_S16LSB, 1, kAudioChunkSamples) < 0) {
        log_error("Mix_OpenAudio: %s\n", SDL_GetError());
        return;
    }
    // The channel rule counts on this many channels, whatever SDL_mixer's
    // default.
    Mix_AllocateChannels(kMixingChannels);
}

void load_sounds(Audio& audio) {
    Mix_Chunk** sound_chunks = audio.sound_chunks;
    for (int n : kLoadedSounds) {
        char name[32];
        // snprintf cuts a name longer than the buffer rather than overrunning it.
        snprintf(name, sizeof name, kSoundFileFormat, n);
        announce(name);
        // The old chunk is freed before reloading, so a failed reload leaves the slot null instead
        // of stale.
        if (sound_chunks[n]) {
            Mix_FreeChunk(sound_chunks[n]);
            sound_chunks[n] = nullptr;
        }
        sound_chunks[n] = load_wav(name);
        if (!sound_chunks[n]) log_error("snd%i: Mix_LoadWAV: %s\n", n, SDL_GetError());
        puts("done");
    }
}

void load_music(Audio& audio) {
    Mix_Music** music_slots = audio.music_slots;
    for (int track : kMusicTracks) {
        // Several tracks share one slot; the file name still uses the track number itself.
        const int k = music_slot(track);
        char name[32];
        snprintf(name, sizeof name, kMusicFileFormat, track);
        announce(name);
        if (music_slots[k]) {
            Mix_FreeMusic(music_slots[k]);
            music_slots[k] = nullptr;
        }
        char path[kDataPathSize];
        data_path(name, path);
        // Music is opened by path, so a missing file is reported with the mixer's own error.
        music_slots[k] = Mix_LoadMUS(path);
        if (!music_slots[k]) log_error("mus%i: Mix_LoadMUS: %s\n", track, SDL_GetError());
        puts("done");
    }
}

int audio_sound(const Audio& audio, int n) {
    bool loaded[kSoundSlotCount];
    for (int i = 0; i < kSoundSlotCount; ++i) loaded[i] = audio.sound_chunks[i] != nullptr;
    // SDL_mixer has no channels to ask about while no device is open.
    const bool device_open = Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
    bool busy[kMixingChannels];
    // With no device every channel reads as free; the play call below then fails and returns -1.
    for (int c = 0; c < kMixingChannels; ++c) busy[c] = device_open && Mix_Playing(c) != 0;
    const int channel = sound_channel(n, loaded, busy);
    if (channel < 0) return -1;
    // Zero extra loops plays the sound once, and -1 sets no time limit.
    return Mix_PlayChannelTimed(channel, audio.sound_chunks[n], 0, -1);
}

void audio_music(Audio& audio, int track, int fade_ms) {
    bool loaded[kMusicSlotCount];
    for (int k = 0; k < kMusicSlotCount; ++k) loaded[k] = audio.music_slots[k] != nullptr;
    const MusicDecision d = music_decision(track, fade_ms, loaded);
    switch (d.action) {
        case MusicDecision::kFadeOut:
            Mix_FadeOutMusic(d.fade_ms);
            // active_music is cleared at once, not when the fade ends.
            audio.active_music = nullptr;
            break;
        case MusicDecision::kStart:
            audio.active_music = audio.music_slots[d.slot];
            Mix_FadeInMusic(audio.active_music, d.loops, d.fade_ms);
            break;
        case MusicDecision::kNothing:
            break;
    }
}

void audio_pause() {
    // -1 means every channel.
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void audio_resume() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

void audio_halt() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

void audio_restore_music(Audio& audio, Mix_Music* saved) {
    // The same pointer keeps playing from where it is, with no restart.
    if (saved == audio.active_music) return;  // the same track plays on undisturbed
    Mix_HaltMusic();
    audio.active_music = saved;
    // -1 loops forever; there is no fade-in.
    if (saved) Mix_PlayMusic(saved, -1);
}

void audio_free(Audio& audio) {
    for (Mix_Chunk*& chunk : audio.sound_chunks) {
        if (chunk) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    for (Mix_Music*& music : audio.music_slots) {
        if (music) Mix_FreeMusic(music);
        music = nullptr;
    }
    audio.active_music = nullptr;
}

void audio_close() {
    // The device is closed before SDL_mixer's decoders are shut down.
    Mix_CloseAudio();
    Mix_Quit();
}
