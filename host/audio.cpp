#include "audio.h"

#include <stdio.h>

#include "assets.h"
#include "facts/outside_names.h"
#include "overlay.h"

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
    return Mix_LoadWAV_RW(file, 1);
}

}  // namespace

void audio_open() {
    if (Mix_Init(MIX_INIT_OGG) != MIX_INIT_OGG) log_error("Mix_Init: %s\n", SDL_GetError());
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024) < 0) log_error("Mix_OpenAudio: %s\n", SDL_GetError());
}

void load_sounds(Audio& audio) {
    Mix_Chunk** sound_chunks = audio.sound_chunks;
    for (int n : kLoadedSounds) {
        char name[32];
        snprintf(name, sizeof name, kSoundFileFormat, n);
        announce(name);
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
        music_slots[k] = Mix_LoadMUS(path);
        if (!music_slots[k]) log_error("mus%i: Mix_LoadMUS: %s\n", track, SDL_GetError());
        puts("done");
    }
}

int audio_sound(const Audio& audio, int n) {
    if (static_cast<unsigned>(n) >= kSoundSlotCount) return -1;
    Mix_Chunk* chunk = audio.sound_chunks[n];
    if (!chunk) return -1;
    return Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void audio_music(Audio& audio, int track, int fade_ms) {
    if (track == kMusicStop) {
        Mix_FadeOutMusic(fade_ms);
        audio.active_music = nullptr;
        return;
    }
    // The game only asks for -1 and 0..59; anything else would index past
    // the slot table (or, below -1, round toward slot 0).
    if (track < 0 || music_slot(track) >= kMusicSlotCount) return;
    Mix_Music* music = audio.music_slots[music_slot(track)];
    if (!music) return;
    audio.active_music = music;
    Mix_FadeInMusic(music, -1, fade_ms);
}

void audio_pause() {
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
    if (saved == audio.active_music) return;  // the same track plays on undisturbed
    Mix_HaltMusic();
    audio.active_music = saved;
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
    Mix_CloseAudio();
    Mix_Quit();
}
