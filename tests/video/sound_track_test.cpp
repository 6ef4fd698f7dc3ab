// The offline mix follows the host's audio rules: eight channels and a
// ninth sound dropped, music restarted by every start call and looped where
// its tags say, fades stepped per device chunk, sums held to 16 bits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio_rules.h"
#include "sound_track.h"

namespace {

using tas::Pcm;
using tas::SoundBank;
using tas::SoundTrack;

Pcm constant(int16_t value, size_t length) {
    Pcm p;
    p.samples.assign(length, value);
    return p;
}

// Sample i holds i: where a music is in its file can be read off the mix.
Pcm ramp(size_t length, long loop_start, long loop_end) {
    Pcm p;
    for (size_t i = 0; i < length; ++i) p.samples.push_back(static_cast<int16_t>(i));
    p.loop_start = loop_start;
    p.loop_end = loop_end;
    return p;
}

std::vector<int16_t> mix(SoundTrack& t, long count) {
    std::vector<int16_t> out(static_cast<size_t>(count));
    t.mix(out.data(), count);
    return out;
}

TEST(SoundTrack, EightChannelsPlayAtOnceAndANinthSoundIsDropped) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->sounds[kSoundJump] = constant(100, 1000);
    bank->sound_loaded[kSoundJump] = true;
    SoundTrack t(*bank);
    for (int i = 0; i < kMixingChannels + 1; ++i) t.sound(kSoundJump);
    for (int c = 0; c < kMixingChannels; ++c) EXPECT_EQ(t.channel_sound(c), kSoundJump);
    const std::vector<int16_t> out = mix(t, 1200);
    EXPECT_EQ(out[0], 800);     // eight of them, not nine
    EXPECT_EQ(out[999], 800);
    EXPECT_EQ(out[1000], 0);    // each played once
    // Every channel is free again: the next sound takes the first.
    t.sound(kSoundJump);
    EXPECT_EQ(t.channel_sound(0), kSoundJump);
    EXPECT_EQ(t.channel_sound(1), -1);
}

TEST(SoundTrack, SilentCallsChangeNothing) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->sounds[10] = constant(100, 100);  // a file for 10, but 10 is not loaded
    bank->music[0] = constant(50, 5000);
    bank->music_loaded[0] = true;
    SoundTrack t(*bank);
    t.music(kMusicFirstClimb, 0);
    for (int n : {10, 64, -1, kSoundDash}) t.sound(n);
    t.music(50, 0);  // slot 5 is never loaded: the music plays on
    t.music(-7, 0);
    EXPECT_EQ(t.channel_sound(0), -1);
    EXPECT_EQ(t.music_slot_playing(), 0);
    EXPECT_EQ(mix(t, 10)[9], 50);
}

TEST(SoundTrack, EveryStartPlaysTheMusicFromItsBeginningAndItLoopsAtItsTags) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->music[2] = ramp(3000, 1000, 2500);
    bank->music_loaded[2] = true;
    SoundTrack t(*bank);
    t.music(23, 0);  // track 23 is slot 2
    std::vector<int16_t> out = mix(t, 2600);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2499], 2499);
    EXPECT_EQ(out[2500], 1000);  // round to the loop's start, not the file's
    EXPECT_EQ(out[2599], 1099);
    t.music(20, 0);  // the same music again starts over
    out = mix(t, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
}

TEST(SoundTrack, FadesStepOncePerDeviceChunk) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->music[1] = constant(1280, 100000);
    bank->music_loaded[1] = true;
    SoundTrack t(*bank);
    // 500 ms: ten chunks up, a tenth louder each.
    ASSERT_EQ(fade_in_chunks(500), 10);
    t.music(kMusicAfterOrb, 500);
    std::vector<int16_t> out = mix(t, 12 * kAudioChunkSamples);
    EXPECT_EQ(out[0], 1280 * (128 / 10) / 128);
    EXPECT_EQ(out[kAudioChunkSamples - 1], out[0]);
    EXPECT_EQ(out[4 * kAudioChunkSamples], 1280 * (128 * 5 / 10) / 128);
    EXPECT_EQ(out[9 * kAudioChunkSamples], 1280);
    EXPECT_EQ(out[11 * kAudioChunkSamples], 1280);
    // 500 ms out: eleven chunks down, then the music stops.
    t.music(kMusicStop, 500);
    out = mix(t, 12 * kAudioChunkSamples);
    EXPECT_LT(out[0], 1280);
    EXPECT_GT(out[9 * kAudioChunkSamples], 0);
    EXPECT_EQ(out[11 * kAudioChunkSamples], 0);
    EXPECT_EQ(t.music_slot_playing(), -1);
    // Out at once.
    t.music(kMusicAfterOrb, 0);
    t.music(kMusicStop, 0);
    EXPECT_EQ(mix(t, 1)[0], 0);
}

TEST(SoundTrack, AStartDuringAFadeOutWaitsForItsEnd) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->music[0] = constant(1000, 100000);
    bank->music[1] = constant(-1000, 100000);
    bank->music_loaded[0] = bank->music_loaded[1] = true;
    SoundTrack t(*bank);
    t.music(0, 0);
    t.music(kMusicStop, 500);
    t.music(10, 0);
    const std::vector<int16_t> out = mix(t, 12 * kAudioChunkSamples);
    EXPECT_GT(out[5 * kAudioChunkSamples], 0);              // the old music, fading
    EXPECT_EQ(out[11 * kAudioChunkSamples], -1000);         // then the new one, full
    EXPECT_EQ(t.music_slot_playing(), 1);
}

TEST(SoundTrack, LoudSumsAreHeldToSixteenBits) {
    std::unique_ptr<SoundBank> bank(new SoundBank);
    bank->sounds[kSoundJump] = constant(30000, 10);
    bank->sounds[kSoundDash] = constant(-30000, 10);
    bank->sound_loaded[kSoundJump] = bank->sound_loaded[kSoundDash] = true;
    SoundTrack t(*bank);
    t.sound(kSoundJump);
    t.sound(kSoundJump);
    EXPECT_EQ(mix(t, 1)[0], 32767);
    SoundTrack u(*bank);
    u.sound(kSoundDash);
    u.sound(kSoundDash);
    EXPECT_EQ(mix(u, 1)[0], -32768);
}

}  // namespace
