#include "sounds.h"

#include <algorithm>
#include <cmath>

#include "text_source.h"

namespace assetgen {

namespace {

bool is_loaded_number(int n) { return std::find(std::begin(kSoundNumbers), std::end(kSoundNumbers), n) != std::end(kSoundNumbers); }

// Headroom kept below full scale.
constexpr double kPeakLimit = 0.9;

// What is left of an offset after the waves themselves are centred (a low
// sine glide, a few noise levels) is taken out with one raised-cosine swell
// over the whole effect: far below hearing for all but the shortest ticks,
// and zero at both ends, so the effect still starts and ends in silence.
void remove_offset(std::vector<float>& mix) {
    const size_t n = mix.size();
    if (n < 3) return;
    double sum = 0.0;
    for (float v : mix) sum += v;
    const double kPi = 3.14159265358979323846;
    double window_sum = 0.0;
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
        window_sum += window[i];
    }
    const double scale = sum / window_sum;
    for (size_t i = 0; i < n; ++i) mix[i] -= static_cast<float>(scale * window[i]);
}

}  // namespace

std::vector<SoundEffect> read_sound_table(const std::string& path) {
    std::vector<SoundEffect> effects;
    for (const SourceLine& line : source_lines(path)) {
        std::vector<std::string> words = split_words(line.text);
        if (words[0] == "sound") {
            if (words.size() < 3) fail_at(path, line.number, "expected 'sound N name'");
            const int number = parse_whole_number(words[1], 0, 63, "sound", path, line.number);
            if (!is_loaded_number(number))
                fail_at(path, line.number, "sound " + words[1] + " is not one the game loads");
            for (const SoundEffect& e : effects)
                if (e.number == number) fail_at(path, line.number, "sound " + words[1] + " is given twice");
            SoundEffect effect;
            effect.number = number;
            for (size_t i = 2; i < words.size(); ++i) effect.name += (i > 2 ? " " : "") + words[i];
            effects.push_back(effect);
        } else if (words[0] == "tone") {
            if (effects.empty()) fail_at(path, line.number, "a tone before the first 'sound'");
            Tone tone;
            apply_tone_settings(tone, parse_settings(words, 1, path, line.number), path, line.number);
            tone.seed = static_cast<uint32_t>(effects.back().number * 16 + effects.back().tones.size() + 1);
            effects.back().tones.push_back(tone);
        } else {
            fail_at(path, line.number, "expected 'sound' or 'tone'");
        }
    }
    for (int n : kSoundNumbers) {
        auto found = std::find_if(effects.begin(), effects.end(), [n](const SoundEffect& e) { return e.number == n; });
        if (found == effects.end()) throw SourceError(path + ": sound " + std::to_string(n) + " is missing");
        if (found->tones.empty()) throw SourceError(path + ": sound " + std::to_string(n) + " has no tone");
    }
    std::sort(effects.begin(), effects.end(), [](const SoundEffect& a, const SoundEffect& b) { return a.number < b.number; });
    return effects;
}

std::vector<int16_t> render_sound(const SoundEffect& effect) {
    double end = 0.0;
    for (const Tone& tone : effect.tones) end = std::max(end, tone.start + tone.length());
    // One sample past the last tone's end, so the file ends on a zero.
    std::vector<float> mix(static_cast<size_t>(std::ceil(end * kSoundRate)) + 2, 0.0f);
    for (const Tone& tone : effect.tones) render_tone(tone, kSoundRate, mix, false);
    remove_offset(mix);

    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        if (std::fabs(mix[i]) >= kPeakLimit)
            throw SourceError("sound " + std::to_string(effect.number) + " (" + effect.name + ") is too loud: lower its vol");
        samples[i] = static_cast<int16_t>(std::lround(mix[i] * 32767.0));
    }
    return samples;
}

std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() * 2);  // the header, then two bytes a sample
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    put(36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate * 2), 4);  // bytes per second
    put(2, 2);                                // bytes per frame
    put(16, 2);                               // bits per sample
    tag("data");
    put(data_bytes, 4);
    for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace assetgen
