// The sound effects: their table of synthesiser settings (assets/sounds.txt)
// and the 22050 Hz mono 16-bit WAV files made from it.
//
//   sound 1 jump                       header: the sound number and a name
//     tone wave=square len=0.1 freq=c5..g5 vol=0.3 release=0.04
//     tone ...                         more tones sound together or after it
#ifndef TORVANE_ASSETGEN_SOUNDS_H
#define TORVANE_ASSETGEN_SOUNDS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "facts/sounds.h"

#include "synth.h"

namespace assetgen {

constexpr int kSoundRate = 22050;

// The sound numbers the host loads, in its loading order.
inline constexpr const int (&kSoundNumbers)[kLoadedSoundCount] = kLoadedSounds;

struct SoundEffect {
    int number = 0;
    std::string name;
    std::vector<Tone> tones;
};

// Reads the table; every number above must appear once, and no other.
std::vector<SoundEffect> read_sound_table(const std::string& path);

// The effect's samples, from silence to silence; throws SourceError when the
// tones together reach 90% of full scale.
std::vector<int16_t> render_sound(const SoundEffect& effect);

std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate);

}  // namespace assetgen

#endif
