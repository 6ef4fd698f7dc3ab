// Audio on SDL's dummy driver: the loading lines, which numbers fill which
// slots, and what the sound and music calls do with them.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <vorbis/vorbisenc.h>

#include "audio.h"

namespace {

// A mono 16-bit WAV of the device's rate.
void write_wav(const std::string& path, int samples) {
    // Each 16-bit mono sample takes two bytes, so the 2205 samples used for most sounds give 4410
    // data bytes, a tenth of a second at 22050 Hz.
    const uint32_t data_size = static_cast<uint32_t>(samples) * 2;
    // Appends v low byte first, as WAV wants: 0x00005622 (22050) becomes the bytes 22 56 00 00.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    };
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own eight bytes: "WAVE" (4), the fmt chunk header
    // and body (8 + 16) and the data chunk header (8), which is 36, plus the samples.
    u32(wav, 36 + data_size);
    wav += "WAVEfmt ";
    u32(wav, 16);
    u16(wav, 1);  // PCM
    u16(wav, 1);  // mono
    u32(wav, 22050);
    // Byte rate is rate times block size: 22050 × 2 = 44100, matching the two-byte block align and
    // 16 bits per sample written next.
    u32(wav, 22050 * 2);
    u16(wav, 2);
    u16(wav, 16);
    wav += "data";
    u32(wav, data_size);
    // A square wave that flips every 50 samples between 0x1000 and 0xF000, the latter being
    // negative as a signed 16-bit sample; one period is 100 samples.
    for (int i = 0; i < samples; ++i) u16(wav, (i / 50) % 2 ? 0x1000 : 0xF000);
    FILE* f = fopen(path.c_str(), "wb");
    // An ASSERT in a void helper only returns from the helper; the calling test goes on and fails
    // later on the missing file.
    ASSERT_NE(f, nullptr) << path;
    fwrite(wav.data(), 1, wav.size(), f);
    fclose(f);
}

// One second of a quiet tone as Ogg Vorbis, the music's format.
void write_ogg(const std::string& path) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    vorbis_info info;
    vorbis_info_init(&info);
    // Mono, 22050 Hz, VBR quality 0.1; a nonzero return means the encoder could not be set up for
    // these parameters.
    ASSERT_EQ(vorbis_encode_init_vbr(&info, 1, 22050, 0.1f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;

    // Writes each page the given function yields, header bytes before body bytes. It takes
    // ogg_stream_flush to force out a partial page or ogg_stream_pageout to emit only full ones.
    auto write_pages = [&](int (*next)(ogg_stream_state*, ogg_page*)) {
        while (next(&stream, &page)) {
            fwrite(page.header, 1, static_cast<size_t>(page.header_len), f);
            fwrite(page.body, 1, static_cast<size_t>(page.body_len), f);
        }
    };
    ogg_packet header, header_comment, header_code;
    // The three Vorbis header packets go in first and are flushed at once so the audio data starts
    // on a page of its own, as Ogg Vorbis streams require.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    write_pages(ogg_stream_flush);

    constexpr int kFrames = 22050;
    float** buffer = vorbis_analysis_buffer(&dsp, kFrames);
    // The same 100-frame square wave as the WAV, at amplitude 0.1, filling channel 0 for one
    // second.
    for (int i = 0; i < kFrames; ++i) buffer[0][i] = (i / 50) % 2 ? 0.1f : -0.1f;
    vorbis_analysis_wrote(&dsp, kFrames);
    // A zero-length write marks end of stream, so blockout also hands back the final blocks.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            write_pages(ogg_stream_pageout);
        }
    }
    // pageout holds back an unfilled last page; this flush writes it so the file ends cleanly.
    write_pages(ogg_stream_flush);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    fclose(f);
}

// Only text ending in '\n' becomes a line: "a\nb" gives {"a"} and "" gives none, so counts below
// equal newline counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A working directory with data/ holding every sound and track except
// snd5.wav and mus30.ogg, plus snd10.wav, which is no sound of the game.
class Audio : public ::testing::Test {
protected:
    ::Audio audio_;
    // Runs once for the suite. setenv with overwrite 0 keeps a driver already chosen in the
    // environment; the device opened here is shared by every test.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audio_open();
    }
    static void TearDownTestSuite() {
        audio_close();
        SDL_Quit();
    }

    void SetUp() override {
        char pattern[] = "/tmp/torvane-audio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        ASSERT_EQ(mkdir((dir_ + "/data").c_str(), 0700), 0);
        // Sound 5 is left out so its load fails; sound 0 gets a full second of samples (22050) so
        // it is still playing when later calls arrive, the others a tenth of a second.
        for (int n : kLoadedSounds)
            if (n != 5) add_file("snd" + std::to_string(n) + ".wav", n == 0 ? 22050 : 2205);
        add_file("snd10.wav", 2205);
        // Track 30 is left out, so music slot 3 (track / 10) fails to load.
        for (int track : {0, 10, 20, 40}) {
            const std::string name = "mus" + std::to_string(track) + ".ogg";
            write_ogg(dir_ + "/data/" + name);
            files_.push_back(name);
        }
        // The loaders run with the temporary directory as working directory, where data/ holds the
        // files just written.
        ASSERT_EQ(chdir(dir_.c_str()), 0);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        load_sounds(audio_);
        load_music(audio_);
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        // Each test starts with no track recorded as active.
        audio_.active_music = nullptr;
    }

    // Halting and freeing come before the files are unlinked; rmdir only succeeds once every name
    // in files_ is gone.
    void TearDown() override {
        audio_halt();
        audio_free(audio_);
        ASSERT_EQ(chdir(old_cwd_), 0);
        for (const std::string& name : files_) unlink((dir_ + "/data/" + name).c_str());
        rmdir((dir_ + "/data").c_str());
        rmdir(dir_.c_str());
    }

    // Records the name so TearDown removes it.
    void add_file(const std::string& name, int samples) {
        write_wav(dir_ + "/data/" + name, samples);
        files_.push_back(name);
    }

    std::string dir_, out_, err_;
    char old_cwd_[4096];
    std::vector<std::string> files_;
};

// Every listed sound and all five tracks print "done", even the two whose files are missing;
// stderr then holds exactly two lines, each starting with the item and the failed call.
// rfind(prefix, 0) == 0 is a starts-with test.
TEST_F(Audio, LoadingPrintsProgressAndDoneEvenForMissingFiles) {
    std::string expected;
    for (int n : kLoadedSounds) expected += "loading snd" + std::to_string(n) + ".wav...done\n";
    for (int track : {0, 10, 20, 30, 40}) expected += "loading mus" + std::to_string(track) + ".ogg...done\n";
    EXPECT_EQ(out_, expected);

    const std::vector<std::string> errors = lines_of(err_);
    ASSERT_EQ(errors.size(), 2u) << err_;
    EXPECT_EQ(errors[0].rfind("snd5: Mix_LoadWAV: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("mus30: Mix_LoadMUS: ", 0), 0u) << errors[1];
}

// Sound slot n is filled exactly when n is listed and is not 5; music slot k is empty only for 3
// (failed) and 5 (never loaded).
TEST_F(Audio, OnlyTheListedSoundNumbersFillTheirSlots) {
    for (int n = 0; n < kSoundSlotCount; ++n) {
        bool listed = false;
        for (int m : kLoadedSounds) listed = listed || m == n;
        EXPECT_EQ(audio_.sound_chunks[n] != nullptr, listed && n != 5) << "sound " << n;
    }
    for (int k = 0; k < kMusicSlotCount; ++k)
        EXPECT_EQ(audio_.music_slots[k] != nullptr, k != 3 && k != 5) << "music slot " << k;
}

TEST_F(Audio, SoundPlaysOnlyFromAFilledSlotInRange) {
    // The returned channel must be playing slot 0's chunk.
    const int channel = audio_sound(audio_, 0);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Mix_Playing(channel));
    EXPECT_EQ(Mix_GetChunk(channel), audio_.sound_chunks[0]);
    audio_halt();

    // 10 has a file but is not a sound of the game; 5 failed to load.
    for (int n : {10, 5, 63, 64, -1, 1000, INT_MIN, INT_MAX}) EXPECT_EQ(audio_sound(audio_, n), -1) << "sound " << n;
    // Mix_Playing(-1) counts all playing channels, so 0 shows none of the rejected numbers started
    // anything.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Audio, SoundIsDroppedWhenEveryChannelIsBusy) {
    // Passing -1 only queries the channel count. Sound 0 lasts a second, so all channels are still
    // busy when one more play is tried.
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; ++i) ASSERT_GE(audio_sound(audio_, 0), 0);
    EXPECT_EQ(audio_sound(audio_, 0), -1);
}

TEST_F(Audio, MusicTrackPicksSlotTrackOverTenAndEmptySlotsChangeNothing) {
    // 23 / 10 = 2 picks slot 2. The loop then shows -2 and -9, which would truncate to slot 0, and
    // 50 or 59, which reach the empty slot 5, leave slot 2 active.
    audio_music(audio_, 23, 0);
    EXPECT_EQ(audio_.active_music, audio_.music_slots[2]);
    EXPECT_TRUE(Mix_PlayingMusic());

    // Slot 5 is never loaded, slot 3 failed; tracks outside -1..59 are no tracks.
    for (int track : {50, 59, 30, 60, 99, INT_MAX, -2, -9, INT_MIN}) {
        audio_music(audio_, track, 0);
        EXPECT_EQ(audio_.active_music, audio_.music_slots[2]) << "track " << track;
    }

    // Track 15 goes to slot 1, and a 500 ms fade starts it fading in.
    audio_music(audio_, 15, 500);
    EXPECT_EQ(audio_.active_music, audio_.music_slots[1]);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
}

TEST_F(Audio, TrackMinusOneStopsTheMusicAndClearsActiveMusic) {
    audio_music(audio_, 0, 0);
    // With a fade the music is fading out, yet active_music is already cleared.
    audio_music(audio_, -1, 500);
    EXPECT_EQ(audio_.active_music, nullptr);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);

    audio_music(audio_, 40, 0);
    EXPECT_EQ(audio_.active_music, audio_.music_slots[4]);
    audio_music(audio_, -1, 0);
    EXPECT_EQ(audio_.active_music, nullptr);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(Audio, RestoringMusicRestartsOnlyADifferentTrack) {
    // Restoring the track already active leaves the fade-in running; a different track is started
    // without a fade; nullptr stops the music.
    audio_music(audio_, 0, 500);
    audio_restore_music(audio_, audio_.music_slots[0]);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN) << "the same track is left alone";

    audio_restore_music(audio_, audio_.music_slots[2]);
    EXPECT_EQ(audio_.active_music, audio_.music_slots[2]);
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Mix_FadingMusic(), MIX_NO_FADING);

    audio_restore_music(audio_, nullptr);
    EXPECT_EQ(audio_.active_music, nullptr);
    EXPECT_FALSE(Mix_PlayingMusic());
}

// Pause and resume reach both the sound channel and the music; halt stops both but keeps the track
// the game asked for.
TEST_F(Audio, PauseResumeAndHaltReachChannelsAndMusic) {
    audio_music(audio_, 10, 0);
    const int channel = audio_sound(audio_, 0);
    ASSERT_GE(channel, 0);

    audio_pause();
    EXPECT_TRUE(Mix_Paused(channel));
    EXPECT_TRUE(Mix_PausedMusic());
    audio_resume();
    EXPECT_FALSE(Mix_Paused(channel));
    EXPECT_FALSE(Mix_PausedMusic());

    audio_halt();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(audio_.active_music, audio_.music_slots[1]) << "a halt is not a request of the game";
}

// After free every chunk slot, every music slot and active_music are null.
TEST_F(Audio, FreeEmptiesEverySlot) {
    audio_music(audio_, 0, 0);
    audio_halt();
    audio_free(audio_);
    for (Mix_Chunk* chunk : audio_.sound_chunks) EXPECT_EQ(chunk, nullptr);
    for (Mix_Music* music : audio_.music_slots) EXPECT_EQ(music, nullptr);
    EXPECT_EQ(audio_.active_music, nullptr);
}

TEST_F(Audio, WithoutADeviceNoSoundLoadsAndNothingPlays) {
    // Closes the device, then loads again: each listed sound still prints one stdout line and one
    // stderr line, yet no slot fills. The device is reopened at the end so TearDown and later
    // tests have one.
    audio_free(audio_);
    audio_close();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    load_sounds(audio_);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_of(out).size(), static_cast<size_t>(kLoadedSoundCount));
    EXPECT_EQ(lines_of(err).size(), static_cast<size_t>(kLoadedSoundCount));
    for (Mix_Chunk* chunk : audio_.sound_chunks) EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(audio_sound(audio_, 0), -1);
    // Music may still decode without a device; it just never plays.
    audio_music(audio_, 0, 0);
    EXPECT_FALSE(Mix_PlayingMusic());
    audio_open();
}

// A device that does not open is named as the call that failed; the program
// goes on without sound. Run in a fresh process, away from the suite's device.
TEST(AudioOpenDeathTest, ADeviceThatDoesNotOpenIsReportedUnderItsOwnName) {
    // The "threadsafe" style re-runs the test binary for the child, so this statement runs in a
    // fresh process without the suite's open device. A driver name SDL does not know makes the
    // open fail; exit(0) shows the program carries on, and the regex must match a stderr line
    // starting with the failed call.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            audio_open();
            exit(0);
        },
        testing::ExitedWithCode(0), "(^|\n)Mix_OpenAudio: ");
}

}  // namespace
