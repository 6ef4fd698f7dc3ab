/*
 * Turns the game's sound and music calls into one mono sample stream, and decodes the host's data
 * files into that stream's format. sound() and music() choose what each effect channel and the
 * music play, start_music resets the music state, and mix() walks every output sample, stepping
 * the music fade once per device chunk and summing music and channels through mix_sample. A music
 * start asked for during a fade-out is held in waiting_slot_ until mix sees the fade stop.
 * decode_sound_file uses FFmpeg to demux, decode and resample to mono 16-bit samples at
 * kAudioRate, then scales the loop tags to that rate; load_sound_bank fills a SoundBank with it.
 */
#include "sound_track.h"

#include <stdio.h>
#include <stdlib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "facts/outside_names.h"

namespace tas {

// sound_channel picks the channel from the loaded flags and the channels now playing; a negative
// answer drops the call.
void SoundTrack::sound(int n) {
    bool busy[kMixingChannels];
    for (int c = 0; c < kMixingChannels; ++c) busy[c] = channels_[c].pcm != nullptr;
    const int channel = sound_channel(n, bank_.sound_loaded, busy);
    if (channel < 0) return;
    // The chosen channel restarts at sample 0, replacing whatever it played; an empty decoded
    // sound leaves it idle.
    channels_[channel] = Channel{&bank_.sounds[n], n, 0};
    if (bank_.sounds[n].samples.empty()) channels_[channel].pcm = nullptr;
}

void SoundTrack::music(int track, int fade_ms) {
    const MusicDecision d = music_decision(track, fade_ms, bank_.music_loaded);
    switch (d.action) {
        case MusicDecision::kFadeOut:
            // A fade-out cancels any start still waiting; with no music playing there is nothing
            // else to do.
            waiting_slot_ = -1;
            if (!music_.pcm) break;
            // Zero fade chunks means no fade steps, so the music stops at once; otherwise the fade
            // starts from whatever fade is in progress.
            if (fade_out_chunks(d.fade_ms) == 0) {
                music_.pcm = nullptr;
            } else {
                music_.fade = fade_out_from(music_.fade, fade_out_chunks(d.fade_ms));
            }
            break;
        case MusicDecision::kStart:
            // Only one waiting start is kept, so a later start during the same fade-out replaces
            // an earlier one.
            if (music_.pcm && music_.fade.kind == MusicFade::kOut) {
                waiting_slot_ = d.slot;
                waiting_fade_ms_ = d.fade_ms;
            } else {
                start_music(d.slot, d.fade_ms);
            }
            break;
        case MusicDecision::kNothing:
            break;
    }
}

void SoundTrack::start_music(int slot, int fade_ms) {
    // Position, chunk counter and fade are reset before anything else, so an empty slot leaves the
    // music stopped.
    music_ = Music{};
    if (bank_.music[slot].samples.empty()) return;
    music_.pcm = &bank_.music[slot];
    music_.slot = slot;
    music_.fade = fade_for_start(fade_ms);
    // A fading-in music is silent until its first fade step.
    music_.volume = music_.fade.kind == MusicFade::kIn ? 0 : kFullVolume;
}

void SoundTrack::mix(int16_t* out, long count) {
    for (long i = 0; i < count; ++i) {
        int mixed = 0;
        // The fade advances once per kAudioChunkSamples output samples, on the sample where
        // chunk_pos has wrapped to 0.
        if (music_.pcm && music_.chunk_pos == 0) {
            const FadeStep step = next_fade_step(music_.fade);
            if (step.stopped) {
                music_.pcm = nullptr;
                // When the fade-out ends, a waiting start begins on this same sample and takes its
                // first fade step here, because this check is not reached again until chunk_pos
                // wraps back to 0.
                if (waiting_slot_ >= 0) {
                    start_music(waiting_slot_, waiting_fade_ms_);
                    waiting_slot_ = -1;
                    if (music_.pcm) music_.volume = next_fade_step(music_.fade).volume;
                }
            } else {
                music_.volume = step.volume;
            }
        }
        if (music_.pcm) {
            const std::vector<int16_t>& s = music_.pcm->samples;
            mixed = mix_sample(0, s[music_.pos], music_.volume);
            // The loop ends at loop_end when it is set and inside the samples, otherwise after the
            // last sample; with 1000 samples, loop_start 200 and loop_end 800, samples 0 to 799
            // play, then 200 to 799 repeat.
            const size_t end = music_.pcm->loop_end > 0 && static_cast<size_t>(music_.pcm->loop_end) < s.size()
                                   ? static_cast<size_t>(music_.pcm->loop_end)
                                   : s.size();
            // A loop_start at or past the end restarts from sample 0.
            if (++music_.pos >= end) music_.pos = static_cast<size_t>(music_.pcm->loop_start) < end
                                                      ? static_cast<size_t>(music_.pcm->loop_start)
                                                      : 0;
            // chunk_pos only advances while music plays, so fade steps follow the samples the
            // music actually played.
            music_.chunk_pos = (music_.chunk_pos + 1) % kAudioChunkSamples;
        }
        for (Channel& c : channels_) {
            if (!c.pcm) continue;
            // Effects play at full volume and free their channel after their last sample.
            mixed = mix_sample(mixed, c.pcm->samples[c.pos], kFullVolume);
            if (++c.pos >= c.pcm->samples.size()) c.pcm = nullptr;
        }
        out[i] = static_cast<int16_t>(mixed);
    }
}

namespace {

std::string av_error_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The stream's metadata is searched first, then the file's; an absent tag gives -1, and a value
// that is not a number gives 0 through strtol.
long tag_value(const AVDictionary* a, const AVDictionary* b, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(a, key, nullptr, 0);
    if (!e) e = av_dict_get(b, key, nullptr, 0);
    return e ? strtol(e->value, nullptr, 10) : -1;
}

// The decoder's parts, freed together.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Each early return in decode_sound_file relies on this destructor to release whatever had
    // been made so far.
    ~Decoding() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Converts one decoded frame (or, with null, what the resampler holds).
bool convert(Decoding& d, const AVFrame* frame, std::vector<int16_t>& out) {
    // With a null frame, in is 0 and the resampler is asked to give out what it still buffers.
    const int in = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(d.swr, in);
    if (room < 0) return false;
    const size_t at = out.size();
    // The vector grows by the resampler's upper bound, the mono 16-bit samples are written
    // straight into it, and it then shrinks to the count actually produced.
    out.resize(at + static_cast<size_t>(room));
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int got = swr_convert(d.swr, &dst, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
    if (got < 0) return false;
    out.resize(at + static_cast<size_t>(got));
    return true;
}

}  // namespace

bool decode_sound_file(const std::string& path, Pcm& out, std::string& error) {
    // Reset first, so nothing from an earlier file remains in out.
    out = Pcm{};
    Decoding d;
    int rc = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "cannot open '" + path + "': " + av_error_text(rc);
        return false;
    }
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0) {
        error = "cannot read '" + path + "': " + av_error_text(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // The best audio stream and its decoder; packets of other streams are skipped below.
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        error = "'" + path + "' holds no sound";
        return false;
    }
    const AVStream* st = d.format->streams[stream];
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, st->codecpar) < 0 || avcodec_open2(d.codec, decoder, nullptr) < 0) {
        error = "cannot decode '" + path + "'";
        return false;
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Converts whatever layout, sample format and rate the decoder gives to mono signed 16-bit at
    // kAudioRate.
    if (swr_alloc_set_opts2(&d.swr, &mono, AV_SAMPLE_FMT_S16, kAudioRate, &d.codec->ch_layout, d.codec->sample_fmt,
                            d.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(d.swr) < 0) {
        error = "cannot convert the sound of '" + path + "'";
        return false;
    }
    bool ok = true;
    // A packet the decoder refuses is dropped; each frame it yields is converted as soon as it
    // comes.
    while (ok && av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == stream && avcodec_send_packet(d.codec, d.packet) >= 0) {
            while (ok && avcodec_receive_frame(d.codec, d.frame) >= 0) ok = convert(d, d.frame, out.samples);
        }
        av_packet_unref(d.packet);
    }
    // A null packet makes the decoder give out its remaining frames, and convert with null then
    // flushes the resampler.
    avcodec_send_packet(d.codec, nullptr);
    while (ok && avcodec_receive_frame(d.codec, d.frame) >= 0) ok = convert(d, d.frame, out.samples);
    if (ok) ok = convert(d, nullptr, out.samples);
    if (!ok) {
        error = "cannot decode '" + path + "'";
        return false;
    }
    // The loop, in the file's samples, moved to the device's rate.
    const long start = tag_value(st->metadata, d.format->metadata, "LOOPSTART");
    const long length = tag_value(st->metadata, d.format->metadata, "LOOPLENGTH");
    // A rate of 0 falls back to kAudioRate, so the scaling is an identity and nothing divides by
    // zero.
    const long rate = d.codec->sample_rate > 0 ? d.codec->sample_rate : kAudioRate;
    // Tags count samples at the file's rate: LOOPSTART 44100 in a 44100 Hz file at kAudioRate
    // 22050 becomes 22050.
    if (start >= 0) out.loop_start = start * kAudioRate / rate;
    // loop_end is set only when LOOPLENGTH is positive too.
    if (start >= 0 && length > 0) out.loop_end = (start + length) * kAudioRate / rate;
    // An end past the decoded samples or not after the start becomes 0, meaning play to the end;
    // then a start past the samples falls back to 0.
    if (out.loop_end > static_cast<long>(out.samples.size()) || out.loop_end <= out.loop_start) out.loop_end = 0;
    if (out.loop_start >= static_cast<long>(out.samples.size())) out.loop_start = 0;
    return true;
}

void load_sound_bank(const std::string& root, SoundBank& bank, std::string& warnings) {
    // Only FFmpeg's errors are printed while the files are decoded.
    av_log_set_level(AV_LOG_ERROR);
    char name[32];
    std::string error;
    // Every listed file is tried; a failure only marks its slot not loaded and adds the message,
    // and error is reused between calls.
    for (int n : kLoadedSounds) {
        snprintf(name, sizeof name, kSoundFileFormat, n);
        bank.sound_loaded[n] = decode_sound_file(root + "/" + kDataDirectory + "/" + name, bank.sounds[n], error);
        if (!bank.sound_loaded[n]) warnings += error + "\n";
    }
    for (int track : kMusicTracks) {
        snprintf(name, sizeof name, kMusicFileFormat, track);
        // Music is stored by slot, not by track number.
        const int slot = music_slot(track);
        bank.music_loaded[slot] = decode_sound_file(root + "/" + kDataDirectory + "/" + name, bank.music[slot], error);
        if (!bank.music_loaded[slot]) warnings += error + "\n";
    }
}

}  // namespace tas
