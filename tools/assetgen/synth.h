// The small synthesiser behind every sound effect and music track: one tone
// at a time (a waveform, a pitch glide, vibrato, an arpeggio, an envelope and
// a gentle low-pass) added into a sample buffer.
#ifndef TORVANE_ASSETGEN_SYNTH_H
#define TORVANE_ASSETGEN_SYNTH_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace assetgen {

enum class Wave { Square, Triangle, Saw, Sine, Noise };

struct Tone {
    Wave wave = Wave::Square;
    double duty = 0.5;           // square: share of the period spent high
    double start = 0.0;          // seconds from the buffer's start
    double hold = 0.1;           // seconds from the start to the release
    double freq_from = 440.0;    // Hz at the start
    double freq_to = 440.0;      // Hz at the end of the glide
    double glide = -1.0;         // seconds the glide takes; below 0: the whole hold
    double volume = 0.3;         // peak amplitude, full scale 1
    double attack = 0.002;       // seconds from silence to the peak
    double decay = 0.0;          // seconds from the peak down to the sustain level
    double sustain = 1.0;        // level held after the decay, share of the peak
    double release = 0.02;       // seconds from the release back to silence
    double vibrato = 0.0;        // depth in semitones
    double vibrato_rate = 6.0;   // Hz
    double vibrato_delay = 0.0;  // seconds before the vibrato sets in
    std::vector<int> arpeggio;   // semitone offsets cycled through, empty for none
    double arpeggio_step = 0.05; // seconds per arpeggio entry
    double lowpass = 0.0;        // cut-off in Hz of a one-pole filter, 0 for none
    uint32_t seed = 1;           // noise generator start, set per sound or note

    double length() const { return hold + release; }
};

// Tone settings read from "key=value" words; shared by the sound table and
// the instruments of the score. Unknown keys are refused.
void apply_tone_settings(Tone& tone, const std::map<std::string, std::string>& settings,
                         const std::string& path, int line);

// Adds the tone into a mono buffer at `rate`. With `wrap` the buffer is a
// loop and samples past its end land at its start.
void render_tone(const Tone& tone, int rate, std::vector<float>& buffer, bool wrap);

// Amplitude of the envelope at time t after the tone's start: 0 at t = 0 and
// from hold + release on.
double envelope_at(const Tone& tone, double t);

}  // namespace assetgen

#endif
