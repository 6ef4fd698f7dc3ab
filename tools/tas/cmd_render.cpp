/*
 * Renders a playback file's frames as the host draws them, either as PNG stills and an animated
 * GIF or as a video with sound, and also builds a one-picture atlas of all 32 rooms. Each command
 * parses its options, loads the file and the data sheets, then hands `run_replay` a per-frame
 * callback with a job struct passed through a `void*`; the callback reads the drawn console and
 * writes it out. The job's `failed` flag makes the first write error stop all later output, and
 * the error text is reported once the replay returns. Video mode also routes the console's sound
 * and music calls to a `SoundTrack` for the length of the replay.
 */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <set>

#include "cli.h"
#include "commands.h"
#include "console.h"
#include "picture.h"
#include "replay.h"
#include "sound_track.h"
#include "torvane.h"
#include "video_encoder.h"
#include "video_frame.h"

namespace tas {

namespace {

const char kRenderHelp[] =
    "usage: tarnhold-tas render [options] FILE\n"
    "\n"
    "Plays the playback file as the host does and draws every frame with the\n"
    "host's own console code (screen shake on), then writes the frames asked\n"
    "for. Frames count from 0, the frame that presses jump on the title.\n"
    "\n"
    "options:\n"
    "  --png LIST       frames to write as PNG: numbers and ranges, e.g. 80,120-125\n"
    "  --gif A-B        an animated GIF of frames A to B, 30 frames a second\n"
    "  --video OUT      a video of the run with its music and sound, 30 frames a\n"
    "                   second: OUT.mp4 (H.264 and AAC) or OUT.webm (VP9 and Opus)\n"
    "  --range A-B      the frames the video shows (default: the whole file;\n"
    "                   frames past its end hold its last word, as the host does)\n"
    "  --inputs         the video shows each frame's six buttons under the game\n"
    "  --panel          the video shows the studio's panel beside the game\n"
    "  --quality N      the video's constant quality, lower is sharper and larger:\n"
    "                   H.264 0-51 (default 18), VP9 0-63 (default 20)\n"
    "  --scale N        console pixels as N x N picture pixels (default 4); 1 or 4\n"
    "                   for PNG and GIF, 1 to 8 for a video\n"
    "  --out BASE       names: BASE-<frame>.png and BASE.gif (default 'frame')\n"
    "  --data-root DIR  the directory holding data/ (the sheets, sounds and music)\n"
    "                   (default: the working directory, else this program's)\n"
    "  --anchored       use the build whose balloons hang still\n"
    "  --help           this text\n"
    "\n"
    "A video's progress goes to standard error. A video that cannot be finished,\n"
    "or whose encode is interrupted or stopped, is removed, never left half\n"
    "written.\n"
    "\n"
    "exit status: 0 written, 2 bad arguments, file or data\n";

const char kAtlasHelp[] =
    "usage: tarnhold-tas atlas [options]\n"
    "\n"
    "Draws every room of the map as it looks when entered, with its objects\n"
    "where they start (the climber shown standing at its spawn point, the\n"
    "room banner left out), and puts the 32 rooms in one PNG laid out as the\n"
    "map: 8 across, 4 down.\n"
    "\n"
    "options:\n"
    "  --out FILE       the PNG to write (default atlas.png)\n"
    "  --scale 1|4      console pixels as 1 x 1 or 4 x 4 picture pixels (default 1)\n"
    "  --data-root DIR  the directory holding data/gfx.bmp and data/font.bmp\n"
    "  --anchored       use the build whose balloons hang still\n"
    "  --help           this text\n";

// "80,120-125" into a sorted set of frames.
bool parse_frame_list(const char* text, std::set<long>& out) {
    // Items are split at commas; because the loop runs while `pos <= s.size()`, the text after the
    // last comma is always parsed as one more item. Frames add to `out` without clearing it, so a
    // repeated `--png` merges its frames with the earlier ones, and the set drops duplicates.
    std::string s(text);
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t comma = s.find(',', pos);
        if (comma == std::string::npos) comma = s.size();
        const std::string item = s.substr(pos, comma - pos);
        const size_t dash = item.find('-');
        long a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!parse_long(item.c_str(), 0, 100000000L, &a)) return false;
            b = a;
        } else if (!parse_long(item.substr(0, dash).c_str(), 0, 100000000L, &a) ||
                   !parse_long(item.substr(dash + 1).c_str(), 0, 100000000L, &b) || b < a || b - a > 100000) {
            return false;
        }
        for (long f = a; f <= b; ++f) out.insert(f);
        pos = comma + 1;
    }
    // Only a list that yields at least one frame counts as parsed.
    return !out.empty();
}

bool parse_range(const char* text, long* a, long* b) {
    std::set<long> frames;
    // A comma is refused first, so exactly one item reaches `parse_frame_list`: "80-200" gives 80
    // and 200, and a bare "80" gives 80 to 80.
    if (strchr(text, ',') != nullptr || !parse_frame_list(text, frames)) return false;
    *a = *frames.begin();
    *b = *frames.rbegin();
    return true;
}

// Drops a trailing ".png" and then a trailing ".gif", so "run.gif" and "run.png" both become
// "run". A name of four characters or fewer is kept whole, so ".png" alone stays as it is.
std::string strip_extension(std::string base) {
    for (const char* ext : {".png", ".gif"})
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ext) == 0) base.erase(base.size() - 4);
    return base;
}

// State shared between `cmd_render` and `render_frame`. `pixels` holds one 128 x 128 frame of
// colour indices and is reused for every frame, and `failed` stays set once a write has failed.
struct RenderJob {
    Painting* painting;
    const std::set<long>* png_frames;
    long gif_first, gif_last;
    GifWriter* gif;
    std::string base;
    int scale;
    std::string error;
    bool failed = false;
    uint8_t pixels[128 * 128];
};

void render_frame(long frame, void* p) {
    RenderJob& job = *static_cast<RenderJob*>(p);
    if (job.failed) return;
    const bool want_png = job.png_frames->count(frame) != 0;
    const bool want_gif = job.gif != nullptr && frame >= job.gif_first && frame <= job.gif_last;
    // Frames that are neither listed for PNG nor inside the GIF range return before the console is
    // read.
    if (!want_png && !want_gif) return;
    job.painting->indices(job.pixels);
    if (want_png) {
        const std::string path = job.base + "-" + std::to_string(frame) + ".png";
        if (!write_png(path.c_str(), job.pixels, 128, 128, job.scale, job.error)) job.failed = true;
    }
    // A frame can be both a PNG and a GIF frame; it is added to the GIF only if the PNG write
    // succeeded.
    if (want_gif && !job.failed && !job.gif->add(job.pixels, job.error)) job.failed = true;
}

// Accepts only 1 or 4, the two picture scales; the atlas uses it.
bool parse_scale(const char* text, int* scale) {
    long n = 0;
    if (!parse_long(text, 1, 4, &n) || (n != 1 && n != 4)) return false;
    *scale = static_cast<int>(n);
    return true;
}

constexpr int kMostVideoScale = 8;

struct VideoRequest {
    std::string path;
    // `first` and `last` are inclusive frame numbers, and `render_video` replaces the -1 with the
    // run's last frame.
    long first = 0, last = -1;  // -1: to the end of the file
    bool inputs = false, panel = false;
    // Stays -1 unless `--quality` is given, and `cmd_render` uses that to refuse `--quality`
    // without `--video`.
    int quality = -1;
};

// Monotonic seconds, so elapsed times in the progress lines are not moved by changes to the wall
// clock.
double seconds_now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// State shared between `render_video` and `video_frame`. `sound` receives one frame's mixed
// samples. `lines` is rebuilt for the panel each frame. `state` is a snapshot on the heap that the
// panel reads.
struct VideoJob {
    Painting* painting;
    const PlaybackFile* file;
    const VideoRequest* request;
    SoundTrack* track;
    VideoEncoder* encoder;
    FramePicture* picture;
    long total;  // frames of the run that is drawn
    double started;
    double next_report;
    std::string error;
    bool failed = false;
    int16_t sound[kSamplesPerFrame];
    std::vector<studio::PanelLine> lines;
    std::unique_ptr<Snapshot> state{new Snapshot};
};

// Adapters that let the console's sound and music callbacks reach the `SoundTrack` stored in
// `ConsoleServices::owner`.
int sound_call(void* owner, int n) {
    static_cast<SoundTrack*>(owner)->sound(n);
    return 0;
}

void music_call(void* owner, int track, int fade_ms) { static_cast<SoundTrack*>(owner)->music(track, fade_ms); }

// Every frame from 0 is mixed, so what plays at the range's first frame
// (the music, an effect still ringing) is what the run plays there.
void video_frame(long frame, void* p) {
    VideoJob& job = *static_cast<VideoJob*>(p);
    if (job.failed) return;
    job.track->mix(job.sound, kSamplesPerFrame);
    // Frames before the range are mixed and then dropped, so only the sound state carries on into
    // the range.
    if (frame < job.request->first) return;
    const uint16_t word = playback_word(*job.file, frame);
    job.lines.clear();
    if (job.request->panel) {
        // The panel reads the live game state, so it is saved into the snapshot before its lines
        // are built.
        job.state->save();
        job.lines.push_back({"frame " + std::to_string(frame), 7});
        studio::add_state_lines(job.lines, job.state->bytes);
        job.lines.push_back({"held " + studio::word_buttons(word), 12});
        studio::add_word_lines(job.lines, frame, job.total, word,
                               [&job](long f) { return playback_word(*job.file, f); });
    }
    SDL_Surface* s = job.painting->surface();
    // Wraps the painting's surface memory as it stands, with no copy, so the picture draws this
    // frame's console pixels.
    PixelBuffer game;
    game.pixels = static_cast<uint8_t*>(s->pixels);
    game.width = s->w;
    game.height = s->h;
    game.pitch = s->pitch;
    job.picture->draw(game, word, job.lines);
    // Each frame adds one picture and one frame of samples, which keeps sound and picture in step;
    // a failure from either stops every later frame.
    if (!job.encoder->add_frame(job.picture->pixels(), job.picture->pitch(), job.error) ||
        !job.encoder->add_sound(job.sound, kSamplesPerFrame, job.error)) {
        job.failed = true;
        return;
    }
    const double now = seconds_now();
    // Progress is counted within the range. With `--range 100-399`, `all` is 300, and frame 249
    // reports "150 of 300 (50%)".
    const long done = frame - job.request->first + 1, all = job.request->last - job.request->first + 1;
    // Reports at most once every two seconds, and always on the range's final frame.
    if (now >= job.next_report || done == all) {
        fprintf(stderr, "render: frame %ld of %ld (%ld%%), %.1f s\n", done, all, done * 100 / all, now - job.started);
        job.next_report = now + 2.0;
    }
}

int render_video(const char* path, VideoRequest request, int scale, const std::string& data_root) {
    PlaybackFile file;
    std::string error;
    if (!load_playback(path, file, error)) return command_error("render", error);
    // The run is the lead-in frames plus one frame per word in the file. It gives the default last
    // frame and is quoted in the error below.
    const long run = kPlaybackLeadFrames + static_cast<long>(file.words.size());
    if (request.last < 0) request.last = run - 1;
    if (request.first > request.last)
        return usage_error("render", "--range starts at frame " + std::to_string(request.first) +
                                         " but the run has " + std::to_string(run) + " frames");
    Painting painting;
    if (!painting.load_sheets(data_root, error)) return command_error("render", error);
    std::unique_ptr<SoundBank> bank(new SoundBank);
    std::string warnings;
    load_sound_bank(data_root, *bank, warnings);
    if (!warnings.empty()) fprintf(stderr, "render: these play silent:\n%s", warnings.c_str());
    SoundTrack track(*bank);
    const FrameLayout layout = frame_layout(scale, request.inputs, request.panel);
    FramePicture picture(layout, painting.console().font_sheet);
    VideoEncoder encoder;
    VideoSettings settings;
    // The result is not checked here, because `cmd_render` has already refused names that are
    // neither .mp4 nor .webm.
    video_kind_of(request.path, &settings.kind);
    settings.width = layout.width;
    settings.height = layout.height;
    settings.quality = request.quality;
    if (!encoder.open(request.path, settings, error)) return command_error("render", error);

    std::unique_ptr<VideoJob> job(new VideoJob{&painting, &file, &request, &track, &encoder, &picture,
                                               std::max(run, request.last + 1), seconds_now(), 0.0, {}, false, {}, {}});
    job->next_report = job->started + 2.0;
    ConsoleServices& services = painting.console().services;
    // The console's sound and music go to the track only while the replay runs. They are reset
    // below so the console keeps no pointer to this function's locals.
    services.owner = &track;
    services.sound = &sound_call;
    services.music = &music_call;
    ReplayOptions options;
    // The replay stops at the range's last frame; it still starts from frame 0 so the game and
    // sound reach the range's start as the run does.
    options.frames = request.last + 1;
    painting.attach();
    run_replay(file, options, &video_frame, job.get());
    painting.detach();
    services = ConsoleServices{};
    // The encoder is closed only after a clean run, and a failed close is reported like any other
    // failure.
    if (!job->failed && !encoder.close(job->error)) job->failed = true;
    if (job->failed) return command_error("render", job->error);
    printf("%s\n", request.path.c_str());
    return 0;
}

}  // namespace

// Runs the `render` command. Video mode returns from `render_video`; otherwise one replay writes
// every requested PNG and the GIF. Returns 0 on success or the status of the usage or command
// error.
int cmd_render(int argc, char** argv) {
    std::set<long> png_frames;
    long gif_first = -1, gif_last = -1;
    int scale = 4;
    std::string base = "frame", root;
    const char* path = nullptr;
    VideoRequest video;
    bool range_given = false, bad_video_name = false;
    OptionTable t("render", kRenderHelp);
    // A name that is neither .mp4 nor .webm is only noted here, so the specific error can be given
    // after parsing; an empty name fails at once.
    t.value("--video", "--video needs a file name", [&video, &bad_video_name](const char* v) {
        VideoKind kind;
        video.path = v;
        bad_video_name = !video_kind_of(video.path, &kind);
        return *v != '\0';
    });
    t.value("--range", "--range needs frames A-B with A not after B, such as 0-299",
            [&video, &range_given](const char* v) { return range_given = parse_range(v, &video.first, &video.last); });
    t.flag("--inputs", &video.inputs);
    t.flag("--panel", &video.panel);
    // The bound is VP9's maximum, and H.264's lower maximum is checked once the video kind is
    // known.
    t.whole("--quality", 0, kMostQualityVp9, &video.quality);
    t.value("--png", "--png needs frames such as 80 or 80,120-125",
            [&png_frames](const char* v) { return parse_frame_list(v, png_frames); });
    t.value("--gif", "--gif needs a range such as 80-200 (at most 100001 frames)",
            [&gif_first, &gif_last](const char* v) { return parse_range(v, &gif_first, &gif_last); });
    // Allows up to the video limit, and pictures are held to 1 or 4 further down.
    t.whole("--scale", 1, kMostVideoScale, &scale);
    t.value("--out", "--out needs a name", [&base](const char* v) {
        base = strip_extension(v);
        return *v != '\0';
    });
    t.value("--data-root", "--data-root needs a directory", [&root](const char* v) {
        root = absolute_path(v);
        return true;
    });
    t.arguments(1, "only one playback file, please");
    const int status = t.parse(argc, argv);
    if (status >= 0) return status;
    if (!t.plain().empty()) path = t.plain()[0];
    if (path == nullptr) return usage_error("render", "no playback file given");
    if (!video.path.empty()) {
        if (bad_video_name)
            return usage_error("render", "--video writes OUT.mp4 or OUT.webm, not '" + video.path + "'");
        // Video output cannot be combined with picture output.
        if (!png_frames.empty() || gif_first >= 0) return usage_error("render", "--video goes alone, without --png or --gif");
        VideoKind kind = VideoKind::kMp4;
        video_kind_of(video.path, &kind);
        if (kind == VideoKind::kMp4 && video.quality > kMostQualityH264)
            return usage_error("render", "--quality for H.264 is 0 to " + std::to_string(kMostQualityH264));
        video.path = absolute_path(video.path.c_str());
        if (root.empty()) root = default_data_root();
        return render_video(path, video, scale, root);
    }
    // Options that only shape a video are refused without `--video` rather than ignored.
    if (range_given || video.inputs || video.panel || video.quality >= 0)
        return usage_error("render", "--range, --inputs, --panel and --quality go with --video");
    if (png_frames.empty() && gif_first < 0) return usage_error("render", "nothing to write: give --png, --gif or --video");
    if (scale != 1 && scale != 4) return usage_error("render", "--scale is 1 or 4 for pictures");

    PlaybackFile file;
    std::string error;
    if (!load_playback(path, file, error)) return command_error("render", error);
    base = absolute_path(base.c_str());
    if (root.empty()) root = default_data_root();
    Painting painting;
    if (!painting.load_sheets(root, error)) return command_error("render", error);
    std::unique_ptr<GifWriter> gif;
    if (gif_first >= 0) {
        gif.reset(new GifWriter);
        if (!gif->open((base + ".gif").c_str(), 128, 128, scale, error)) return command_error("render", error);
    }
    // The braces follow `RenderJob`'s field order, and the last two leave `failed` false and
    // `pixels` zeroed.
    std::unique_ptr<RenderJob> job(new RenderJob{&painting, &png_frames, gif_first, gif_last, gif.get(), base, scale, {}, false, {}});
    long last = png_frames.empty() ? -1 : *png_frames.rbegin();
    // The replay runs only up to the last frame anything needs. `gif_last` is -1 without `--gif`,
    // so `max` leaves the last PNG frame.
    last = std::max(last, gif_last);
    ReplayOptions options;
    options.frames = last + 1;
    painting.attach();
    run_replay(file, options, &render_frame, job.get());
    painting.detach();
    if (!job->failed && gif && !gif->close(job->error)) job->failed = true;
    if (job->failed) return command_error("render", job->error);
    // Names are printed only after every write and the GIF's close have succeeded.
    for (long f : png_frames) printf("%s-%ld.png\n", base.c_str(), f);
    if (gif) printf("%s.gif\n", base.c_str());
    return 0;
}

// Runs the `atlas` command. Each room is built from one snapshot taken right after the session
// starts and drawn into an 8 x 4 grid of 128 x 128 tiles. Returns 0, or the status of a usage or
// command error.
int cmd_atlas(int argc, char** argv) {
    std::string out = "atlas.png", root;
    int scale = 1;
    OptionTable t("atlas", kAtlasHelp);
    t.value("--out", "--out needs a file name", [&out](const char* v) {
        out = v;
        return *v != '\0';
    });
    t.value("--scale", "--scale is 1 or 4", [&scale](const char* v) { return parse_scale(v, &scale); });
    t.value("--data-root", "--data-root needs a directory", [&root](const char* v) {
        root = absolute_path(v);
        return true;
    });
    t.unknown_word("argument");
    const int status = t.parse(argc, argv);
    if (status >= 0) return status;
    out = absolute_path(out.c_str());
    if (root.empty()) root = default_data_root();
    std::string error;
    Painting painting;
    if (!painting.load_sheets(root, error)) return command_error("atlas", error);
    // The atlas is 1024 x 512 colour indices before `--scale`, and it starts filled with index 0.
    constexpr int kW = 8 * 128, kH = 4 * 128;
    std::vector<uint8_t> atlas(static_cast<size_t>(kW) * kH, 0);
    std::unique_ptr<Snapshot> base(new Snapshot), s(new Snapshot);
    uint8_t pixels[128 * 128];
    Session::start(kPlaybackSeed);
    base->save();
    for (int room = 0; room < 32; ++room) {
        // A room restart due in this very step builds the room from the map
        // through the game's own code.
        *s = *base;
        // Room numbers run across then down: room 11 is column 3, row 1, and lands at pixel 384,
        // 128 of the atlas.
        const int32_t col = room % 8, row = room / 8, one = 1;
        memcpy(s->bytes + off::room_col, &col, 4);
        memcpy(s->bytes + off::room_row, &row, 4);
        s->bytes[off::restart_pending] = 1;
        memcpy(s->bytes + off::restart_delay, &one, 4);
        s->load();
        Session::frame(0);
        s->save();
        // Show the climber where it will land and leave the banner out.
        int spawn_x = -1, spawn_y = -1;
        // The scan stops at the first inactive slot. Positions are 16.16 fixed point, so `>> 16`
        // gives whole pixels, and the climber's y is taken from its landing height.
        for (int slot = 0; slot < off::slots; ++slot) {
            uint8_t* o = s->bytes + off::object_pool + off::record * static_cast<size_t>(slot);
            if (o[off::active] == 0) break;
            const int32_t kind = read_i32(o + off::kind);
            if (kind == kRoomTitle) o[off::active] = 0;
            if (kind == kPlayerSpawn) {
                spawn_x = read_i32(o + off::x) >> 16;
                spawn_y = read_i32(o + off::landing_y) >> 16;
            }
        }
        // The edited snapshot is loaded back so the render draws the room without its title
        // object.
        s->load();
        painting.attach();
        Torvane_VC_render();
        painting.detach();
        // The climber sprite is drawn straight onto the console after the render, and only when a
        // spawn object was found.
        if (spawn_x >= 0) console_sprite(painting.console(), 1, spawn_x, spawn_y, 0);
        painting.indices(pixels);
        for (int y = 0; y < 128; ++y)
            memcpy(&atlas[static_cast<size_t>(row * 128 + y) * kW + static_cast<size_t>(col) * 128], pixels + y * 128, 128);
    }
    if (!write_png(out.c_str(), atlas.data(), kW, kH, scale, error)) return command_error("atlas", error);
    printf("%s\n", out.c_str());
    return 0;
}

}  // namespace tas
