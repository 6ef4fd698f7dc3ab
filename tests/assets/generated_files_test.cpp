// The files the generator writes, read the way the host reads them: the
// sheets through SDL's BMP loader, the sounds and music through SDL_mixer on
// the dummy audio driver at the host's device settings. Also: generating
// twice gives the same bytes, and the build's data directory is up to date.
#include <SDL.h>
#include <unistd.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "music.h"
#include "sheet.h"
#include "sounds.h"
#include "text_source.h"

namespace fs = std::filesystem;
using assetgen::kMusicNumbers;
using assetgen::kSoundNumbers;

namespace {

// Per process, so two runs of the suite never share a directory.
const std::string kScratch = std::string(TORVANE_TEST_SCRATCH) + "/" + std::to_string(::getpid());

void generate(const std::string& out) {
    fs::remove_all(out);
    const std::string command = std::string("\"") + TORVANE_ASSETGEN + "\" all \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::map<std::string, std::string> read_directory(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = assetgen::read_file(entry.path().string());
    return files;
}

uint32_t le(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// The samples of a 16-bit mono WAV file the generator wrote.
std::vector<int> wav_samples(const std::string& file) {
    const std::string bytes = assetgen::read_file(file);
    std::vector<int> s;
    if (bytes.size() < 44) return s;
    const size_t count = std::min<size_t>(le(bytes, 40, 4), bytes.size() - 44) / 2;
    for (size_t i = 0; i < count; ++i) s.push_back(static_cast<int16_t>(le(bytes, 44 + 2 * i, 2)));
    return s;
}

// How loud each 10 ms of a sound is, as a share of its loudest 10 ms.
std::vector<double> loudness_course(const std::vector<int>& s) {
    const size_t window = 22050 / 100;
    std::vector<double> course;
    double loudest = 0.0;
    for (size_t at = 0; at < s.size(); at += window) {
        double energy = 0.0;
        const size_t end = std::min(s.size(), at + window);
        for (size_t i = at; i < end; ++i) energy += static_cast<double>(s[i]) * s[i];
        course.push_back(std::sqrt(energy / static_cast<double>(end - at)));
        loudest = std::max(loudest, course.back());
    }
    for (double& v : course) v /= loudest > 0.0 ? loudest : 1.0;
    return course;
}

std::vector<std::string> expected_names() {
    std::vector<std::string> names = {"font.bmp", "gfx.bmp"};
    for (int n : kSoundNumbers) names.push_back("snd" + std::to_string(n) + ".wav");
    for (int n : kMusicNumbers) names.push_back("mus" + std::to_string(n) + ".ogg");
    std::sort(names.begin(), names.end());
    return names;
}

class GeneratedFiles : public ::testing::Test {
protected:
    static std::string dir;

    static void SetUpTestSuite() {
        dir = kScratch + "/first";
        generate(dir);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // The device the host opens: 22050 Hz, signed 16-bit, mono.
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
        fs::remove_all(kScratch);
    }
    static std::string path(const std::string& name) { return dir + "/" + name; }
};
std::string GeneratedFiles::dir;

}  // namespace

TEST_F(GeneratedFiles, AreExactlyTheFilesTheHostLoads) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : read_directory(dir)) names.push_back(name);
    EXPECT_EQ(names, expected_names());
}

TEST_F(GeneratedFiles, SheetsAre128By64IndexedWithIndicesZeroToFifteen) {
    for (const char* name : {"gfx.bmp", "font.bmp"}) {
        const std::string bytes = assetgen::read_file(path(name));
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
        EXPECT_EQ(le(bytes, 28, 2), 8u) << name << ": bits per pixel";
        EXPECT_EQ(le(bytes, 30, 4), 0u) << name << ": compression";

        SDL_Surface* sheet = SDL_LoadBMP(path(name).c_str());
        ASSERT_NE(sheet, nullptr) << SDL_GetError();
        EXPECT_EQ(sheet->w, 128);
        EXPECT_EQ(sheet->h, 64);
        ASSERT_EQ(sheet->format->BytesPerPixel, 1) << name;
        int largest = 0;
        for (int y = 0; y < sheet->h; ++y)
            for (int x = 0; x < sheet->w; ++x)
                largest = std::max<int>(largest, static_cast<const uint8_t*>(sheet->pixels)[y * sheet->pitch + x]);
        EXPECT_LE(largest, 15) << name;
        SDL_FreeSurface(sheet);
    }
}

TEST_F(GeneratedFiles, SheetsHoldTheSourcesPixelsInPlace) {
    const assetgen::Sheet sprites = assetgen::read_sprite_sources(std::string(TORVANE_ASSET_DIR) + "/sprites").sheet;
    const assetgen::Sheet font = assetgen::read_font_source(std::string(TORVANE_ASSET_DIR) + "/font.txt");
    for (const auto& [name, source] : {std::pair<const char*, const assetgen::Sheet*>{"gfx.bmp", &sprites},
                                       std::pair<const char*, const assetgen::Sheet*>{"font.bmp", &font}}) {
        SDL_Surface* sheet = SDL_LoadBMP(path(name).c_str());
        ASSERT_NE(sheet, nullptr) << SDL_GetError();
        ASSERT_EQ(sheet->format->BytesPerPixel, 1) << name;
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                wrong += static_cast<const uint8_t*>(sheet->pixels)[y * sheet->pitch + x] != source->pixels[y][x];
        EXPECT_EQ(wrong, 0) << name << ": pixels moved or changed on the way to the file";
        SDL_FreeSurface(sheet);
    }
}

TEST_F(GeneratedFiles, SoundsArePcmMono16Bit22050AndQuietAtBothEnds) {
    const int near_silence = 32767 / 100;  // 1% of full scale
    for (int n : kSoundNumbers) {
        const std::string name = "snd" + std::to_string(n) + ".wav";
        const std::string bytes = assetgen::read_file(path(name));
        ASSERT_GE(bytes.size(), 46u) << name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8) << name;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le(bytes, 16, 4), 16u);
        EXPECT_EQ(le(bytes, 20, 2), 1u) << name << ": PCM";
        EXPECT_EQ(le(bytes, 22, 2), 1u) << name << ": channels";
        EXPECT_EQ(le(bytes, 24, 4), 22050u) << name << ": rate";
        EXPECT_EQ(le(bytes, 28, 4), 44100u) << name << ": bytes per second";
        EXPECT_EQ(le(bytes, 32, 2), 2u) << name << ": block align";
        EXPECT_EQ(le(bytes, 34, 2), 16u) << name << ": bits";
        EXPECT_EQ(bytes.substr(36, 4), "data");
        const size_t count = le(bytes, 40, 4) / 2;
        ASSERT_EQ(44 + 2 * count, bytes.size()) << name;

        std::vector<int> s(count);
        for (size_t i = 0; i < count; ++i) s[i] = static_cast<int16_t>(le(bytes, 44 + 2 * i, 2));
        const int peak = std::abs(*std::max_element(s.begin(), s.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
        EXPECT_LT(peak, 32767 * 9 / 10) << name;
        EXPECT_GT(peak, 32767 / 20) << name << " is nearly silent";
        // Silence at both ends, reached by a ramp rather than a step: the
        // first and last quarter millisecond stay low.
        EXPECT_LE(std::abs(s.front()), near_silence) << name << " starts with a click";
        EXPECT_LE(std::abs(s.back()), near_silence) << name << " ends with a click";
        const size_t ramp = 6;
        for (size_t i = 0; i < ramp && i < count; ++i) {
            EXPECT_LE(std::abs(s[i]), 10 * near_silence) << name << " starts with a step";
            EXPECT_LE(std::abs(s[count - 1 - i]), 10 * near_silence) << name << " ends with a step";
        }
        EXPECT_GE(count, 22050u / 50) << name;
        EXPECT_LE(count, 22050u * 5 / 2) << name;

        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path(name).c_str(), "rb"), 1);
        ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        // Already in the device's format, so SDL_mixer keeps it sample for sample.
        EXPECT_EQ(chunk->alen, 2 * count) << name;
        Mix_FreeChunk(chunk);
    }
}

TEST_F(GeneratedFiles, EffectsCarryNoOffsetAndNoTwoShareTheirCourse) {
    std::map<int, std::vector<double>> courses;
    for (int n : kSoundNumbers) {
        const std::vector<int> s = wav_samples(path("snd" + std::to_string(n) + ".wav"));
        ASSERT_FALSE(s.empty()) << "snd" << n;
        double sum = 0.0;
        for (int v : s) sum += v;
        // An offset pushes the speaker off centre for the whole effect: a
        // thump at its start and end, and less headroom for the rest.
        EXPECT_LE(std::fabs(sum / static_cast<double>(s.size()) / 32767.0), 0.005) << "snd" << n;
        courses[n] = loudness_course(s);
    }
    // Two effects whose loudness rises and falls the same way, 10 ms by
    // 10 ms, are one sound at two pitches to a listener: within 0.15 of the
    // peak everywhere is that close (the nearest two different effects here
    // stay about 0.2 apart; one sound moved in pitch stays within 0.05).
    for (auto a = courses.begin(); a != courses.end(); ++a)
        for (auto b = std::next(a); b != courses.end(); ++b) {
            double widest = 0.0;
            for (size_t i = 0; i < std::max(a->second.size(), b->second.size()); ++i) {
                const double x = i < a->second.size() ? a->second[i] : 0.0;
                const double y = i < b->second.size() ? b->second[i] : 0.0;
                widest = std::max(widest, std::fabs(x - y));
            }
            EXPECT_GT(widest, 0.15) << "snd" << a->first << " and snd" << b->first << " rise and fall alike";
        }
}

// What a player must read, against the four skies it is seen on: black with
// dark blue clouds before the orb, purple with pink clouds after it (colours
// 0, 1, 2 and 14; the back wall is dark blue as well, and 0 is transparent in
// the sheet, so 1, 2 and 14 are what a cell can hold). A pixel in one of
// those colours vanishes on one of the skies, so a cell may
// spend at most one drawn pixel in eight on them: enough for a pair of eyes
// or a one-pixel seam, never enough to carry its shape.
TEST_F(GeneratedFiles, ReadableObjectsKeepOffTheSkyColours) {
    struct Readable {
        const char* what;
        std::vector<int> cells;
    };
    const Readable readable[] = {
        {"climber", {1, 2, 3, 4, 5, 6, 7}},
        {"key", {8, 9, 10}},
        {"moving platform", {11, 12}},
        {"spikes", {17, 27, 43, 59}},
        {"spring", {18, 19}},
        {"chest", {20}},
        {"balloon", {22}},
        {"falling block", {23, 24, 25}},
        {"fruit", {26, 28}},
        {"wings", {45, 46, 47}},
        {"big chest", {96, 97, 112, 113}},
        {"orb", {102}},
        {"summit flag", {118, 119, 120}},
    };
    SDL_Surface* sheet = SDL_LoadBMP(path("gfx.bmp").c_str());
    ASSERT_NE(sheet, nullptr) << SDL_GetError();
    ASSERT_EQ(sheet->format->BytesPerPixel, 1);
    for (const Readable& r : readable)
        for (int cell : r.cells) {
            int drawn = 0, on_sky = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int v = static_cast<const uint8_t*>(sheet->pixels)[(cell / 16 * 8 + y) * sheet->pitch + cell % 16 * 8 + x];
                    drawn += v != 0;
                    on_sky += v == 1 || v == 2 || v == 14;
                }
            ASSERT_GT(drawn, 0) << r.what << " cell " << cell;
            EXPECT_LE(on_sky * 8, drawn) << r.what << " cell " << cell << ": " << on_sky << " of " << drawn
                                         << " pixels in sky colours";
        }
    SDL_FreeSurface(sheet);
}

TEST_F(GeneratedFiles, MusicLoadsInSdlMixerAndLoopsOverItsWholeLength) {
    for (int n : kMusicNumbers) {
        const std::string name = "mus" + std::to_string(n) + ".ogg";
        Mix_Music* music = Mix_LoadMUS(path(name).c_str());
        ASSERT_NE(music, nullptr) << name << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
        const double seconds = Mix_MusicDuration(music);
        EXPECT_GE(seconds, 30.0) << name;
        EXPECT_LE(seconds, 90.0) << name;
        EXPECT_NEAR(Mix_GetMusicLoopStartTime(music), 0.0, 1e-6) << name;
        EXPECT_NEAR(Mix_GetMusicLoopLengthTime(music), seconds, 1e-3) << name;
        Mix_FreeMusic(music);

        // Decoded in full: the mono 22050 Hz stream the device plays, as many
        // samples as the loop tag says.
        OggVorbis_File file;
        ASSERT_EQ(ov_fopen(path(name).c_str(), &file), 0) << name;
        const vorbis_info* info = ov_info(&file, -1);
        EXPECT_EQ(info->channels, 1) << name;
        EXPECT_EQ(info->rate, 22050) << name;
        std::string loop_length;
        const vorbis_comment* comment = ov_comment(&file, -1);
        for (int i = 0; i < comment->comments; ++i) {
            const std::string tag(comment->user_comments[i], static_cast<size_t>(comment->comment_lengths[i]));
            if (tag.rfind("LOOPLENGTH=", 0) == 0) loop_length = tag.substr(11);
        }
        long decoded = 0;
        char buffer[8192];
        int section = 0;
        for (;;) {
            long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
            ASSERT_GE(got, 0) << name << ": decoding failed";
            if (got == 0) break;
            decoded += got / 2;
        }
        EXPECT_EQ(std::to_string(decoded), loop_length) << name;
        ov_clear(&file);
    }
}

TEST_F(GeneratedFiles, GeneratingTwiceGivesTheSameBytes) {
    const std::string second = kScratch + "/second";
    generate(second);
    const auto a = read_directory(dir), b = read_directory(second);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    }
}

TEST_F(GeneratedFiles, BuildDataDirectoryIsUpToDate) {
    const auto fresh = read_directory(dir);
    ASSERT_TRUE(fs::is_directory(TORVANE_BUILT_DATA_DIR)) << "build the torvane_data target first";
    const auto built = read_directory(TORVANE_BUILT_DATA_DIR);
    for (const auto& [name, bytes] : fresh) {
        ASSERT_TRUE(built.count(name)) << name << " is missing from " << TORVANE_BUILT_DATA_DIR;
        EXPECT_TRUE(bytes == built.at(name)) << name << " in the build is stale: rebuild torvane_data";
    }
}
