// A run's sound, mixed offline: every sound and music call the game made,
// frame by frame, played into one mono stream at the device's rate by the
// host's own rules (channels, music starts and loops, fades), so a video of
// the run sounds as the desktop program does.
#ifndef TAS_SOUND_TRACK_H
#define TAS_SOUND_TRACK_H

#include <stdint.h>

#include <string>
#include <vector>

#include "audio_rules.h"

namespace tas {

// Frames are 1/30 s; at 22050 Hz that is 735 samples, exactly.
constexpr int kFramesPerSecond = 30;
constexpr int kSamplesPerFrame = kAudioRate / kFramesPerSecond;
static_assert(kSamplesPerFrame * kFramesPerSecond == kAudioRate, "a frame is a whole number of samples");

// Decoded sound: mono samples at kAudioRate. Music loops from loop_start to
// loop_end (the end when 0 or past it), as its LOOPSTART / LOOPLENGTH tags
// say; an effect plays once.
struct Pcm {
    std::vector<int16_t> samples;
    long loop_start = 0;
    long loop_end = 0;
};

// What the data directory gave: a slot stays empty when its file did not
// load, and then its calls are silent, as in the host.
struct SoundBank {
    Pcm sounds[kSoundSlotCount];
    bool sound_loaded[kSoundSlotCount] = {};
    Pcm music[kMusicSlotCount];
    bool music_loaded[kMusicSlotCount] = {};
};

class SoundTrack {
public:
    explicit SoundTrack(const SoundBank& bank) : bank_(bank) {}

    // The calls of the frame about to be mixed, in the order the game made
    // them; they take effect at the frame's first sample.
    void sound(int n);
    void music(int track, int fade_ms);
    // Mixes the next count samples into out.
    void mix(int16_t* out, long count);

    // What plays now (for tests): the sound on each channel (-1 none), the
    // music slot (-1 none).
    int channel_sound(int channel) const { return channels_[channel].pcm ? channels_[channel].number : -1; }
    int music_slot_playing() const { return music_.pcm ? music_.slot : -1; }

private:
    struct Channel {
        const Pcm* pcm = nullptr;
        int number = -1;
        size_t pos = 0;
    };
    struct Music {
        const Pcm* pcm = nullptr;
        int slot = -1;
        size_t pos = 0;
        MusicFade fade;
        int volume = kFullVolume;
        int chunk_pos = 0;  // samples into the device chunk
    };
    void start_music(int slot, int fade_ms);

    const SoundBank& bank_;
    Channel channels_[kMixingChannels];
    Music music_;
    // A start asked for while the music fades out waits for the fade to end,
    // as SDL_mixer makes the host wait.
    int waiting_slot_ = -1;
    int waiting_fade_ms_ = 0;
};

// Reads a sound or music file (WAV, Ogg Vorbis) into mono samples at
// kAudioRate, with the loop tags of a music file. False with a message when
// it cannot be read.
bool decode_sound_file(const std::string& path, Pcm& out, std::string& error);

// Loads the host's sounds and music from <root>/data: the files it loads,
// under the names it uses. A file that does not load leaves its slot empty
// and adds a line to warnings.
void load_sound_bank(const std::string& root, SoundBank& bank, std::string& warnings);

}  // namespace tas

#endif
