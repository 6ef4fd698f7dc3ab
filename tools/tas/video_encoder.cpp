/*
 * Writes an MP4 (H.264 with AAC) or WebM (VP9 with Opus) file from RGBA frames and mono 16-bit
 * sound through FFmpeg. open builds the container, both encoders, the picture and sound converters
 * and a sample FIFO, all owned by Parts; add_frame converts and encodes one picture, add_sound
 * resamples to 48 kHz and feeds the sound encoder whole frames through the FIFO, and close pads or
 * trims the sound to the video's length, flushes both encoders and writes the trailer. From the
 * moment the file is created until close succeeds, it is deleted when Parts is destroyed or when
 * an interrupting signal arrives. open must succeed before the other calls.
 */
#include "video_encoder.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "audio_rules.h"

namespace tas {

namespace {

// Picture timestamps count frames in a 1/30 time base.
constexpr int kVideoFps = 30;
constexpr int kSoundRate = 48000;  // what both Opus and AAC take well

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The file being written, removed when the program is interrupted or
// stopped: an encode cut short leaves nothing behind. One at a time.
char g_unfinished[4096];

// Deletes the half-written file, restores the default action and raises the signal again, so the
// process ends as that signal would have ended it.
void remove_unfinished(int sig) {
    if (g_unfinished[0] != '\0') unlink(g_unfinished);
    signal(sig, SIG_DFL);
    raise(sig);
}

void watch_unfinished(const std::string& path) {
    // A path too long for the buffer is not watched, so such a file survives an interrupt.
    if (path.size() >= sizeof g_unfinished) return;
    memcpy(g_unfinished, path.c_str(), path.size() + 1);
    // SIGPIPE is included so that writing into a closed pipe also removes the file.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, &remove_unfinished);
}

void unwatch_unfinished() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    g_unfinished[0] = '\0';
}

bool ends_with(const std::string& s, const char* tail) {
    const std::string t(tail);
    // The name must be longer than the suffix, so ".mp4" alone is refused.
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

// On false, kind is left as it was.
bool video_kind_of(const std::string& path, VideoKind* kind) {
    if (ends_with(path, ".mp4")) {
        *kind = VideoKind::kMp4;
        return true;
    }
    if (ends_with(path, ".webm")) {
        *kind = VideoKind::kWebm;
        return true;
    }
    return false;
}

struct VideoEncoder::Parts {
    std::string path;
    // True from the moment avio_open created the file until close finished it; while true, the
    // destructor deletes the file.
    bool file_made = false;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* sound_stream = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* chunk = nullptr;
    AVPacket* packet = nullptr;
    int64_t frames = 0;
    int64_t sound_in = 0;   // device samples given
    int64_t sound_out = 0;  // encoder samples sent
    std::vector<uint8_t> converted;

    // The output handle is closed before its context is freed, and an unfinished file is unlinked
    // and its signal watch dropped.
    ~Parts() {
        av_packet_free(&packet);
        av_frame_free(&chunk);
        av_frame_free(&picture);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&swr);
        sws_freeContext(sws);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        if (file_made) {
            unlink(path.c_str());
            unwatch_unfinished();
        }
    }

    // Every packet the encoder has ready, into the file.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
        for (;;) {
            const int rc = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input and EOF that it has been flushed; both end
            // the drain successfully.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = "encoding failed: " + av_text(rc);
                return false;
            }
            // Timestamps go from the codec's time base to the stream's, which the muxer may have
            // changed while writing the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int wrc = av_interleaved_write_frame(format, packet);
            if (wrc < 0) {
                error = "cannot write '" + path + "': " + av_text(wrc);
                return false;
            }
        }
    }

    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        // A null frame starts the encoder's flush; EOF, given when the encoder is already flushed,
        // is not treated as an error.
        const int rc = avcodec_send_frame(codec, frame);
        if (rc < 0 && rc != AVERROR_EOF) {
            error = "encoding failed: " + av_text(rc);
            return false;
        }
        return drain(codec, stream, error);
    }

    // Sends whole encoder frames from the FIFO; with last, what is left too.
    bool send_sound(bool last, std::string& error) {
        // An encoder that reports no fixed frame size gets chunks of 960 samples, 20 ms at 48 kHz.
        const int size = sound->frame_size > 0 ? sound->frame_size : 960;
        // Normally only whole frames leave the FIFO; with last, the remainder goes out too.
        while (av_audio_fifo_size(fifo) >= size || (last && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(size, av_audio_fifo_size(fifo));
            // Dropping the previous buffer lets a fresh one be allocated for this chunk's format
            // and layout.
            av_frame_unref(chunk);
            chunk->nb_samples = size;
            chunk->format = sound->sample_fmt;
            chunk->sample_rate = sound->sample_rate;
            av_channel_layout_copy(&chunk->ch_layout, &sound->ch_layout);
            if (av_frame_get_buffer(chunk, 0) < 0) {
                error = "out of memory";
                return false;
            }
            // The last frame is padded with silence when the encoder takes
            // whole frames only.
            av_samples_set_silence(chunk->extended_data, 0, size, sound->ch_layout.nb_channels, sound->sample_fmt);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->extended_data), n);
            // An encoder that takes a short final frame gets just the real samples; otherwise the
            // chunk keeps its full size, with silence after them.
            if (n < size && (sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) chunk->nb_samples = n;
            // pts counts samples sent, matching the 1/48000 time base.
            chunk->pts = sound_out;
            sound_out += n;
            if (!send(sound, sound_stream, chunk, error)) return false;
        }
        return true;
    }
};

// Parts is created empty here; open fills it and its destructor frees whatever open managed to
// make.
VideoEncoder::VideoEncoder() : parts_(new Parts) {}
VideoEncoder::~VideoEncoder() { delete parts_; }

namespace {

// Returns null when allocation fails, with error unset, and also when the encoder refuses to open,
// with error set.
AVCodecContext* open_video(const AVCodec* codec, const VideoSettings& s, bool global_header, std::string& error) {
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    c->width = s.width;
    c->height = s.height;
    c->time_base = AVRational{1, kVideoFps};
    c->framerate = AVRational{kVideoFps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // Keyframes are at most 60 frames, two seconds, apart.
    c->gop_size = 2 * kVideoFps;
    // The picture is converted with the standard-definition matrix in the
    // studio range, and says so.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    // Containers that want codec headers once, in the file header, get them through this flag.
    if (global_header) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (s.kind == VideoKind::kMp4) {
        av_dict_set(&options, "preset", "veryfast", 0);
        // x264 takes the CRF from the settings, or its default when quality is negative.
        av_dict_set_int(&options, "crf", s.quality >= 0 ? s.quality : kDefaultQualityH264, 0);
    } else {
        c->bit_rate = 0;  // constant quality
        // The realtime deadline and cpu-used 6 make VP9 encode fast; row-mt and tile columns let
        // its two threads work in parallel.
        c->thread_count = 2;
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "6", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "tile-columns", "1", 0);
        av_dict_set_int(&options, "crf", s.quality >= 0 ? s.quality : kDefaultQualityVp9, 0);
    }
    const int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = std::string("cannot start the ") + codec->name + " encoder: " + av_text(rc);
        avcodec_free_context(&c);
    }
    return c;
}

AVCodecContext* open_sound(const AVCodec* codec, bool global_header, std::string& error) {
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    // The encoder's first listed sample format, or planar float when it lists none.
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    c->sample_rate = kSoundRate;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&c->ch_layout, &mono);
    c->bit_rate = 96000;
    // A time base of 1/48000 makes sound timestamps plain sample counts.
    c->time_base = AVRational{1, kSoundRate};
    if (global_header) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) {
        error = std::string("cannot start the ") + codec->name + " encoder: " + av_text(rc);
        avcodec_free_context(&c);
    }
    return c;
}

// The SoX resampler keeps the mix's top octave clean where FFmpeg has it
// (Debian's does); FFmpeg's own is the fallback.
bool start_resampler(SwrContext* swr) {
    // swr_init fails when the soxr resampler is not built in; the option is then set back to
    // FFmpeg's own and init is tried again.
    if (av_opt_set(swr, "resampler", "soxr", 0) >= 0 && swr_init(swr) >= 0) return true;
    av_opt_set(swr, "resampler", "swr", 0);
    return swr_init(swr) >= 0;
}

}  // namespace

// Each failure returns with Parts half built; its destructor frees the parts and, once the file
// exists, removes it.
bool VideoEncoder::open(const std::string& path, const VideoSettings& s, std::string& error) {
    Parts& p = *parts_;
    av_log_set_level(AV_LOG_ERROR);
    p.path = path;
    const bool mp4 = s.kind == VideoKind::kMp4;
    const AVCodec* video_codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
    const AVCodec* sound_codec = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
    if (!video_codec || !sound_codec) {
        error = std::string("this FFmpeg has no ") + (mp4 ? "libx264 or aac" : "libvpx-vp9 or libopus") + " encoder";
        return false;
    }
    // The container follows the kind chosen in the settings, not the file name.
    if (avformat_alloc_output_context2(&p.format, nullptr, mp4 ? "mp4" : "webm", path.c_str()) < 0 || !p.format) {
        error = "cannot set up the file";
        return false;
    }
    // Encoders must know about a global header before they are opened, so the container's flag is
    // read first.
    const bool global_header = (p.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    p.video = open_video(video_codec, s, global_header, error);
    if (!p.video) return false;
    p.sound = open_sound(sound_codec, global_header, error);
    if (!p.sound) return false;
    p.video_stream = avformat_new_stream(p.format, nullptr);
    p.sound_stream = avformat_new_stream(p.format, nullptr);
    if (!p.video_stream || !p.sound_stream || avcodec_parameters_from_context(p.video_stream->codecpar, p.video) < 0 ||
        avcodec_parameters_from_context(p.sound_stream->codecpar, p.sound) < 0) {
        error = "cannot set up the streams";
        return false;
    }
    // These time bases are what the encoders use; the muxer may still adjust them when the header
    // is written, and drain rescales each packet.
    p.video_stream->time_base = p.video->time_base;
    p.video_stream->avg_frame_rate = p.video->framerate;
    p.sound_stream->time_base = p.sound->time_base;

    // Input and output have the same width and height, so only the pixel format changes.
    p.sws = sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, s.width, s.height, AV_PIX_FMT_YUV420P, SWS_POINT,
                           nullptr, nullptr, nullptr);
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Resamples the device's mono 16-bit sound at kAudioRate into the encoder's format at 48 kHz.
    if (!p.sws || swr_alloc_set_opts2(&p.swr, &p.sound->ch_layout, p.sound->sample_fmt, p.sound->sample_rate, &mono,
                                      AV_SAMPLE_FMT_S16, kAudioRate, 0, nullptr) < 0) {
        error = "cannot set up the conversions";
        return false;
    }
    if (!start_resampler(p.swr)) {
        error = "cannot set up the conversions";
        return false;
    }
    // The same matrix and range the streams are tagged with.
    const int* matrix = sws_getCoefficients(SWS_CS_ITU601);
    // The RGBA source is full range (1) and the output studio range (0); brightness 0, with
    // contrast and saturation at 1 << 16, which is 1.0 in this call's 16.16 fixed point.
    sws_setColorspaceDetails(p.sws, matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    // The FIFO starts with room for one second of one channel and grows when writes need more.
    p.fifo = av_audio_fifo_alloc(p.sound->sample_fmt, 1, kSoundRate);
    p.picture = av_frame_alloc();
    p.chunk = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.fifo || !p.picture || !p.chunk || !p.packet) {
        error = "out of memory";
        return false;
    }
    p.picture->format = AV_PIX_FMT_YUV420P;
    p.picture->width = s.width;
    p.picture->height = s.height;
    // The picture buffer is allocated once and reused for every frame.
    if (av_frame_get_buffer(p.picture, 0) < 0) {
        error = "out of memory";
        return false;
    }
    const int rc = avio_open(&p.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write '" + path + "': " + av_text(rc);
        return false;
    }
    // Marked as soon as the file exists, so every later failure deletes it.
    p.file_made = true;
    watch_unfinished(path);
    const int hrc = avformat_write_header(p.format, nullptr);
    if (hrc < 0) {
        error = "cannot write '" + path + "': " + av_text(hrc);
        return false;
    }
    return true;
}

bool VideoEncoder::add_frame(const uint8_t* rgba, int pitch, std::string& error) {
    Parts& p = *parts_;
    // The encoder may still hold the previous picture; making the frame writable copies it first
    // if so, so this conversion cannot overwrite it.
    if (av_frame_make_writable(p.picture) < 0) {
        error = "out of memory";
        return false;
    }
    const uint8_t* src[1] = {rgba};
    const int src_pitch[1] = {pitch};
    // Converts every row from the caller's RGBA, pitch bytes apart.
    sws_scale(p.sws, src, src_pitch, 0, p.video->height, p.picture->data, p.picture->linesize);
    p.picture->pts = p.frames++;
    return p.send(p.video, p.video_stream, p.picture, error);
}

bool VideoEncoder::add_sound(const int16_t* samples, long count, std::string& error) {
    Parts& p = *parts_;
    // An upper bound on the output: 735 device samples at 22050 Hz make about 1600 at 48 kHz,
    // fewer while the resampler's filter fills; the buffer gets 64 extra bytes.
    const int room = swr_get_out_samples(p.swr, static_cast<int>(count));
    std::vector<uint8_t*> planes(1);
    p.converted.resize(static_cast<size_t>(room) * av_get_bytes_per_sample(p.sound->sample_fmt) + 64);
    planes[0] = p.converted.data();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
    const int got = swr_convert(p.swr, planes.data(), room, &in, static_cast<int>(count));
    if (got < 0) {
        error = "cannot convert the sound";
        return false;
    }
    p.sound_in += count;
    // Samples wait in the FIFO until they make up a whole encoder frame.
    av_audio_fifo_write(p.fifo, reinterpret_cast<void**>(planes.data()), got);
    return p.send_sound(false, error);
}

bool VideoEncoder::close(std::string& error) {
    Parts& p = *parts_;
    // What the resampler still holds, then exactly as many samples as the
    // frames last: a video of n frames has n / 30 seconds of sound.
    const int room = swr_get_out_samples(p.swr, 0);
    if (room > 0) {
        p.converted.resize(static_cast<size_t>(room) * av_get_bytes_per_sample(p.sound->sample_fmt) + 64);
        uint8_t* plane = p.converted.data();
        const int got = swr_convert(p.swr, &plane, room, nullptr, 0);
        if (got > 0) av_audio_fifo_write(p.fifo, reinterpret_cast<void**>(&plane), got);
    }
    // 300 frames want 300 * 48000 / 30 = 480000 samples; have counts samples already sent plus
    // those still queued.
    const int64_t want = p.frames * kSoundRate / kVideoFps;
    const int64_t have = p.sound_out + av_audio_fifo_size(p.fifo);
    if (have > want) {
        // Only samples still in the FIFO can be trimmed, so the cut is capped at its size.
        av_audio_fifo_drain(p.fifo, static_cast<int>(std::min<int64_t>(have - want, av_audio_fifo_size(p.fifo))));
    } else if (have < want) {
        // Any shortfall is filled with zero-valued samples.
        std::vector<uint8_t> silence(static_cast<size_t>(want - have) * av_get_bytes_per_sample(p.sound->sample_fmt), 0);
        uint8_t* plane = silence.data();
        av_audio_fifo_write(p.fifo, reinterpret_cast<void**>(&plane), static_cast<int>(want - have));
    }
    // Order: the last sound frames, then the sound encoder's flush, then the video encoder's, all
    // before the trailer.
    if (!p.send_sound(true, error) || !p.send(p.sound, p.sound_stream, nullptr, error) ||
        !p.send(p.video, p.video_stream, nullptr, error))
        return false;
    const int rc = av_write_trailer(p.format);
    if (rc < 0) {
        error = "cannot finish '" + p.path + "': " + av_text(rc);
        return false;
    }
    // Closing the output can still fail on its last write, so the file is kept only after this
    // succeeds.
    const int crc = avio_closep(&p.format->pb);
    if (crc < 0) {
        error = "cannot finish '" + p.path + "': " + av_text(crc);
        return false;
    }
    p.file_made = false;  // done: the file stays
    unwatch_unfinished();
    return true;
}

}  // namespace tas
