// torvane-assetgen: writes the data directory from the readable sources in
// assets/, and draws pictures of the art for review.
//
//   torvane-assetgen [--assets DIR] pictures|sounds|music|all OUT_DIR
//   torvane-assetgen [--assets DIR] --contact-sheet OUT.png
//   torvane-assetgen [--assets DIR] --preview OUT.png
//   torvane-assetgen [--assets DIR] --icon SIZE OUT.png   the program's icon, SIZE a multiple of 16
//   torvane-assetgen --measure DATA_DIR      length, peak and ends of each WAV
//   torvane-assetgen --score SCORE.txt OUT.ogg   one track alone, for trying it
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "facts/outside_names.h"
#include "icon.h"
#include "image_files.h"
#include "line_buffered.h"
#include "music.h"
#include "preview.h"
#include "sheet.h"
#include "sounds.h"
#include "text_source.h"

using namespace assetgen;

namespace {

// A sound's or track's file name, as the host loads it.
std::string numbered_file(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Written beside the target and renamed over it, so a failed run never
// leaves half a file for the build to trust.
void publish(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temporary = path + ".part";
    write_file(temporary, bytes);
    std::filesystem::rename(temporary, path);
}

void make_pictures(const std::string& assets, const std::string& out) {
    SpriteSheet sprites = read_sprite_sources(assets + "/sprites");
    Sheet font = read_font_source(assets + "/font.txt");
    publish(out + "/" + kSpriteSheetFile, encode_indexed_bmp(sprites.sheet));
    publish(out + "/" + kFontSheetFile, encode_indexed_bmp(font));
}

void make_sounds(const std::string& assets, const std::string& out) {
    for (const SoundEffect& effect : read_sound_table(assets + "/sounds.txt"))
        publish(out + "/" + numbered_file(kSoundFileFormat, effect.number), encode_wav(render_sound(effect), kSoundRate));
}

// The tracks are independent, so they are encoded side by side: the build
// waits on this step more than on any other.
void make_music(const std::string& assets, const std::string& out) {
    std::vector<Score> scores = read_scores(assets + "/music");
    std::vector<std::string> errors(scores.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < scores.size(); ++i)
        workers.emplace_back([&, i] {
            try {
                const Score& score = scores[i];
                publish(out + "/" + numbered_file(kMusicFileFormat, score.number), encode_ogg(render_score(score), score));
            } catch (const std::exception& error) {
                errors[i] = error.what();
            }
        });
    for (std::thread& worker : workers) worker.join();
    for (const std::string& error : errors)
        if (!error.empty()) throw SourceError(error);
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// Prints what a listener would check first: length, loudest sample and how
// near silence each file starts and ends (16-bit sample units: the first and
// last sample, and the loudest within the first and last millisecond).
int measure(const std::string& data) {
    std::printf("%-10s %8s %7s %7s %6s %6s %7s %7s\n", "file", "seconds", "peak", "peak%", "first", "last",
                "in1ms", "out1ms");
    for (int n : kSoundNumbers) {
        std::string name = numbered_file(kSoundFileFormat, n);
        std::string text = read_file(data + "/" + name);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        if (bytes.size() < 44) throw SourceError(name + ": too short for a WAV file");
        const size_t count = le(bytes, 40, 4) / 2;
        const size_t ms = le(bytes, 24, 4) / 1000;
        std::vector<int> s(count);
        for (size_t i = 0; i < count; ++i) s[i] = static_cast<int16_t>(le(bytes, 44 + 2 * i, 2));
        int peak = 0, in = 0, out = 0;
        for (size_t i = 0; i < count; ++i) {
            peak = std::max(peak, std::abs(s[i]));
            if (i < ms) in = std::max(in, std::abs(s[i]));
            if (i + ms >= count) out = std::max(out, std::abs(s[i]));
        }
        std::printf("%-10s %8.3f %7d %6.1f%% %6d %6d %7d %7d\n", name.c_str(),
                    static_cast<double>(count) / le(bytes, 24, 4), peak, 100.0 * peak / 32767.0,
                    count ? s.front() : 0, count ? s.back() : 0, in, out);
    }
    // The music, decoded: length, peak, loudness (RMS in dB below full
    // scale) and the step where the loop comes round, beside the largest
    // step anywhere in the track.
    std::printf("\n%-10s %8s %7s %7s %8s %8s\n", "file", "seconds", "peak%", "rms dB", "seam", "maxstep");
    for (int n : kMusicNumbers) {
        std::string name = numbered_file(kMusicFileFormat, n);
        OggVorbis_File file;
        if (ov_fopen((data + "/" + name).c_str(), &file) != 0) throw SourceError(name + ": not Ogg Vorbis");
        std::vector<int16_t> s;
        char buffer[8192];
        int section = 0;
        long got;
        while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
            const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
            s.insert(s.end(), samples, samples + got / 2);
        }
        const long rate = ov_info(&file, -1)->rate;
        ov_clear(&file);
        if (got < 0 || s.empty()) throw SourceError(name + ": decoding failed");
        int peak = 0, step = 0;
        double energy = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            energy += static_cast<double>(s[i]) * s[i];
            if (i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        }
        const double rms = std::sqrt(energy / static_cast<double>(s.size())) / 32768.0;
        std::printf("%-10s %8.3f %6.1f%% %7.1f %8d %8d\n", name.c_str(), static_cast<double>(s.size()) / static_cast<double>(rate),
                    100.0 * peak / 32767.0, 20.0 * std::log10(rms), std::abs(s.back() - s.front()), step);
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: torvane-assetgen [--assets DIR] pictures|sounds|music|all OUT_DIR\n"
                 "       torvane-assetgen [--assets DIR] --contact-sheet OUT.png\n"
                 "       torvane-assetgen [--assets DIR] --preview OUT.png\n"
                 "       torvane-assetgen [--assets DIR] --icon SIZE OUT.png\n"
                 "       torvane-assetgen --measure DATA_DIR\n"
                 "       torvane-assetgen --score SCORE.txt OUT.ogg\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    line_buffered_logs();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string assets = TORVANE_ASSET_DIR;
    if (args.size() >= 2 && args[0] == "--assets") {
        assets = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) return usage();
    const std::string& command = args[0];
    try {
        if (command == "--measure") return measure(args[1]);
        if (command == "--score" && args.size() == 3) {
            Score score = read_score(args[1]);
            publish(args[2], encode_ogg(render_score(score), score));
            return 0;
        }
        if (command == "--contact-sheet") {
            SpriteSheet sprites = read_sprite_sources(assets + "/sprites");
            write_png(args[1], make_contact_sheet(sprites.sheet, read_font_source(assets + "/font.txt")));
            return 0;
        }
        if (command == "--preview") {
            SpriteSheet sprites = read_sprite_sources(assets + "/sprites");
            write_png(args[1], make_preview(sprites.sheet));
            return 0;
        }
        if (command == "--icon" && args.size() == 3) {
            const int size = std::atoi(args[1].c_str());
            SpriteSheet sprites = read_sprite_sources(assets + "/sprites");
            write_rgba_png(args[2], make_icon(sprites.sheet, size), size, size);
            return 0;
        }
        const std::string& out = args[1];
        std::filesystem::create_directories(out);
        if (command == "pictures" || command == "all") make_pictures(assets, out);
        if (command == "sounds" || command == "all") make_sounds(assets, out);
        if (command == "music" || command == "all") make_music(assets, out);
        if (command != "pictures" && command != "sounds" && command != "music" && command != "all") return usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvane-assetgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
