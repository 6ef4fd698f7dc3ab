// A video file of a run: H.264 with AAC in MP4, or VP9 with Opus in WebM,
// at exactly 30 frames a second, written through Debian's FFmpeg libraries.
#ifndef TAS_VIDEO_ENCODER_H
#define TAS_VIDEO_ENCODER_H

#include <stdint.h>

#include <string>

namespace tas {

enum class VideoKind { kMp4, kWebm };

// The kind a file name asks for by its extension; false for any other.
bool video_kind_of(const std::string& path, VideoKind* kind);

struct VideoSettings {
    VideoKind kind = VideoKind::kMp4;
    int width = 0;   // even
    int height = 0;  // even
    // Constant quality: lower is sharper and larger. -1 takes the kind's
    // default (H.264 18 of 0..51, VP9 20 of 0..63).
    int quality = -1;
};

constexpr int kDefaultQualityH264 = 18;
constexpr int kDefaultQualityVp9 = 20;
constexpr int kMostQualityH264 = 51;
constexpr int kMostQualityVp9 = 63;

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();  // a file not closed is removed
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Creates the file and sets up both streams. False with a message, and
    // no file left behind, on failure.
    bool open(const std::string& path, const VideoSettings& settings, std::string& error);
    // One frame of pixels, bytes R, G, B, A, width x height.
    bool add_frame(const uint8_t* rgba, int pitch, std::string& error);
    // Mono sound at the device's rate (22050 Hz), in step with the frames.
    bool add_sound(const int16_t* samples, long count, std::string& error);
    // Flushes both encoders and finishes the file. On failure the file is
    // removed.
    bool close(std::string& error);

private:
    struct Parts;
    Parts* parts_;
};

}  // namespace tas

#endif
