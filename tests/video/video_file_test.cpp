// tarnhold-tas render --video from outside: the files read back with
// FFmpeg's own tools. Thirty frames a second, one picture and one sound
// stream, the picture of a frame as render --png draws it, the first jump's
// sound where its frame is, and bad arguments refused with no file left.
#include <gtest/gtest.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "facts/sounds.h"
#include "playback.h"
#include "replay.h"
#include "session.h"
#include "sound_track.h"

namespace {

// Holds one shell command's result: status is the exit code, or -1 when popen failed or the
// command did not end normally, and out has stdout and stderr together.
struct Outcome {
    int status;
    std::string out;
};

// Runs the command through popen with " 2>&1" added, so error text lands in out too. It reads in
// 4096-byte chunks until end of file and only then calls pclose, which waits for the command to
// end.
Outcome shell(const std::string& command) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    Outcome r{-1, {}};
    if (p == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int w = pclose(p);
    // A command killed by a signal has no exit code, so it is reported as -1 rather than as a code
    // it never returned.
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

// Single quotes make the shell pass a path holding spaces as one argument.
std::string in_quotes(const std::string& s) { return "'" + s + "'"; }

// A file of this test process's own: ctest runs every test of a suite as a
// process of its own, side by side.
std::string temp_file(const std::string& name) {
    // For example, pid 4242 and name "ref" give a path under TempDir() ending in
    // "video_test_4242_ref".
    return testing::TempDir() + "/video_test_" + std::to_string(getpid()) + "_" + name;
}

// Every program call goes through "render" with the data root first, and the caller's options and
// replay follow.
Outcome tas(const std::string& args) {
    return shell(in_quotes(TAS_PROGRAM) + " render --data-root " + in_quotes(TAS_DATA_ROOT) + " " + args);
}

// stat succeeds for directories as well as files, so this is also true for the directory made in
// BadArgumentsExitTwoAndLeaveNoFile.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The replay every test renders, already quoted for the shell.
std::string climb() { return in_quotes(std::string(TAS_REPLAY_DIR) + "/full_game.txt"); }

// A file that cannot be opened reads as empty, which psnr scores as 0 and so fails its threshold.
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

// ffprobe's "key=value" lines.
std::multimap<std::string, std::string> probe(const std::string& file) {
    // noprint_wrappers drops the [STREAM] and [FORMAT] headers, leaving bare key=value lines, one
    // set per stream in stream order. The multimap keeps the duplicate keys, such as codec_type,
    // that come from two streams.
    const Outcome r = shell("ffprobe -v error -show_entries stream=codec_type,codec_name,avg_frame_rate,width,height:"
                            "format=duration -of default=noprint_wrappers=1 " + in_quotes(file));
    std::multimap<std::string, std::string> out;
    size_t at = 0;
    // Lines without '=' are skipped, including any error text merged in from stderr. A last line
    // with no newline ends at the string's end.
    while (at < r.out.size()) {
        size_t end = r.out.find('\n', at);
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out.emplace(line.substr(0, eq), line.substr(eq + 1));
        at = end + 1;
    }
    return out;
}

// The top-left w x h pixels of a picture, as 8-bit RGB.
std::vector<uint8_t> rgb_of(const std::string& input, const std::string& select, int w, int h) {
    // The same raw file is overwritten (-y) on each call. select is either empty or a filter
    // ending in a comma, placed before the crop. The result is w * h * 3 bytes, one byte per
    // channel.
    const std::string raw = temp_file("frame.rgb");
    const Outcome r = shell("ffmpeg -v error -y -i " + in_quotes(input) + " -vf '" + select + "crop=" + std::to_string(w) +
                            ":" + std::to_string(h) + ":0:0' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + in_quotes(raw));
    // EXPECT, not ASSERT: gtest's fatal assertions only work in functions that return void.
    EXPECT_EQ(r.status, 0) << r.out;
    return read_file(raw);
}

// Mismatched or empty inputs score 0, the worst, so a failed read fails every threshold. Identical
// pictures return 99 in place of infinity. If every byte is off by 1, mse is 1 and the score is 10
// * log10(65025), about 48.1 dB.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99 : 10 * log10(255.0 * 255.0 / mse);
}

// The frames in which the climb asks for a sound, by sound number.
std::map<int, std::vector<long>> g_sound_frames;
// The frame that sound requests are credited to. count_frame advances it and record_sounds reads
// it.
long g_frame;

// Installed as the session's painter during the replay. For HOSTCALL_SOUND it reads the first
// variadic argument as the sound number and appends the current frame. Every other call code is
// ignored.
int record_sounds(int code, va_list args) {
    if (code == HOSTCALL_SOUND) g_sound_frames[va_arg(args, int)].push_back(g_frame);
    return 0;
}

// After the callback for frame n, later requests are credited to frame n + 1. Before the first
// callback they go to frame 0.
void count_frame(long frame, void*) { g_frame = frame + 1; }

class VideoFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Only ffprobe is checked. The tests also call ffmpeg, which must be present too.
        if (shell("ffprobe -version").status != 0) GTEST_SKIP() << "ffprobe is not installed: the videos cannot be read back";
    }
    // 300 frames of the climb with the buttons shown, encoded once by the
    // first test of this process that needs them.
    void encode_climb() {
        // The statics outlive the fixture objects, which gtest makes anew for each test, so the
        // encode runs once per process. A failed encode is remembered, and later tests fail with
        // the same output without encoding again.
        if (mp4_.empty()) {
            mp4_ = temp_file("climb300.mp4");
            const Outcome r = tas("--video " + in_quotes(mp4_) + " --range 0-299 --inputs " + climb());
            encoded_ = r.status == 0;
            encode_output_ = r.out;
        }
        ASSERT_TRUE(encoded_) << encode_output_;
    }
    // Static because gtest builds a separate fixture object for every test.
    static bool encoded_;
    static std::string mp4_, encode_output_;
};
bool VideoFile::encoded_ = false;
std::string VideoFile::mp4_, VideoFile::encode_output_;

TEST_F(VideoFile, ThreeHundredFramesAreTenSecondsAtThirtyFramesWithOnePictureAndOneSound) {
    ASSERT_NO_FATAL_FAILURE(encode_climb());
    const auto p = probe(mp4_);
    // ffprobe prints codec_type once per stream, so a count of 2 means exactly two streams.
    EXPECT_EQ(p.count("codec_type"), 2u);
    // In a multimap equal keys sit next to each other in insertion order. find gives the first
    // stream's codec name, and std::next gives the second's.
    const auto video = p.find("codec_name");
    ASSERT_NE(video, p.end());
    EXPECT_EQ(video->second, "h264");
    EXPECT_EQ(std::next(video)->second, "aac");
    EXPECT_EQ(p.find("avg_frame_rate")->second, "30/1");
    EXPECT_EQ(p.find("width")->second, "512");
    EXPECT_EQ(p.find("height")->second, "576");  // the game and the strip of buttons under it
    // The allowed error is one frame's length, 1/30 s.
    EXPECT_NEAR(atof(p.find("duration")->second.c_str()), 10.0, 1.0 / 30);
    EXPECT_NE(encode_output_.find("frame 300 of 300"), std::string::npos) << "progress: " << encode_output_;
}

TEST_F(VideoFile, AFrameIsThePictureRenderPngDraws) {
    ASSERT_NO_FATAL_FAILURE(encode_climb());
    // A frame from the middle of the 0-299 range that was encoded.
    const long n = 150;
    const std::string base = temp_file("ref");
    // --png writes its picture to base-150.png, the name read back on the next line.
    ASSERT_EQ(tas("--png " + std::to_string(n) + " --out " + in_quotes(base) + " " + climb()).status, 0);
    const std::vector<uint8_t> want = rgb_of(base + "-" + std::to_string(n) + ".png", "", 512, 512);
    // select=eq(n\,150) keeps only the frame with index 150. The backslash escapes the comma
    // inside the filter graph. The 512 x 512 crop leaves out the button strip below the game.
    const std::vector<uint8_t> got = rgb_of(mp4_, "select=eq(n\\," + std::to_string(n) + "),", 512, 512);
    ASSERT_EQ(want.size(), 512u * 512u * 3u);
    // A threshold of 40 dB allows for lossy h264 coding while still requiring the same picture.
    EXPECT_GE(psnr(want, got), 40.0);
    // Another frame is another picture: the comparison tells frames apart.
    EXPECT_LT(psnr(rgb_of(mp4_, "select=eq(n\\,40),", 512, 512), want), 30.0);
}

// Where a sound's own waveform lines up best with what is heard, within
// span samples either side of where it is expected; in samples from there.
long heard_offset(const std::vector<double>& heard, const std::vector<int16_t>& sound, long expected, long span) {
    // At most kAudioRate / 5 samples of the sound are compared, a fifth of a second, so a long
    // sound's tail does not run into later ones.
    const size_t length = std::min<size_t>(sound.size(), kAudioRate / 5);
    long best = 0;
    double best_score = -1;
    // Every start within expected ± span is tried. Starts before 0 and windows that run past the
    // end are skipped, and if none fit the result is 0.
    for (long at = expected - span; at <= expected + span; ++at) {
        if (at < 0 || static_cast<size_t>(at) + length > heard.size()) continue;
        // Starting energy at 1 avoids dividing by zero over silence.
        double dot = 0, energy = 1;
        for (size_t i = 0; i < length; ++i) {
            dot += heard[at + i] * sound[i];
            energy += heard[at + i] * heard[at + i];
        }
        // Dividing by the heard energy stops loud, unrelated passages from winning. The sound's
        // own energy is the same for every candidate, so it is left out. With a strict >, ties
        // keep the earliest offset.
        const double score = dot / sqrt(energy);
        if (score > best_score) best_score = score, best = at - expected;
    }
    return best;
}

TEST_F(VideoFile, TheFirstJumpAndEveryOtherSoundAreHeardWithinAFrameOfTheirFrames) {
    ASSERT_NO_FATAL_FAILURE(encode_climb());
    tas::PlaybackFile file;
    std::string error;
    ASSERT_TRUE(tas::load_playback((std::string(TAS_REPLAY_DIR) + "/full_game.txt").c_str(), file, error)) << error;
    g_sound_frames.clear();
    g_frame = 0;
    // The painter sees every host call of the replay and is removed afterwards, so later tests run
    // without it.
    tas::Session::set_painter(&record_sounds);
    tas::ReplayOptions options;
    // The same 300 frames as the encode's --range 0-299.
    options.frames = 300;
    tas::run_replay(file, options, &count_frame, nullptr);
    tas::Session::set_painter(nullptr);
    ASSERT_FALSE(g_sound_frames[kSoundJump].empty()) << "no jump in the first 300 frames";

    const std::string raw = temp_file("sound.raw");
    // The audio is decoded to mono, 22050 samples a second, as 16-bit little-endian samples.
    ASSERT_EQ(shell("ffmpeg -v error -y -i " + in_quotes(mp4_) + " -ac 1 -ar 22050 -f s16le " + in_quotes(raw)).status, 0);
    const std::vector<uint8_t> bytes = read_file(raw);
    std::vector<double> heard(bytes.size() / 2);
    // Low byte first, then high. The int16_t cast restores the sign, so bytes 0x00, 0x80 give
    // -32768.
    for (size_t i = 0; i < heard.size(); ++i) heard[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);

    // Within 33 ms: a sound one frame (33.3 ms) late fails. The first jump,
    // looked for a tenth of a second either side; then
    // every sound of the 300 frames, looked for within a frame and a half
    // (the same sound may come again soon after).
    tas::Pcm jump;
    // The first jump's waveform is read from snd1.wav.
    ASSERT_TRUE(tas::decode_sound_file(std::string(TAS_DATA_ROOT) + "/data/snd1.wav", jump, error)) << error;
    const long first_jump = g_sound_frames[kSoundJump][0];
    const double jump_ms =
        static_cast<double>(heard_offset(heard, jump.samples, first_jump * tas::kSamplesPerFrame, kAudioRate / 10)) *
        1000.0 / kAudioRate;
    EXPECT_LE(fabs(jump_ms), 33.0) << "jump in frame " << first_jump << " heard " << jump_ms << " ms off";
    double worst_ms = 0;
    int checked = 0;
    // A sound whose file does not decode is skipped and not counted in sounds_checked.
    for (const auto& [n, frames] : g_sound_frames) {
        tas::Pcm sound;
        char name[64];
        snprintf(name, sizeof name, "/data/snd%d.wav", n);
        if (!tas::decode_sound_file(std::string(TAS_DATA_ROOT) + name, sound, error)) continue;
        for (long frame : frames) {
            const double ms = static_cast<double>(heard_offset(heard, sound.samples, frame * tas::kSamplesPerFrame,
                                                               tas::kSamplesPerFrame * 3 / 2)) *
                              1000.0 / kAudioRate;
            EXPECT_LE(fabs(ms), 33.0) << "sound " << n << " of frame " << frame << " heard " << ms << " ms off";
            worst_ms = std::max(worst_ms, fabs(ms));
            ++checked;
        }
    }
    // These values go into the test report as properties. They are not checked.
    RecordProperty("first_jump_frame", static_cast<int>(first_jump));
    RecordProperty("first_jump_ms_off", std::to_string(jump_ms));
    RecordProperty("sounds_checked", checked);
    RecordProperty("worst_ms_off", std::to_string(worst_ms));
}

TEST_F(VideoFile, AWebmOfARangeStartsAtItsFirstFrameWithThePanelBeside) {
    const std::string webm = temp_file("range.webm");
    // Frames 100 to 159 are 60 frames, 2 s at 30 frames a second. The expected 768 x 512 means the
    // panel adds width and there is no button strip.
    const Outcome r = tas("--video " + in_quotes(webm) + " --range 100-159 --panel " + climb());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto p = probe(webm);
    const auto video = p.find("codec_name");
    ASSERT_NE(video, p.end());
    EXPECT_EQ(video->second, "vp9");
    EXPECT_EQ(std::next(video)->second, "opus");
    EXPECT_EQ(p.find("width")->second, "768");
    EXPECT_EQ(p.find("height")->second, "512");
    EXPECT_NEAR(atof(p.find("duration")->second.c_str()), 2.0, 1.0 / 30);
    const std::string base = temp_file("first");
    ASSERT_EQ(tas("--png 100 --out " + in_quotes(base) + " " + climb()).status, 0);
    // The webm's first frame must match render --png's frame 100, the first of the range.
    EXPECT_GE(psnr(rgb_of(base + "-100.png", "", 512, 512), rgb_of(webm, "", 512, 512)), 38.0);
}

TEST_F(VideoFile, BadArgumentsExitTwoAndLeaveNoFile) {
    // A directory with an mp4 name, so writing must fail on it. mkdir's result is not checked.
    const std::string dir = temp_file("is_a_directory.mp4");
    mkdir(dir.c_str(), 0755);
    struct Case {
        std::string out, extra, says;
    } cases[] = {
        {temp_file("bad.avi"), "", "OUT.mp4 or OUT.webm"},
        {temp_file("bad.mp4"), "--range 9-3", "--range"},
        {temp_file("bad.webm"), "--range 7-", "--range"},
        {temp_file("no/such/folder/bad.mp4"), "", "cannot write"},
        {temp_file("bad.mp4"), "--quality 60", "--quality"},
        {temp_file("bad.mp4"), "--scale 9", "--scale"},
    };
    // Each case must exit with 2, name the bad option in its message, and leave nothing at its
    // output path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out + " " + c.extra);
        // When extra is empty, the double space left behind is ignored by the shell.
        const Outcome r = tas("--video " + in_quotes(c.out) + " " + c.extra + " " + climb());
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_FALSE(exists(c.out));
    }
    // Checked apart from the table because exists() is true for the directory itself.
    const Outcome r = tas("--video " + in_quotes(dir) + " " + climb());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
    struct stat st;
    EXPECT_TRUE(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));  // the directory is left alone
}

TEST_F(VideoFile, AnEncodeStoppedHalfwayLeavesNoFile) {
    const std::string out = temp_file("stopped.mp4");
    // The trailing & backgrounds the render and echo $! prints its pid. The render's output goes
    // to /dev/null, so the pipe closes when the shell exits, and reading does not wait for the
    // render to finish.
    const Outcome started = shell(in_quotes(TAS_PROGRAM) + " render --data-root " + in_quotes(TAS_DATA_ROOT) +
                                  " --video " + in_quotes(out) + " " + climb() + " >/dev/null 2>&1 & echo $!");
    const pid_t pid = static_cast<pid_t>(atol(started.out.c_str()));
    ASSERT_GT(pid, 0) << started.out;
    // Polls every 50 ms, up to 600 times (30 s), for the output file to appear.
    for (int i = 0; i < 600 && !exists(out); ++i) usleep(50000);
    ASSERT_TRUE(exists(out)) << "the encode never started";
    kill(pid, SIGTERM);
    // kill with signal 0 only checks whether the process still exists, so the loop waits up to 30
    // s for it to end.
    for (int i = 0; i < 600 && kill(pid, 0) == 0; ++i) usleep(50000);
    // A process stopped by SIGTERM must delete its partial output.
    EXPECT_FALSE(exists(out));
}

}  // namespace
