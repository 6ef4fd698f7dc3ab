/*
 * Turns tone descriptions into samples. apply_tone_settings fills a Tone from a line's key=value
 * words and checks its ranges. render_tone then steps through the tone one sample at a time. For
 * each sample it takes the pitch from the glide, arpeggio and vibrato and advances a phase in [0,
 * 1) that drives the waveform. It passes the result through a one-pole low-pass and scales it by
 * the volume and envelope_at before adding it into the caller's buffer.
 */
#include "synth.h"

#include <cmath>

#include "text_source.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Softens the jump of a square or saw edge so high notes do not alias into
// a buzz (the usual polynomial band-limited step).
double blep(double phase, double step) {
    // Just after the jump, with t from 0 to 1, this gives 2t - t*t - 1: -1 at the edge, rising to
    // 0 one sample later.
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    // Just before the jump, with t from -1 to 0, this gives (t + 1)^2: 0 one sample early, rising
    // to 1 at the edge; the two halves together replace the sudden step with a curve two samples
    // wide.
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

Wave parse_wave(const std::string& name, const std::string& path, int line) {
    if (name == "square") return Wave::Square;
    if (name == "triangle") return Wave::Triangle;
    if (name == "saw") return Wave::Saw;
    if (name == "sine") return Wave::Sine;
    if (name == "noise") return Wave::Noise;
    fail_at(path, line, "unknown wave '" + name + "'");
}

// Reads comma-separated whole semitone steps such as '0,4,7', each at most 48 either way; the loop
// runs once past the last comma so the final piece is read too.
std::vector<int> parse_offsets(const std::string& text, const std::string& path, int line) {
    std::vector<int> offsets;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t comma = text.find(',', begin);
        if (comma == std::string::npos) comma = text.size();
        double value = parse_number(text.substr(begin, comma - begin), path, line);
        if (value != std::floor(value) || std::fabs(value) > 48)
            fail_at(path, line, "arpeggio steps are whole semitones");
        offsets.push_back(static_cast<int>(value));
        begin = comma + 1;
    }
    return offsets;
}

}  // namespace

void apply_tone_settings(Tone& tone, const std::map<std::string, std::string>& settings,
                         const std::string& path, int line) {
    // A key that is not named keeps whatever the Tone already held, its defaults or values set
    // before the call.
    for (const auto& setting : settings) {
        const std::string& key = setting.first;
        const std::string& value = setting.second;
        auto number = [&] { return parse_number(value, path, line); };
        if (key == "wave") {
            tone.wave = parse_wave(value, path, line);
        } else if (key == "duty") {
            tone.duty = number();
        } else if (key == "at") {
            tone.start = number();
        } else if (key == "len") {
            // The whole length, release included: applied below, once the
            // release is known.
        } else if (key == "freq") {
            size_t dots = value.find("..");
            if (dots == std::string::npos) {
                // A single pitch sets both ends, so there is no glide; 'c5..g5' sets the two ends
                // separately.
                tone.freq_from = tone.freq_to = parse_pitch(value, path, line);
            } else {
                tone.freq_from = parse_pitch(value.substr(0, dots), path, line);
                tone.freq_to = parse_pitch(value.substr(dots + 2), path, line);
            }
        } else if (key == "glide") {
            tone.glide = number();
        } else if (key == "vol") {
            tone.volume = number();
        } else if (key == "attack") {
            tone.attack = number();
        } else if (key == "decay") {
            tone.decay = number();
        } else if (key == "sustain") {
            tone.sustain = number();
        } else if (key == "release") {
            tone.release = number();
        } else if (key == "vib") {
            tone.vibrato = number();
        } else if (key == "vibrate") {
            tone.vibrato_rate = number();
        } else if (key == "vibdelay") {
            tone.vibrato_delay = number();
        } else if (key == "arp") {
            tone.arpeggio = parse_offsets(value, path, line);
        } else if (key == "arpstep") {
            tone.arpeggio_step = number();
        } else if (key == "lp") {
            tone.lowpass = number();
        } else {
            fail_at(path, line, "unknown setting '" + key + "'");
        }
    }
    // "len" is the whole length; apply it after the release it depends on.
    auto len = settings.find("len");
    // With len=0.1 and release=0.04 the hold is 0.06 seconds; without 'len' the hold already in
    // the Tone is kept.
    if (len != settings.end()) tone.hold = parse_number(len->second, path, line) - tone.release;

    if (tone.attack <= 0.0) fail_at(path, line, "attack must be above 0 (no clicks)");
    if (tone.release <= 0.0) fail_at(path, line, "release must be above 0 (no clicks)");
    // Together with the line above, this requires len to be at least attack plus release.
    if (tone.hold < tone.attack) fail_at(path, line, "the tone is shorter than its attack plus release");
    if (tone.duty <= 0.0 || tone.duty >= 1.0) fail_at(path, line, "duty must lie between 0 and 1");
    if (tone.volume <= 0.0 || tone.volume > 1.0) fail_at(path, line, "vol must lie in (0, 1]");
    if (tone.sustain < 0.0 || tone.sustain > 1.0) fail_at(path, line, "sustain must lie in [0, 1]");
    if (tone.arpeggio_step <= 0.0) fail_at(path, line, "arpstep must be above 0");
    if (tone.decay < 0.0 || tone.lowpass < 0.0 || tone.vibrato < 0.0 || tone.vibrato_rate <= 0.0)
        fail_at(path, line, "decay, lp and vib cannot be negative, vibrate must be above 0");
}

namespace {

// The envelope's straight-line shape before smoothing.
double raw_level(const Tone& tone, double t) {
    // Before the peak the level climbs in a straight line from 0 to 1.
    if (t < tone.attack) return t / tone.attack;
    // With no decay the level stays at the peak and sustain has no effect.
    if (tone.decay <= 0.0) return 1.0;
    // During the decay the level falls linearly from 1 to sustain: with sustain 0.5 and decay 0.1,
    // halfway through it is 0.75.
    if (t < tone.attack + tone.decay) return 1.0 + (tone.sustain - 1.0) * (t - tone.attack) / tone.decay;
    return tone.sustain;
}

}  // namespace

double envelope_at(const Tone& tone, double t) {
    // Zero outside the open interval from 0 to hold + release, so the first and last samples of a
    // tone are silent.
    if (t <= 0.0 || t >= tone.hold + tone.release) return 0.0;
    double level = raw_level(tone, t);
    // During the release the level reached at the hold falls linearly to 0, so a release that
    // begins mid-attack or mid-decay starts from that lower level.
    if (t > tone.hold) level = raw_level(tone, tone.hold) * (1.0 - (t - tone.hold) / tone.release);
    // A smooth curve keeps the corners of the envelope soft.
    return level * level * (3.0 - 2.0 * level);
}

void render_tone(const Tone& tone, int rate, std::vector<float>& buffer, bool wrap) {
    const long frames = static_cast<long>(buffer.size());
    // The tone's first frame in the buffer.
    const long first = std::lround(tone.start * rate);
    // One frame more than the rounded-up length, so the last frame falls where the envelope is
    // back at 0.
    const long count = static_cast<long>(std::ceil(tone.length() * rate)) + 1;
    // The default glide of -1 makes the glide span the whole hold.
    const double glide = tone.glide > 0.0 ? tone.glide : tone.hold;
    // The pitch follows freq_from * ratio^g, an even step in pitch rather than in Hz: from 440 to
    // 880 Hz it passes about 622 Hz halfway.
    const double ratio = tone.freq_to / tone.freq_from;
    // The one-pole coefficient for the cut-off; with lp at 0 it is 1, so the filter output just
    // follows each sample.
    const double lp_mix = tone.lowpass > 0.0 ? 1.0 - std::exp(-2.0 * kPi * tone.lowpass / rate) : 1.0;

    double phase = 0.0;
    double filtered = 0.0;
    // The seed is scrambled so tones with neighbouring seeds start from unrelated noise states.
    uint32_t noise_state = tone.seed * 2654435761u + 12345u;
    // Noise stays at 0 until the phase first wraps.
    double noise_value = 0.0;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double g = t < glide ? t / glide : 1.0;
        double freq = tone.freq_from * std::pow(ratio, g);
        double semitones = 0.0;
        if (!tone.arpeggio.empty()) {
            // The count of whole arpeggio steps elapsed picks the entry, cycling: with arpstep
            // 0.05 and '0,4,7', t = 0.12 plays the +7 entry.
            size_t index = static_cast<size_t>(t / tone.arpeggio_step) % tone.arpeggio.size();
            semitones += tone.arpeggio[index];
        }
        // The vibrato waits for vibdelay and its sine starts from 0 at that moment, so it sets in
        // without a jump in pitch.
        if (tone.vibrato > 0.0 && t > tone.vibrato_delay)
            semitones += tone.vibrato * std::sin(2.0 * kPi * tone.vibrato_rate * (t - tone.vibrato_delay));
        // The combined semitone offset becomes a frequency factor of 2^(semitones / 12).
        if (semitones != 0.0) freq *= std::pow(2.0, semitones / 12.0);
        // The phase advance per sample, which also sets the width of the band-limited step
        // corrections.
        const double step = freq / rate;

        double sample = 0.0;
        switch (tone.wave) {
        case Wave::Square:
            // Centred on zero: a narrow pulse spends most of its time low,
            // and left as it is that offset adds up to a thump and a DC shift.
            sample = (phase < tone.duty ? 1.0 : -1.0) - (2.0 * tone.duty - 1.0);
            sample += blep(phase, step);
            // The falling edge sits at phase = duty; shifting the phase by 1 - duty moves it to 0
            // so the same correction applies, subtracted because the edge goes down.
            sample -= blep(std::fmod(phase + 1.0 - tone.duty, 1.0), step);
            break;
        case Wave::Triangle:
            // Rises from -1 to 1 over the first half of the period and falls back over the second.
            sample = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
            break;
        case Wave::Saw:
            sample = 2.0 * phase - 1.0 - blep(phase, step);
            break;
        case Wave::Sine:
            sample = std::sin(2.0 * kPi * phase);
            break;
        case Wave::Noise:
            sample = noise_value;
            break;
        }
        phase += step;
        if (phase >= 1.0) {
            // floor keeps the phase in [0, 1) even when one step covers more than a whole period.
            phase -= std::floor(phase);
            // Noise holds one random level per period: pitched, chip-style.
            noise_state = noise_state * 1664525u + 1013904223u;
            // A linear congruential step; the top 24 bits of the state are scaled into [-1, 1).
            noise_value = static_cast<double>(noise_state >> 8) / 8388608.0 - 1.0;
        }
        // Filtering comes before volume and envelope, so the envelope shape itself is not
        // smoothed.
        filtered += (sample - filtered) * lp_mix;
        const double value = filtered * tone.volume * envelope_at(tone, t);

        long frame = first + i;
        if (wrap) {
            // In a looping buffer, the tail of a tone that runs past the end comes round to the
            // start.
            frame %= frames;
        } else if (frame >= frames) {
            // Without wrap, frames past the end are dropped, and since later frames lie only
            // further out, the loop stops.
            break;
        }
        // Frames before the buffer's start are skipped, but they still advance the phase and the
        // filter.
        if (frame < 0) continue;
        buffer[frame] += static_cast<float>(value);
    }
}

}  // namespace assetgen
