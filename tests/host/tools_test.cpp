// Save states, the held reset key, input playback, the hotkeys, the notice
// and the pause box, run against the real game library.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console.h"
#include "frame_pacing.h"
#include "host.h"
#include "hotkeys.h"
#include "overlay.h"
#include "save_states.h"
#include "picture_support.h"
#include "torvane.h"

namespace {

// The text goes into an anonymous temporary file, rewound so that reading starts at its first
// byte; the caller closes it.
FILE* text_file(const char* text) {
    FILE* f = tmpfile();
    fputs(text, f);
    rewind(f);
    return f;
}

// The button words of the first n playback frames.
std::vector<int> playback_run(const char* text, int n) {
    // Each playback_next call yields the button word for one more frame, in order.
    PlaybackCursor playback;
    playback.file = text_file(text);
    std::vector<int> words;
    for (int i = 0; i < n; ++i) words.push_back(playback_next(playback));
    fclose(playback.file);
    return words;
}

// The words from frame 80 on.
std::vector<int> file_words(const char* text, int n) {
    // Skips the first 80 frames, which come from the cursor rather than the file: index 80 is
    // frame 81, the first word the file supplies.
    std::vector<int> all = playback_run(text, 80 + n);
    return std::vector<int>(all.begin() + 80, all.end());
}

TEST(Playback, FirstFramePressesJumpThenNothingUntilTheFileTakesOverAtFrame81) {
    // Frame 1 is the built-in jump (16), frames 2 to 80 press nothing, and the file's 16, 16, 0
    // fill indices 80 to 82; index 83 comes after the file ends and repeats its last word, 0.
    const std::vector<int> words = playback_run("16,16,0,", 84);
    EXPECT_EQ(words[0], 16);
    for (int n = 1; n < 80; ++n) ASSERT_EQ(words[n], 0) << "frame " << n + 1;
    EXPECT_EQ(words[80], 16);
    EXPECT_EQ(words[81], 16);
    EXPECT_EQ(words[82], 0);
    EXPECT_EQ(words[83], 0);
}

// Each expected list is one longer than the numbers the file holds where the last word has to
// repeat; values keep only their low 16 bits, so -1 becomes 65535 and -65536 becomes 0.
TEST(Playback, FileFormatCases) {
    struct {
        const char* what;
        const char* text;
        std::vector<int> expected;
    } cases[] = {
        {"white space and line breaks before numbers", " 1,\n\t2,\r\n  34,", {1, 2, 34, 34}},
        {"last number without a comma", "5,6", {5, 6, 6}},
        {"numbers without commas still read", "5 6\n7", {5, 6, 7, 7}},
        {"the last word stays held after junk", "3,abc,9,", {3, 3, 3}},
        {"a comma apart from its number ends the file", "16 ,32,", {16, 16, 16}},
        {"signs", "+7,-1,-65536,", {7, 65535, 0, 0}},
        {"a lone sign ends the file", "4,-,5,", {4, 4}},
        {"low 16 bits of large numbers", "65552,2147483647,", {16, 65535}},
        {"low 16 bits of numbers past any integer type", "99999999999999999999,-99999999999999999999,",
         {65535, 1}},
        {"empty file holds nothing pressed", "", {0, 0}},
        {"only junk", "jump\n", {0, 0}},
        {"bits above the game's buttons pass through", "1023,", {1023}},
    };
    for (const auto& k : cases) EXPECT_EQ(file_words(k.text, static_cast<int>(k.expected.size())), k.expected) << k.what;
}

TEST(Playback, AnUnopenableFileIsReportedAndPlayIsNormal) {
    PlaybackCursor playback;
    testing::internal::CaptureStdout();
    // A path in a directory that does not exist makes the open fail; the message carries the
    // system's error text and goes to standard output.
    EXPECT_FALSE(playback_open(playback, "/nonexistent-dir/run.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "couldn't open TAS file '/nonexistent-dir/run.txt': No such file or directory\n");
    EXPECT_EQ(playback.file, nullptr);
}

// The game running on a small headless console, as the program runs it.
class HostedGame : public ::testing::Test {
protected:
    // The console is installed before the game runs, game calls are routed through host_call, and
    // the fixed playback seed makes every run of a test draw the same frames.
    void SetUp() override {
        console_install(&t_.c);
        Torvane_VC_set_call_func(host_call);
        begin_game(host_, kPlaybackSeed);
    }
    // Uninstalls the console so that nothing is left pointing at t_ once the fixture is destroyed.
    void TearDown() override { console_install(nullptr); }
    // Step then render, the same per-frame order the program uses.
    static void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Torvane_VC_step();
            Torvane_VC_render();
        }
    }
    // A copy of the game's whole state block, sized by the game, so that two moments can be
    // compared byte for byte.
    static std::vector<unsigned char> state() {
        std::vector<unsigned char> block(Torvane_VC_state_size());
        Torvane_VC_save_state(block.data());
        return block;
    }
    // The picture after each of n frames.
    std::vector<std::string> pictures(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            run(1);
            // Keeps the picture's top-left 128 x 128 region as text, one string per frame.
            out.push_back(region(t_.c.picture, 0, 0, 128, 128));
        }
        return out;
    }
    TestConsole t_;
    Host host_;
};

TEST_F(HostedGame, LoadBeforeAnySaveDoesNothing) {
    run(3);
    const auto before = state();
    testing::internal::CaptureStdout();
    load_state(host_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A zero timer means no notice was raised.
    EXPECT_EQ(host_.notice.timer, 0);
    EXPECT_EQ(state(), before);
}

TEST_F(HostedGame, SaveThenLoadBringsTheGameBackAndRunsOnIdentically) {
    run(5);
    testing::internal::CaptureStdout();
    save_state(host_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "save state\n");
    ASSERT_TRUE(host_.have_saved);
    const auto saved = state();
    const auto first_pictures = pictures(20);
    // If the title did not move, the equality check after the load would prove nothing.
    ASSERT_NE(first_pictures.front(), first_pictures.back()) << "the title should move";
    EXPECT_NE(state(), saved);

    testing::internal::CaptureStdout();
    load_state(host_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "load state\n");
    EXPECT_STREQ(host_.notice.text, "load state");
    // A notice stands for 30 frames; each draw_notice counts it down by one.
    EXPECT_EQ(host_.notice.timer, 30);
    EXPECT_EQ(state(), saved);
    // Object ids are not in the block and go on counting, so compare what
    // the frames draw rather than the state bytes.
    EXPECT_EQ(pictures(20), first_pictures) << "the same frames follow a load";

    // The slot can be loaded again and again; a new save overwrites it.
    testing::internal::CaptureStdout();
    load_state(host_);
    // This save comes right after a load, so it stores the same bytes as the first save; the frame
    // run afterwards is then undone by the last load.
    save_state(host_);
    run(1);
    load_state(host_);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(state(), saved);
}

TEST_F(HostedGame, LoadingWhilePausedLeavesThePause) {
    testing::internal::CaptureStdout();
    save_state(host_);
    // The pause comes after the save, so loading must both restore the state and clear the pause.
    pause_toggle(host_);
    ASSERT_TRUE(host_.paused);
    load_state(host_);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(host_.paused);
    EXPECT_STREQ(host_.notice.text, "load state");
}

TEST_F(HostedGame, HoldingF9ForThirtyFramesResetsAndReleasingRestartsTheCount) {
    const int numkeys = SDL_NUM_SCANCODES;
    std::vector<Uint8> held(numkeys, 0), released(numkeys, 0);
    held[SDL_SCANCODE_F9] = 1;
    run(10);
    // Pausing first makes it visible that a reset also ends the pause.
    pause_toggle(host_);
    const auto before = state();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; ++i) check_reset_key(host_, held.data(), numkeys);
    // One released frame sets the count back to zero, so the 29 held frames that follow fall one
    // short of 30.
    check_reset_key(host_, released.data(), numkeys);
    for (int i = 0; i < 29; ++i) check_reset_key(host_, held.data(), numkeys);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "29 held frames do nothing";
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(host_.paused);

    testing::internal::CaptureStdout();
    check_reset_key(host_, held.data(), numkeys);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reset\n");
    EXPECT_FALSE(host_.paused);
    EXPECT_EQ(host_.saves.reset_hold_frames, 0);
    // The clock and the death burst come back from the start image; begin
    // set up the title again.
    const auto after = state();
    EXPECT_NE(after, before);
    // The start image taken when the game began, as raw state bytes.
    std::vector<unsigned char> pristine(host_.reset_image.bytes(), host_.reset_image.bytes() + Torvane_VC_state_size());
    // Fourteen bytes from offset 72 of the block, the part the message calls clock and death
    // count, must match the start image.
    EXPECT_EQ(memcmp(after.data() + 72, pristine.data() + 72, 14), 0) << "clock and death count";

    // Held on, it resets again every 30 frames.
    testing::internal::CaptureStdout();
    // The count went back to 0 at the reset, so exactly 30 more held frames reach the threshold
    // once.
    for (int i = 0; i < 30; ++i) check_reset_key(host_, held.data(), numkeys);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reset\n");
}

TEST_F(HostedGame, WithoutAStartImageF9DoesNothing) {
    // A Host that was never passed to begin_game holds no start image.
    Host never_begun;
    std::vector<Uint8> held(SDL_NUM_SCANCODES, 0);
    held[SDL_SCANCODE_F9] = 1;
    const auto before = state();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 60; ++i) check_reset_key(never_begun, held.data(), SDL_NUM_SCANCODES);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Without a start image the held frames are not even counted.
    EXPECT_EQ(never_begun.saves.reset_hold_frames, 0);
    EXPECT_EQ(state(), before);
}

class Hotkeys : public HostedGame {
protected:
    // Builds a full key-state array with the held keys and the pressed key down, then reports the
    // one key as pressed.
    void press(SDL_Scancode key, std::initializer_list<SDL_Scancode> held = {}) {
        std::vector<Uint8> keys(SDL_NUM_SCANCODES, 0);
        for (SDL_Scancode h : held) keys[h] = 1;
        keys[key] = 1;
        handle_hotkey(host_, t_.c, key, keys.data(), SDL_NUM_SCANCODES);
    }
};

TEST_F(Hotkeys, SaveAndLoadNeedLeftShift) {
    testing::internal::CaptureStdout();
    // Left shift with D before any save loads nothing, as in the test above, so it prints nothing
    // either.
    press(SDL_SCANCODE_D, {SDL_SCANCODE_LSHIFT});
    press(SDL_SCANCODE_S);
    press(SDL_SCANCODE_S, {SDL_SCANCODE_RSHIFT});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(host_.have_saved);
    testing::internal::CaptureStdout();
    press(SDL_SCANCODE_S, {SDL_SCANCODE_LSHIFT});
    press(SDL_SCANCODE_D);
    press(SDL_SCANCODE_D, {SDL_SCANCODE_RSHIFT});
    // Only S and D with left shift act; the same keys alone or with right shift are ignored.
    press(SDL_SCANCODE_D, {SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "save state\nload state\n");
}

TEST_F(Hotkeys, ScreenShakePauseFullScreenAndQuit) {
    testing::internal::CaptureStdout();
    // Screen shake starts on, so the first E turns it off.
    press(SDL_SCANCODE_E);
    EXPECT_FALSE(t_.c.screenshake_enabled);
    press(SDL_SCANCODE_E);
    EXPECT_TRUE(t_.c.screenshake_enabled);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "screenshake: off\nscreenshake: on\n");

    press(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(host_.paused);
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(host_.paused);

    // F11 while Escape or left shift is held changes nothing; without a
    // window the switch flips but the call fails, so no notice.
    testing::internal::CaptureStdout();
    press(SDL_SCANCODE_F11, {SDL_SCANCODE_ESCAPE});
    press(SDL_SCANCODE_F11, {SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(host_.fullscreen, 0);
    press(SDL_SCANCODE_F11, {SDL_SCANCODE_RSHIFT});
    // Right shift does not block F11, so the switch flips to 1.
    EXPECT_EQ(host_.fullscreen, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    press(SDL_SCANCODE_A);
    // Neither A nor F9 quits through this path; the held F9 reset goes through check_reset_key.
    press(SDL_SCANCODE_F9);
    EXPECT_FALSE(host_.quit_requested);
    press(SDL_SCANCODE_DELETE);
    EXPECT_TRUE(host_.quit_requested);
}

TEST(Pacing, BudgetsRun33_33_34AndALateFrameIsNotCaughtUp) {
    FramePacer pacer;
    std::vector<uint32_t> delays;
    for (uint32_t elapsed : {0u, 10u, 10u, 40u, 5u, 34u, 33u, 33u, 0u}) delays.push_back(pace_delay(pacer, elapsed));
    // Budgets cycle 33, 33, 34: 0 ms used leaves 33, 10 leaves 23, then 10 of 34 leaves 24; 40 ms
    // overruns and waits 0, and the next frame still gets the full 33 minus 5, i.e. 28. Frames
    // that use their budget or more wait 0, and the ninth frame (budget 34) waits 34.
    EXPECT_EQ(delays, (std::vector<uint32_t>{33, 23, 24, 0, 28, 0, 0, 0, 34}));
}

TEST(StartFullScreen, MarkerFileOrAnyNonEmptyVariableTogglesOnce) {
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    // A fresh directory keeps the marker file out of any real working directory.
    char dir[] = "/tmp/torvane-fullscreen-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    struct {
        bool marker;
        const char* variable;  // null: unset
        int expected;
    } cases[] = {
        {false, nullptr, 0}, {false, "", 0}, {false, "0", 1}, {false, "yes", 1}, {true, nullptr, 1}, {true, "1", 1},
    };
    for (const auto& k : cases) {
        Host host;
        // An empty marker file; only its presence is checked.
        if (k.marker) fclose(fopen("bramvik-start-fullscreen.txt", "w"));
        if (k.variable) {
            setenv("BRAMVIK_START_FULLSCREEN", k.variable, 1);
        } else {
            unsetenv("BRAMVIK_START_FULLSCREEN");
        }
        apply_start_fullscreen(host);
        // Marker and variable together still give 1: they toggle full screen once, not twice.
        EXPECT_EQ(host.fullscreen, k.expected) << k.marker << " " << (k.variable ? k.variable : "(unset)");
        // The marker is removed before the next case so that cases stay independent.
        remove("bramvik-start-fullscreen.txt");
    }
    // The variable and working directory are restored for the tests that follow.
    unsetenv("BRAMVIK_START_FULLSCREEN");
    ASSERT_EQ(chdir(old_cwd), 0);
    rmdir(dir);
}

TEST(Notice, KeepsAtMost199CharactersAndPrintsThemAsALine) {
    const std::string long_text(300, 'x');
    Notice notice;
    testing::internal::CaptureStdout();
    show_notice(notice, "%s", long_text.c_str());
    // 300 characters are cut to 199, then printed with a line break.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(199, 'x') + "\n");
    EXPECT_EQ(strlen(notice.text), 199u);
    EXPECT_EQ(notice.timer, 30);
}

TEST(Notice, StandsTwentyFramesThenSlidesDownTen) {
    std::vector<int> rows;
    // Rows for timers 30 down to 1: timers 30 to 11 stand at row 120, then timers 10 to 1 give
    // rows 121 to 130, one row lower per frame.
    for (int t = 30; t >= 1; --t) rows.push_back(notice_row(t));
    std::vector<int> expected(20, 120);
    for (int r = 121; r <= 130; ++r) expected.push_back(r);
    EXPECT_EQ(rows, expected);
}

// Every glyph: pixel (0, 0) in colour 9 and (1, 0) in colour 2.
SDL_Surface* dot_font() {
    // A 128 x 64 sheet of 8 x 8 cells, each cell with non-zero pixels only at its top-left and the
    // pixel beside it.
    return make_sheet(128, 64, [](int x, int y) { return y % 8 == 0 ? (x % 8 == 0 ? 9 : (x % 8 == 1 ? 2 : 0)) : 0; });
}

TEST(Notice, IsDrawnInABoxWithoutCameraAndCountsDown) {
    TestConsole t;
    t.set_sheets(nullptr, dot_font());
    // A camera offset is set so that drawing at the fixed rows below shows the notice ignores it.
    t.c.camera_x = 5;
    t.c.camera_y = 5;
    Notice notice;
    testing::internal::CaptureStdout();
    show_notice(notice, "ab");
    testing::internal::GetCapturedStdout();
    draw_notice(t.c, notice);
    EXPECT_EQ(notice.timer, 29);
    // The text dots sit on row 120, the notice row for timer 30, inside a box drawn in colour 6
    // from row 118 to 126; the expected picture shows each glyph's two dots as 7s.
    EXPECT_EQ(region(t.c.picture, 1, 117, 13, 11),
              ".............\n"
              ".66666666666.\n"
              ".60000000006.\n"
              ".60770077006.\n"
              ".60000000006.\n"
              ".60000000006.\n"
              ".60000000006.\n"
              ".60000000006.\n"
              ".60000000006.\n"
              ".66666666666.\n"
              ".............");
    // Near the end it slides below the picture: row 129 shows only the
    // box's top, row 130 nothing, and then the notice is gone.
    clear_picture(t.c.picture);
    // A timer of 2 puts the notice low enough that only the box's top edge is left in the picture.
    notice.timer = 2;
    draw_notice(t.c, notice);
    EXPECT_EQ(notice.timer, 1);
    EXPECT_EQ(region(t.c.picture, 1, 126, 13, 2), ".............\n.66666666666.");
    clear_picture(t.c.picture);
    draw_notice(t.c, notice);
    EXPECT_EQ(notice.timer, 0);
    // Drawn at timer 0 the notice leaves the picture untouched.
    draw_notice(t.c, notice);
    EXPECT_EQ(region(t.c.picture, 0, 100, 20, 28).find_first_not_of(".\n"), std::string::npos);
}

TEST(PauseBox, ShowsTheWordPausedInABoxAtTheTop) {
    TestConsole t;
    t.set_sheets(nullptr, dot_font());
    // A camera offset that must not move the box.
    t.c.camera_x = -7;
    draw_pause_box(t.c);
    // The expected box shows six glyphs, one per letter of the word, each marked by its pair of
    // dots.
    EXPECT_EQ(region(t.c.picture, 50, 6, 29, 11),
              ".............................\n"
              ".666666666666666666666666666.\n"
              ".600000000000000000000000006.\n"
              ".607700770077007700770077006.\n"
              ".600000000000000000000000006.\n"
              ".600000000000000000000000006.\n"
              ".600000000000000000000000006.\n"
              ".600000000000000000000000006.\n"
              ".600000000000000000000000006.\n"
              ".666666666666666666666666666.\n"
              ".............................");
}

}  // namespace
