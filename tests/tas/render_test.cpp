// A frame drawn by the tool is the frame the real program draws: the host's
// frame path (its playback reader, its button word, its installed console
// at 4 x 4 pixels per console pixel) against the tool's painter.
#include <SDL.h>

#include <set>

#include "console.h"
#include "console_sdl.h"
#include "host.h"
#include "input.h"
#include "picture.h"
#include "replay.h"
#include "tas_fixture.h"
#include "torvane.h"

namespace {

// A sheet of 128 x 64 console pixels with every index 0..15 in some cell.
SDL_Surface* make_sheet(int salt) {
    // An 8-bit surface in which each console pixel is a kSheetScale by kSheetScale square of one
    // index. The index is (x*5 + y*3 + salt + (x/8)*(y/8)) mod 16; the last term changes the
    // pattern per 8 x 8 cell. At x=0, y=0 the index is 0 with salt 0 and 7 with salt 7, so the two
    // sheets differ.
    SDL_Surface* s = SDL_CreateRGBSurface(0, 128 * kSheetScale, 64 * kSheetScale, 8, 0, 0, 0, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint8_t v = static_cast<uint8_t>((x * 5 + y * 3 + salt + (x / 8) * (y / 8)) % 16);
            for (int m = 0; m < kSheetScale; ++m)
                for (int k = 0; k < kSheetScale; ++k)
                    static_cast<uint8_t*>(s->pixels)[(y * kSheetScale + m) * s->pitch + x * kSheetScale + k] = v;
        }
    return s;
}

// Reads a 32-bit pixel. The pitch is in bytes, so dividing it by 4 gives the pixels per row.
uint32_t pixel(SDL_Surface* s, int x, int y) {
    return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// Passed through the void* of the replay callback. The pictures are stored in the order the chosen
// frames come up.
struct Capture {
    tas::Painting* painting;
    std::set<long> frames;
    std::vector<std::vector<uint32_t>> pictures;
};

void capture(long frame, void* p) {
    Capture& c = *static_cast<Capture*>(p);
    // Replay frames rise, so the pictures end up in the ascending order of the set. The comparison
    // below takes them by index in that same order.
    if (!c.frames.count(frame)) return;
    std::vector<uint32_t> picture(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) picture[y * 128 + x] = pixel(c.painting->surface(), x, y);
    c.pictures.push_back(picture);
}

class Render : public MapFixture {};

TEST_F(Render, ToolFramesMatchTheHostsPicture) {
    const std::string path = std::string(TAS_TEST_DATA) + "/room0_fruit.txt";
    // Frames 30 and 79 fall in the 80-frame lead-in, and the rest are drawn from the file's words.
    const std::set<long> frames = {30, 79, 110, 140, 160, 170};
    const long last = *frames.rbegin();

    // The tool.
    tas::Painting painting;
    painting.set_sheets(make_sheet(0), make_sheet(7));
    Capture tool{&painting, frames, {}};
    tas::ReplayOptions options;
    // One frame past the last chosen one, so frame 170 is reached.
    options.frames = last + 1;
    painting.attach();
    tas::run_replay(fixture_file("room0_fruit.txt"), options, &capture, &tool);
    painting.detach();
    ASSERT_EQ(tool.pictures.size(), frames.size());

    // The program's own frame path.
    SDL_Surface* screen = SDL_CreateRGBSurface(0, 512, 512, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    ASSERT_NE(screen, nullptr);
    Console host;
    console_init(host, surface_pixels(screen));
    SheetSurfaces host_sheets;
    replace_sheets(host, host_sheets, make_sheet(0), make_sheet(7));
    // The host gets the same map, start state and seed as the tool, so both begin from the same
    // frame.
    host.tile_map = tas::Session::map();
    Host program;
    connect_services(host, program);
    console_install(&host);
    Torvane_VC_set_call_func(host_call);
    Torvane_VC_load_state(tas::Session::pristine());
    Torvane_VC_seed_rng(kPlaybackSeed);
    Torvane_VC_begin();
    ASSERT_TRUE(playback_open(program.playback, path.c_str()));

    size_t shot = 0;
    for (long f = 0; f <= last; ++f) {
        // The button word comes from the host's own playback reader, not from the tool's.
        program.input.button_state = playback_next(program.playback);
        Torvane_VC_step();
        Torvane_VC_render();
        if (!frames.count(f)) continue;
        const std::vector<uint32_t>& mine = tool.pictures[shot++];
        std::set<uint32_t> colours;
        int mismatches = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                colours.insert(mine[y * 128 + x]);
                // Every screen pixel in the 4 x 4 block of a console pixel must equal the tool's
                // one pixel.
                for (int m = 0; m < 4; ++m)
                    for (int k = 0; k < 4; ++k) mismatches += pixel(screen, x * 4 + k, y * 4 + m) != mine[y * 128 + x];
            }
        EXPECT_EQ(mismatches, 0) << "frame " << f;
        // At least three colours, so two blank pictures cannot pass as a match.
        EXPECT_GE(colours.size(), 3u) << "frame " << f << " is nearly blank";
    }
    fclose(program.playback.file);
    // Uninstalling the console and releasing the sheets before the screen is freed.
    console_install(nullptr);
    replace_sheets(host, host_sheets, nullptr, nullptr);
    SDL_FreeSurface(screen);
}

TEST_F(Render, PngAndGifFilesAreWritten) {
    uint8_t pixels[128 * 128];
    for (int i = 0; i < 128 * 128; ++i) pixels[i] = static_cast<uint8_t>(i % 16);
    std::string error;
    const std::string dir = testing::TempDir();
    // Made afresh: an old file keeps its mode.
    remove((dir + "/tas_frame.png").c_str());
    remove((dir + "/tas_run.gif").c_str());
    // Scale 4 makes the 128 x 128 picture 512 x 512.
    ASSERT_TRUE(tas::write_png((dir + "/tas_frame.png").c_str(), pixels, 128, 128, 4, error)) << error;
    FILE* f = fopen((dir + "/tas_frame.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[24];
    ASSERT_EQ(fread(head, 1, 24, f), 24u);
    fclose(f);
    EXPECT_EQ(memcmp(head, "\x89PNG", 4), 0);
    // Width and height in the header: 512 x 512.
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 512);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 512);

    tas::GifWriter gif;
    // The GIF is opened at scale 1 and given two identical frames.
    ASSERT_TRUE(gif.open((dir + "/tas_run.gif").c_str(), 128, 128, 1, error)) << error;
    ASSERT_TRUE(gif.add(pixels, error)) << error;
    ASSERT_TRUE(gif.add(pixels, error)) << error;
    ASSERT_TRUE(gif.close(error)) << error;
    f = fopen((dir + "/tas_run.gif").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fread(head, 1, 6, f), 6u);
    fclose(f);
    EXPECT_EQ(memcmp(head, "GIF89a", 6), 0);

    // Every picture is made with one file mode, whatever the umask.
    struct stat png_mode, gif_mode;
    ASSERT_EQ(stat((dir + "/tas_frame.png").c_str(), &png_mode), 0);
    ASSERT_EQ(stat((dir + "/tas_run.gif").c_str(), &gif_mode), 0);
    EXPECT_EQ(gif_mode.st_mode & 0777, png_mode.st_mode & 0777);

    // A path in a folder that does not exist makes write_png return false.
    EXPECT_FALSE(tas::write_png("/nonexistent/dir/x.png", pixels, 128, 128, 1, error));
}

}  // namespace
