// The frame draw: layer order of whole frames, the things it moves, the
// default sprite draw, the clock and the text formatter.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <algorithm>

#include "draw.h"
#include "random.h"
#include "world_fixture.h"

namespace {

fixed16 px(int n) { return fx_from_int(n); }

// The frame's calls with runs of the same kind folded: "RECT_FILL x25".
// Map draws keep their layer, sprites their number, prints their text.
std::vector<std::string> frame_shape(const std::vector<LoggedCall>& calls) {
    // Builds a compact outline of a frame's host calls, so a test can check layer and draw order
    // without listing every call's arguments.
    std::vector<std::string> shape;
    std::string last;
    int run = 0;
    // Adds the run count only when the run is longer than one, so a lone rect stays plain
    // "RECT_FILL" and 25 in a row become "RECT_FILL x25".
    auto flush = [&] {
        if (run > 1) shape.back() += " x" + std::to_string(run);
    };
    for (const LoggedCall& c : calls) {
        // The label is the call's name: describe() up to its first space.
        std::string label = c.describe().substr(0, c.describe().find(' '));
        if (c.code == HOSTCALL_MAP_DRAW) label += " layer " + std::to_string(c.args[6]);
        if (c.code == HOSTCALL_SPRITE) label += " " + std::to_string(c.args[0]);
        if (c.code == HOSTCALL_PRINT) label += " \"" + c.text + "\"";
        // Only consecutive RECT_FILL calls fold; two identical sprites or prints in a row stay as
        // separate entries.
        if (label == last && c.code == HOSTCALL_RECT_FILL) {
            ++run;
            continue;
        }
        flush();
        shape.push_back(label);
        last = label;
        run = 1;
    }
    // Closes the last run, which on the title and in rooms is the trailing "RECT_FILL x29".
    flush();
    return shape;
}

// On the title the order is palette reset, one full-screen background rect, map layers 4, 2 and 8,
// then 29 rects and three prints, with no sprite drawn.
TEST(FrameDraw, TitleFrameLayers) {
    fresh_game();
    run_frame(0);
    EXPECT_EQ(frame_shape(TestHost::get().log),
              (std::vector<std::string>{"PALETTE_RESET", "RECT_FILL", "MAP_DRAW layer 4", "MAP_DRAW layer 2",
                                        "MAP_DRAW layer 8", "RECT_FILL x29", "PRINT \"x+c\"",
                                        "PRINT \"made by the\"", "PRINT \"torvane project\""}));
    const std::vector<LoggedCall> maps = TestHost::get().calls(HOSTCALL_MAP_DRAW);
    EXPECT_EQ(maps[0].describe(), "MAP_DRAW 112 48 0 0 16 16 4");
    EXPECT_EQ(maps[1].describe(), "MAP_DRAW 112 48 -4 0 16 16 2");  // the title picture sits 4 pixels left
    EXPECT_EQ(maps[2].describe(), "MAP_DRAW 112 48 0 0 16 16 8");
    const std::vector<LoggedCall> prints = TestHost::get().calls(HOSTCALL_PRINT);
    EXPECT_EQ(prints[0].describe(), "PRINT \"x+c\" 58 80 5");
    EXPECT_EQ(prints[1].args, (std::vector<int>{42, 96, 5}));
    EXPECT_EQ(prints[2].args, (std::vector<int>{46, 102, 5}));
    const std::vector<LoggedCall> rects = TestHost::get().calls(HOSTCALL_RECT_FILL);
    // The first rect clears the whole 128 by 128 screen with colour 0.
    EXPECT_EQ(rects[0].describe(), "RECT_FILL 0 0 128 128 0");
    // The last four rects are 5-pixel bands just outside the screen on the left, top, bottom and
    // right, all in colour 0.
    EXPECT_EQ(rects[26].describe(), "RECT_FILL -5 -5 -1 133 0");
    EXPECT_EQ(rects[27].describe(), "RECT_FILL -5 -5 133 -1 0");
    EXPECT_EQ(rects[28].describe(), "RECT_FILL -5 128 133 133 0");
    EXPECT_EQ(rects[29].describe(), "RECT_FILL 128 -5 133 133 0");
}

// Platforms and the big chest go behind the terrain, everything else in front.
TEST(FrameDraw, RoomFrameLayers) {
    enter_test_room(0, 0, {"................", "................", "..........f.....", "................",
                           "................", "..+.............", "................", "................",
                           "................", "................", "......C.........", "................",
                           "............S...", "................", "................", "................"});
    run_frame(0);
    // The 18 rects before the first layer are the background plus 17 cloud bars, as
    // BackgroundAndCloudColours reads them; the six sprites between layers 4 and 2 are the ones
    // drawn behind the terrain.
    EXPECT_EQ(frame_shape(TestHost::get().log),
              (std::vector<std::string>{"PALETTE_RESET", "RECT_FILL x18", "MAP_DRAW layer 4", "SPRITE 11",
                                        "SPRITE 12", "SPRITE 96", "SPRITE 97", "SPRITE 112", "SPRITE 113",
                                        "MAP_DRAW layer 2", "SPRITE 26", "SPRITE 18", "MAP_DRAW layer 8",
                                        "RECT_FILL x29"}));
    // Inside a room the middle layer is drawn at map origin 0 0 with no horizontal shift, unlike
    // the title's -4.
    EXPECT_EQ(TestHost::get().calls(HOSTCALL_MAP_DRAW)[1].describe(), "MAP_DRAW 0 0 0 0 16 16 2");
}

// The frame in which the title's start sequence ends and room 0 is built.
TEST(FrameDraw, RoomEntryFrameOnTheMountain) {
    fresh_game();
    TestHost::get().use_mountain_map();
    // The jump press starts the title sequence; after 78 more empty frames, the frame logged below
    // is the one that builds room 0.
    run_frame(kJump);
    run_frames(78, 0);
    TestHost::get().log.clear();
    run_frame(0);
    const std::vector<std::string> shape = frame_shape(TestHost::get().log);
    ASSERT_GE(shape.size(), 6u);
    EXPECT_EQ(shape[0], "MUSIC");
    // The room's music starts before anything is drawn in this frame.
    EXPECT_EQ(TestHost::get().log[0].describe(), "MUSIC 0 0 7");
    // No palette flash any more: the sequence ended in this step, so the
    // background follows the reset at once.
    const auto reset = std::find(shape.begin(), shape.end(), "PALETTE_RESET");
    ASSERT_NE(reset, shape.end());
    EXPECT_EQ(*(reset + 1), "RECT_FILL x18");
    EXPECT_EQ(*(reset + 2), "MAP_DRAW layer 4");
    EXPECT_EQ(TestHost::get().calls(HOSTCALL_MAP_DRAW)[0].describe(), "MAP_DRAW 0 0 0 0 16 16 4");
    EXPECT_EQ(shape.back(), "RECT_FILL x29");
    // No text is printed in this frame.
    EXPECT_EQ(TestHost::get().count(HOSTCALL_PRINT), 0);
}

TEST(FrameDraw, FrozenFrameMakesNoCallAndMovesNothing) {
    enter_test_room(0, 0, {"................", "..+.............", "..............B."});
    // Two frozen frames: a render and a full frame are each checked against the log and the state.
    freeze_frames = 2;
    const std::vector<unsigned char> before = snapshot();
    Torvane_VC_render();
    EXPECT_TRUE(TestHost::get().log.empty());
    EXPECT_EQ(snapshot(), before);
    // A full frame under freeze makes no host call and only counts freeze_frames down by one.
    run_frame(kJump | kDash);
    EXPECT_TRUE(TestHost::get().log.empty());
    EXPECT_EQ(freeze_frames, 1);
}

TEST(FrameDraw, TitleFlashPalette) {
    struct Case {
        int flash, frames;
        int colour;  // -1: no palette call after the reset
    };
    // Read from the table: above 10 the flash follows the clock, with frames 3 and 4 giving colour
    // 7 and frames 5 and 7 giving no call; 10 to 6 give colour 2, 5 to 1 give colour 1, and 0 or
    // below give colour 0.
    const Case cases[] = {{30, 7, -1}, {30, 3, 7}, {11, 4, 7}, {11, 5, -1}, {10, 7, 2}, {6, 0, 2},
                          {5, 9, 1},   {1, 0, 1},  {0, 0, 0},  {-29, 5, 0}};
    for (const Case& c : cases) {
        fresh_game();
        title_starting = true;
        title_flash = c.flash;
        clock_frames = c.frames;
        Torvane_VC_render();
        std::vector<std::string> expected;
        if (c.colour >= 0)
            for (int n : {6, 12, 13, 5, 1, 7})
                expected.push_back("PALETTE " + std::to_string(n) + " " + std::to_string(c.colour));
        // Each flash remaps the same six colours, 6, 12, 13, 5, 1 and 7, in that order, all to one
        // colour.
        EXPECT_EQ(described(TestHost::get().calls(HOSTCALL_PALETTE)), expected) << c.flash << " " << c.frames;
    }
    // Without title_starting, a nonzero flash makes no palette call at all.
    fresh_game();
    title_flash = 30;
    Torvane_VC_render();
    EXPECT_EQ(TestHost::get().count(HOSTCALL_PALETTE), 0);
}

TEST(FrameDraw, BackgroundAndCloudColours) {
    struct Case {
        bool flashing, alternate;
        int frames;
        int background, cloud;
    };
    // Flashing alone changes only the background, alternate changes both, and with both set the
    // clock picks the pair, here 5 and 14 at frame 29.
    for (const Case& c : {Case{false, false, 17, 0, 1}, Case{false, true, 17, 2, 14}, Case{true, false, 17, 3, 1},
                          Case{true, true, 29, 5, 14}}) {
        fresh_game();
        enter_room(0, 0);
        TestHost::get().log.clear();
        bg_flashing = c.flashing;
        bg_alternate = c.alternate;
        clock_frames = c.frames;
        Torvane_VC_render();
        const std::vector<LoggedCall> rects = TestHost::get().calls(HOSTCALL_RECT_FILL);
        // Rect 0 is the background; rects 1 to 17 are the clouds.
        EXPECT_EQ(rects[0].args[4], c.background);
        for (int i = 1; i <= 17; ++i) EXPECT_EQ(rects[i].args[4], c.cloud);
    }
}

TEST(FrameDraw, CloudIsDrawnWhereItMovedThenWraps) {
    fresh_game();
    enter_room(0, 0);
    for (Cloud& c : clouds) {
        c.x = kFxZero;
        c.speed = kFxOne;
    }
    // A cloud 40 wide at x 127.9 moving 1 a frame ends at 128.9, so it is drawn once at x 128 and
    // then wraps.
    clouds[0] = Cloud{fx_raw(0x7FE666), px(20), kFxOne, px(40)};  // x 127.9
    // The draw is predicted by taking the random height the wrap will use, then restoring both
    // generator words so the render draws the same value.
    const uint32_t a = rng_a, b = rng_b;
    const fixed16 new_y = random_below(px(120));
    rng_a = a;
    rng_b = b;
    TestHost::get().log.clear();

    Torvane_VC_render();

    // Height: 16 - (40 / 64) x 12 with the raw division truncated: 8.5 more.
    EXPECT_EQ(TestHost::get().calls(HOSTCALL_RECT_FILL)[1].describe(), "RECT_FILL 128 20 168 28 1");
    // A wrapped cloud restarts one width left of the screen: 40 wide gives x -40.
    EXPECT_EQ(clouds[0].x.raw, px(-40).raw);
    EXPECT_EQ(clouds[0].y.raw, new_y.raw);
    // The other clouds, at x 0 with speed 1, only move to 1: the render itself advances clouds.
    EXPECT_EQ(clouds[1].x.raw, kFxOne.raw);
}

TEST(FrameDraw, TitleCloudsStandStillButSpecksDrift) {
    fresh_game();
    for (Cloud& c : clouds) c.x = px(200);
    ambient_particles[0].x = px(140);  // past 132: wraps with one draw
    ambient_particles[0].drift = kFxOne;
    std::vector<Cloud> clouds_before(clouds, clouds + kCloudCount);
    Torvane_VC_render();
    // On the title the render leaves every cloud byte unchanged.
    EXPECT_EQ(memcmp(clouds_before.data(), clouds, sizeof clouds), 0);
    EXPECT_EQ(ambient_particles[0].x.raw, px(-4).raw);
    // The title draws no clouds: one background rect, 25 specks and the four border bands.
    EXPECT_EQ(TestHost::get().count(HOSTCALL_RECT_FILL), 1 + 25 + 4);
}

TEST(FrameDraw, DeathParticleIsDrawnTenTimesShrinkingToAPixel) {
    fresh_game();
    Particle& p = death_particles[0];
    p = Particle{};
    p.active = 1;
    p.x = px(50);
    p.y = px(60);
    p.life = px(10);
    std::vector<std::string> drawn;
    for (int frame = 0; frame < 12; ++frame) {
        TestHost::get().log.clear();
        Torvane_VC_render();
        // Filtering on colours 14 and 15 keeps only the particle's rects out of the whole title
        // frame.
        for (const LoggedCall& c : TestHost::get().calls(HOSTCALL_RECT_FILL))
            if (c.args[4] == 14 || c.args[4] == 15) drawn.push_back(c.describe());
    }
    // Twelve renders give exactly ten draws, so the particle draws nothing on the last two.
    ASSERT_EQ(drawn.size(), 10u);
    // From x 50 with half-size 1.8 the rect spans 48.2 to 51.8, drawn as 48 to 51.
    EXPECT_EQ(drawn[0], "RECT_FILL 48 58 51 61 15");  // half-size 1.8, old life 10
    EXPECT_EQ(drawn[1], "RECT_FILL 48 58 51 61 14");  // 1.6
    EXPECT_EQ(drawn[9], "RECT_FILL 50 60 50 60 14");  // life 0: one pixel
    // The tenth draw, at life 0, also deactivates the particle.
    EXPECT_EQ(p.active, 0);
}

TEST(FrameDraw, SummitBandsCloseInAroundThePlayer) {
    struct Case {
        int player_x;
        std::string left, right;
    };
    // The two black bands leaving an opening around the player are the frame's last two calls; at
    // x 10 they reach past the screen edges.
    for (const Case& c : {Case{60, "RECT_FILL 0 0 24 128 0", "RECT_FILL 104 0 128 128 0"},
                          Case{10, "RECT_FILL 0 0 -10 128 0", "RECT_FILL 138 0 128 128 0"},
                          Case{40, "RECT_FILL 0 0 20 128 0", "RECT_FILL 108 0 128 128 0"}}) {
        fresh_game();
        enter_room(6, 3);
        ASSERT_NE(create_object(PLAYER, px(c.player_x), px(80)), nullptr);
        TestHost::get().log.clear();
        Torvane_VC_render();
        const std::vector<LoggedCall>& log = TestHost::get().log;
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2].describe(), c.left);
        EXPECT_EQ(log[log.size() - 1].describe(), c.right);
    }
    // Without a player the summit frame ends with the usual right border band, so the bands follow
    // the player object.
    fresh_game();
    enter_room(6, 3);
    TestHost::get().log.clear();
    Torvane_VC_render();
    EXPECT_EQ(TestHost::get().log.back().describe(), "RECT_FILL 128 -5 133 133 0");
}

// The banner removes itself on its 36th draw; the object behind it moves
// into its slot and is still drawn in that frame.
TEST(FrameDraw, ObjectMovingIntoASlotFreedByADrawIsDrawnTheSameFrame) {
    fresh_game();
    GameObject* banner = create_object(ROOM_TITLE, kFxZero, kFxZero);
    ASSERT_NE(banner, nullptr);
    // With delay at -30, this single render is the one on which the banner removes itself.
    banner->delay = -30;
    ASSERT_NE(create_object(KEY, px(16), px(24)), nullptr);
    Torvane_VC_render();
    EXPECT_EQ(live_kinds(), std::vector<int>{KEY});
    // The only sprite call is the key's, drawn from slot 0 after it moved down in the same walk.
    EXPECT_EQ(described(TestHost::get().calls(HOSTCALL_SPRITE)), std::vector<std::string>{"SPRITE 8 16 24 1 1 0 0"});
}

TEST(RenderObject, DefaultDrawUsesTheWholeSpriteNumberWhenPositive) {
    struct Case {
        int32_t sprite, x, y;
        bool flip_x, flip_y;
        std::string expected;  // empty: nothing drawn
    };
    // The sprite's whole part is used, so 0x122B85 draws 18; positions truncate toward zero, so
    // -0.5 gives 0 and -1.5 gives -1; a sprite of 0 or below draws nothing, while the smallest
    // positive raw value draws sprite 0.
    const Case cases[] = {
        {0x122B85, 0x10000 * 10, 0x10000 * 20, false, false, "SPRITE 18 10 20 1 1 0 0"},
        {0x10000 * 29, -0x8000, -0x18000, true, true, "SPRITE 29 0 -1 1 1 1 1"},
        {0, 0, 0, false, false, ""},
        {-0x10000, 0, 0, false, false, ""},
        {1, 0x10000 * 3, 0, false, false, "SPRITE 0 3 0 1 1 0 0"},
    };
    for (const Case& c : cases) {
        fresh_game();
        GameObject* o = create_object(KEY, fx_raw(c.x), fx_raw(c.y));
        ASSERT_NE(o, nullptr);
        o->sprite = fx_raw(c.sprite);
        o->flip_x = c.flip_x;
        o->flip_y = c.flip_y;
        render_object(*o);
        const std::vector<std::string> got = described(TestHost::get().log);
        EXPECT_EQ(got, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.sprite;
    }
    // A kind number no build knows (a foreign saved block) falls back to the sprite.
    fresh_game();
    GameObject* odd = create_object(KEY, kFxZero, kFxZero);
    odd->kind = 1000;
    render_object(*odd);
    EXPECT_EQ(TestHost::get().count(HOSTCALL_SPRITE), 1);
}

TEST(DrawClock, HoursMinutesSecondsInABlackBox) {
    struct Case {
        int16_t minutes;
        int32_t seconds;
        std::string text;
    };
    // Hours and minutes come from a division and remainder that truncate toward zero, so -1 minute
    // prints "00:-01" and 32767 gives 546 hours and 7 minutes.
    const Case cases[] = {
        {75, 9, "01:15:09"},   {0, 0, "00:00:00"},        {600, 59, "10:00:59"},
        {-1, 5, "00:-01:05"},  {32767, 0, "546:07:00"},   {-32768, 0, "-546:-08:00"},
    };
    for (const Case& c : cases) {
        fresh_game();
        clock_minutes = c.minutes;
        clock_seconds = c.seconds;
        // The box is drawn from x to x+32 and y to y+6 in colour 0, and the text is printed one
        // pixel in, in colour 7.
        draw_clock(49, 16);
        EXPECT_EQ(described(TestHost::get().log),
                  (std::vector<std::string>{"RECT_FILL 49 16 81 22 0", "PRINT \"" + c.text + "\" 50 17 7"}));
    }
}

TEST(FormatText, PrintsLikePrintfWithinTheBuffer) {
    struct Case {
        size_t size;
        const char* format;
        int value;
        const char* text;
        int length;
    };
    // The returned length is the full formatted length even when the text is cut: INT_MIN gives 18
    // while the 16-byte buffer holds 15 characters and the terminator; an unknown directive such
    // as %q passes through as written.
    const Case cases[] = {
        {16, "%.2i", 7, "07", 2},
        {16, "%.2i", -7, "-07", 3},
        {16, "%.2i", 123, "123", 3},
        {16, "%i m", 3000, "3000 m", 6},
        {16, "x%d", 0, "x0", 2},
        {16, "%.3i|", 5, "005|", 4},
        {16, "deaths:%i", INT_MIN, "deaths:-2147483", 18},
        {16, "deaths:%i", 123456789, "deaths:12345678", 16},
        {4, "%i", 12345, "123", 5},
        {1, "%i", 12345, "", 5},
        {16, "100%% %i", 1, "100% 1", 6},
        {16, "%q%i", 2, "%q2", 3},
    };
    for (const Case& c : cases) {
        char buffer[32];
        memset(buffer, '@', sizeof buffer);
        const int length = format_text(buffer, c.size, c.format, c.value);
        EXPECT_STREQ(buffer, c.text) << c.format << " " << c.value;
        EXPECT_EQ(length, c.length) << c.format << " " << c.value;
        // Nothing past the buffer's end is touched.
        for (size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '@') << c.format;
    }
    char text[8];
    // Several arguments, including strings, format in order; 9 characters are reported, and seven
    // are kept before the terminator.
    EXPECT_EQ(format_text(text, sizeof text, "%s:%s", "ab", "cdefgh"), 9);
    EXPECT_STREQ(text, "ab:cdef");
    char untouched = '@';
    // With size 0 nothing is written, not even a terminator, yet the length is still returned.
    EXPECT_EQ(format_text(&untouched, 0, "%i", 42), 2);
    EXPECT_EQ(untouched, '@');
}

}  // namespace
