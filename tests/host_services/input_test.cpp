// Input: keyboard and stick to the button word, controller actions on
// rising edges, and the input configuration file.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "input.h"

namespace {

// Masks of the game's button word, one bit per INPUT_* position.
constexpr uint16_t kLeft = 1u << INPUT_LEFT;
constexpr uint16_t kRight = 1u << INPUT_RIGHT;
constexpr uint16_t kUp = 1u << INPUT_UP;
constexpr uint16_t kDown = 1u << INPUT_DOWN;
constexpr uint16_t kJump = 1u << INPUT_JUMP;
constexpr uint16_t kDash = 1u << INPUT_DASH;
constexpr uint16_t kSave = 1u << INPUT_SAVE;
constexpr uint16_t kLoad = 1u << INPUT_LOAD;
constexpr uint16_t kExit = 1u << INPUT_EXIT;
constexpr uint16_t kPause = 1u << INPUT_PAUSE;

// Bit b of the controller's pressed-button word, in the layout mapped_buttons reads.
constexpr uint32_t pressed(SDL_GameControllerButton b) { return 1u << b; }

// The text load_input_cfg writes when the file is missing: a '#' comment line, then one action
// word, a space, a tab and an SDL button name per line.
const char kDefaultFile[] =
    "# in-game \tcontroller\n"
    "left \tdpleft\n"
    "right \tdpright\n"
    "up \tdpup\n"
    "down \tdpdown\n"
    "jump \ta\n"
    "dash \tb\n"
    "save \tleftshoulder\n"
    "load \trightshoulder\n"
    "exit \tguide\n"
    "pause \tstart\n";

// Returns "" when the file cannot be opened; reads in binary so NUL bytes are kept.
std::string read_file(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

// Reads text (which may hold NUL bytes) as a configuration file into map.
int read_cfg_text(const std::string& text, ControllerMapping map[kControllerMapSize]) {
    // A real FILE lets read_input_cfg see the exact bytes, NULs included; rewind puts the read
    // position back at the start.
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    const int count = read_input_cfg(f, map);
    fclose(f);
    return count;
}

// Counts '\n' characters, one per printed message line.
int count_lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

class InputCfg : public ::testing::Test {
protected:
    // A fresh directory per test; the environment variable points the configuration path at
    // cfg.txt inside it, and the map is filled with 99s so any entry a read does not write shows
    // up.
    void SetUp() override {
        char pattern[] = "/tmp/torvane-input-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/cfg.txt";
        setenv("BRAMVIK_INPUT_CFG_PATH", path_.c_str(), 1);
        // Stale entries that a read must not leave behind.
        for (ControllerMapping& m : map_) m = {99, 99};
    }
    // Unsetting the variable sends later tests back to the default path.
    void TearDown() override {
        unsetenv("BRAMVIK_INPUT_CFG_PATH");
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_, path_;
    // One slot more than the mappings it can take: the slot at kMaxControllerMappings only ever
    // holds the end marker.
    ControllerMapping map_[kControllerMapSize];
    Input input_;
};

// Entry i pairs the SDL button value of the i-th default line (dpleft 13, dpright 14, dpup 11,
// dpdown 12, a 0, b 1, leftshoulder 9, rightshoulder 10, guide 5, start 6) with action i, followed
// by an end marker.
void expect_default_map(const ControllerMapping map[kControllerMapSize]) {
    const ControllerMapping expected[] = {
        {13, 0}, {14, 1}, {11, 2}, {12, 3}, {0, 4}, {1, 5}, {9, 6}, {10, 7}, {5, 8}, {6, 9}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(map[i].button, expected[i].button) << "entry " << i;
        EXPECT_EQ(map[i].action, expected[i].action) << "entry " << i;
    }
    EXPECT_EQ(map[10].action, INPUT_NONE);
}

TEST_F(InputCfg, MissingFileIsCreatedWithDefaultsAndReadsBackToThem) {
    testing::internal::CaptureStdout();
    // The first load creates the file and prints one message; the second, after the map is spoiled
    // with 99s, reads the file back, printing one "input cfg:" line per mapping and leaving the
    // file unchanged.
    load_input_cfg(input_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "creating bramvik-input-cfg.txt with default button mappings\n");
    EXPECT_EQ(read_file(path_), kDefaultFile);
    expect_default_map(input_.controller_map);

    for (ControllerMapping& m : input_.controller_map) m = {99, 99};
    testing::internal::CaptureStdout();
    load_input_cfg(input_);
    const std::string messages = testing::internal::GetCapturedStdout();
    expect_default_map(input_.controller_map);
    EXPECT_EQ(count_lines(messages), 10);
    EXPECT_NE(messages.find("input cfg: left -> dpleft\n"), std::string::npos);
    EXPECT_NE(messages.find("input cfg: pause -> start\n"), std::string::npos);
    EXPECT_EQ(read_file(path_), kDefaultFile) << "an existing file is only read";
}

TEST_F(InputCfg, NeitherReadableNorCreatableKeepsDefaultsSilently) {
    // A directory opens for reading but gives a read error at once.
    for (const char* path : {"/nonexistent-torvane-dir/cfg.txt", "", dir_.c_str()}) {
        setenv("BRAMVIK_INPUT_CFG_PATH", path, 1);
        EXPECT_STREQ(input_cfg_path(), path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        load_input_cfg(input_);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        expect_default_map(input_.controller_map);
    }
    unsetenv("BRAMVIK_INPUT_CFG_PATH");
    // With the variable unset, the path falls back to the plain file name.
    EXPECT_STREQ(input_cfg_path(), "bramvik-input-cfg.txt");
}

TEST_F(InputCfg, ReadErrorLeavesTheMapAsItWas) {
    FILE* directory = fopen(dir_.c_str(), "r");
    ASSERT_NE(directory, nullptr);
    // A read error returns -1 before anything is written: every entry, the end marker slot
    // included, keeps its 99s.
    EXPECT_EQ(read_input_cfg(directory, map_), -1);
    fclose(directory);
    for (const ControllerMapping& m : map_) {
        EXPECT_EQ(m.button, 99);
        EXPECT_EQ(m.action, 99);
    }
}

TEST_F(InputCfg, ActionWordsIgnoreCaseAndTheMessageRepeatsThemAsWritten) {
    testing::internal::CaptureStdout();
    // Action words match in any case and the message repeats both words as written; "B" in
    // capitals still reaches button B. The third entry becomes the end marker.
    EXPECT_EQ(read_cfg_text("JUMP x\nDaSh B\n", map_), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "input cfg: JUMP -> x\ninput cfg: DaSh -> B\n");
    EXPECT_EQ(map_[0].button, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(map_[0].action, INPUT_JUMP);
    EXPECT_EQ(map_[1].button, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(map_[1].action, INPUT_DASH);
    EXPECT_EQ(map_[2].action, INPUT_NONE);
}

TEST_F(InputCfg, TwoButtonsForOneActionBothPressIt) {
    testing::internal::CaptureStdout();
    // Two lines for one action make two entries, so either button sets kJump while an unmapped
    // button sets nothing.
    ASSERT_EQ(read_cfg_text("jump a\njump x\n", map_), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mapped_buttons(map_, pressed(SDL_CONTROLLER_BUTTON_A)), kJump);
    EXPECT_EQ(mapped_buttons(map_, pressed(SDL_CONTROLLER_BUTTON_X)), kJump);
    EXPECT_EQ(mapped_buttons(map_, pressed(SDL_CONTROLLER_BUTTON_B)), 0);
}

TEST_F(InputCfg, FortyLinesGiveTheFirstTwentyNineMappings) {
    std::string text;
    const char* buttons[] = {"a", "b", "x", "y"};
    for (int i = 0; i < 40; ++i) {
        text += i < 29 ? "jump " : "dash ";
        text += buttons[i % 4];
        text += "\n";
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_cfg_text(text, map_), 29);
    EXPECT_EQ(count_lines(testing::internal::GetCapturedStdout()), 29);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(map_[i].action, INPUT_JUMP) << "entry " << i;
    EXPECT_EQ(map_[28].button, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(map_[29].action, INPUT_NONE);
    EXPECT_EQ(mapped_buttons(map_, 0xFFFFFFFFu), kJump);
}

TEST_F(InputCfg, LastLineWithoutLineBreakIsUsed) {
    testing::internal::CaptureStdout();
    // The comment line makes no entry, so the unterminated "dash b" is the second mapping.
    EXPECT_EQ(read_cfg_text("# mine\njump a\ndash b", map_), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(map_[1].button, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(map_[1].action, INPUT_DASH);
}

TEST_F(InputCfg, OnlyCommentsLeaveNoButtonMappings) {
    // Only '#' lines give zero mappings, so the end marker lands in entry 0 and no pressed button
    // maps to anything.
    EXPECT_EQ(read_cfg_text("# in-game \tcontroller\n#jump a\n", map_), 0);
    EXPECT_EQ(map_[0].action, INPUT_NONE);
    EXPECT_EQ(mapped_buttons(map_, 0xFFFFFFFFu), 0);
}

// count is the expected return; button and action are checked only when count is above 0.
struct CfgCase {
    const char* name;
    std::string text;
    int count;
    int32_t button;  // of the first mapping, when there is one
    uint16_t action;
};

TEST_F(InputCfg, AnyLineGetsADefinedAnswer) {
    std::string noise;
    // Bytes 1..255 repeating, never a NUL, so the whole 5000 bytes reach the reader.
    for (int i = 0; i < 5000; ++i) noise += static_cast<char>(1 + i % 255);
    const std::vector<CfgCase> cases = {
        {"empty file", "", 0, 0, 0},
        {"blank line", "\n\n", 0, 0, 0},
        {"one word", "jump\n", 0, 0, 0},
        {"unknown action", "fly a\n", 0, 0, 0},
        {"comment only at column 0", " # jump a\n", 0, 0, 0},
        {"tab separated", "jump\ta\n", 1, SDL_CONTROLLER_BUTTON_A, INPUT_JUMP},
        {"surrounding blanks", "   dash \t  b   \r\n", 1, SDL_CONTROLLER_BUTTON_B, INPUT_DASH},
        {"extra words ignored", "up dpup dpdown\n", 1, SDL_CONTROLLER_BUTTON_DPAD_UP, INPUT_UP},
        {"unknown button never fires", "jump banana\n", 1, SDL_CONTROLLER_BUTTON_INVALID, INPUT_JUMP},
        {"NUL ends the line's text", std::string("jump\0a\n", 7), 0, 0, 0},
        {"long first word is split", std::string(40, 'j') + " a\n", 0, 0, 0},
        {"long line read in pieces", std::string(148, 'q') + " dash b\n", 1, SDL_CONTROLLER_BUTTON_B,
         INPUT_DASH},
        {"word of 31 letters after an action", "exit " + std::string(31, 'a') + "\n", 1,
         SDL_CONTROLLER_BUTTON_INVALID, INPUT_EXIT},
        {"5000 bytes of noise", noise, 0, 0, 0},
    };
    // Each case starts from a map of 99s, so the end marker at map_[count] must come from this
    // read alone. In the long-line case the 148 q's do not swallow " dash b", which still gives
    // one mapping.
    for (const CfgCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (ControllerMapping& m : map_) m = {99, 99};
        testing::internal::CaptureStdout();
        EXPECT_EQ(read_cfg_text(c.text, map_), c.count);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(map_[c.count].action, INPUT_NONE);
        if (c.count > 0) {
            EXPECT_EQ(map_[0].button, c.button);
            EXPECT_EQ(map_[0].action, c.action);
        }
    }
}

TEST_F(InputCfg, AMappingNeverLandsOnTheEndMarkerSlot) {
    // The end marker slot is preset with button 7; a full count must be refused, leave count as it
    // was, and keep that slot's action INPUT_NONE. A negative count is refused too.
    map_[kMaxControllerMappings] = {7, INPUT_NONE};
    int count = kMaxControllerMappings;
    EXPECT_FALSE(parse_input_cfg_line("jump a", map_, &count));
    EXPECT_EQ(count, kMaxControllerMappings);
    EXPECT_EQ(map_[kMaxControllerMappings].action, INPUT_NONE);
    count = -1;
    EXPECT_FALSE(parse_input_cfg_line("jump a", map_, &count));
}

TEST(InputKeyboard, KeysSetTheirGameButtons) {
    struct Case {
        SDL_Scancode key;
        uint16_t buttons;
    };
    // Arrows give directions; Z, C and N give jump; X, V and F18 give dash; M, S, Escape and Left
    // Shift give nothing.
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, kLeft}, {SDL_SCANCODE_RIGHT, kRight}, {SDL_SCANCODE_UP, kUp},
        {SDL_SCANCODE_DOWN, kDown}, {SDL_SCANCODE_Z, kJump},      {SDL_SCANCODE_C, kJump},
        {SDL_SCANCODE_N, kJump},    {SDL_SCANCODE_X, kDash},      {SDL_SCANCODE_V, kDash},
        {SDL_SCANCODE_F18, kDash},  {SDL_SCANCODE_M, 0},          {SDL_SCANCODE_S, 0},
        {SDL_SCANCODE_ESCAPE, 0},   {SDL_SCANCODE_LSHIFT, 0},
    };
    for (const Case& c : cases) {
        Uint8 keys[SDL_NUM_SCANCODES] = {};
        keys[c.key] = 1;
        EXPECT_EQ(keyboard_buttons(keys, SDL_NUM_SCANCODES), c.buttons) << "scancode " << c.key;
    }
}

TEST(InputKeyboard, NeverSetsTheControllerActionsAndStaysInsideTheArray) {
    Uint8 keys[SDL_NUM_SCANCODES];
    // With every key down only the six game buttons come out, never save, load, exit or pause.
    memset(keys, 1, sizeof keys);
    EXPECT_EQ(keyboard_buttons(keys, SDL_NUM_SCANCODES), kLeft | kRight | kUp | kDown | kJump | kDash);
    // A short state array: only the keys inside it count (ASan checks the rest).
    Uint8 short_keys[30];
    memset(short_keys, 1, sizeof short_keys);
    // SDL scancodes below 30 are the letters A to Z, so Z, C, N (jump) and X, V (dash) fall inside
    // 30 entries while arrows and F18 lie beyond.
    EXPECT_EQ(keyboard_buttons(short_keys, 30), kJump | kDash);
    EXPECT_EQ(keyboard_buttons(nullptr, 0), 0);
}

TEST(InputStick, HalfDeflectionIsInclusiveOnEachSide) {
    struct Case {
        int16_t x, y;
        uint16_t buttons;
    };
    // The threshold is a magnitude of 16384 on each side: -16384 is left and -16383 nothing;
    // negative y is up, and the extremes give a diagonal.
    const Case cases[] = {
        {-16383, 0, 0},       {-16384, 0, kLeft},           {16383, 0, 0},
        {16384, 0, kRight},   {0, -16383, 0},               {0, -16384, kUp},
        {0, 16383, 0},        {0, 16384, kDown},            {-32768, 32767, kLeft | kDown},
        {32767, -32768, kRight | kUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stick_buttons(c.x, c.y), c.buttons) << "x " << c.x << " y " << c.y;
}

TEST(InputMapping, OnlyEntriesBeforeTheEndMarkerWithRealButtonsAndActionsCount) {
    ControllerMapping map[kControllerMapSize];
    for (ControllerMapping& m : map) m = {SDL_CONTROLLER_BUTTON_A, INPUT_DASH};
    // A full table without an end marker is read to its last entry only.
    EXPECT_EQ(mapped_buttons(map, pressed(SDL_CONTROLLER_BUTTON_A)), kDash);

    // Button -1, 40 (past the controller's buttons) and 255 (past a 32-bit word) are skipped, as
    // is action 200; X with INPUT_NONE ends the table, so the B entry after it is never read and
    // only kLeft remains.
    map[0] = {-1, INPUT_JUMP};
    map[1] = {40, INPUT_JUMP};
    map[2] = {255, INPUT_JUMP};
    map[3] = {SDL_CONTROLLER_BUTTON_Y, 200};  // not an action
    map[4] = {SDL_CONTROLLER_BUTTON_X, INPUT_LEFT};
    map[5] = {SDL_CONTROLLER_BUTTON_X, INPUT_NONE};
    map[6] = {SDL_CONTROLLER_BUTTON_B, INPUT_UP};
    EXPECT_EQ(mapped_buttons(map, 0xFFFFFFFFu), kLeft);
}

TEST(InputButton, AnswersOneBitOfTheWordModulo32) {
    Input input;
    // kJump is bit 4. Index 36 & 31 = 4 gives 1; -1 & 31 = 31 lies above the 16-bit word and gives
    // 0; INT32_MIN & 31 = 0 reads bit 0 of 0xFFFF.
    input.button_state = kJump;
    EXPECT_EQ(input_button(input, 4), 1);
    EXPECT_EQ(input_button(input, 36), 1);
    EXPECT_EQ(input_button(input, 5), 0);
    EXPECT_EQ(input_button(input, -1), 0);
    input.button_state = 0xFFFF;  // a playback word is taken whole
    EXPECT_EQ(input_button(input, 15), 1);
    EXPECT_EQ(input_button(input, 16), 0);
    EXPECT_EQ(input_button(input, 31), 0);
    EXPECT_EQ(input_button(input, INT32_MIN), 1);  // bit 0
}

TEST(InputFrame, BeginFrameRemembersAndClearsTheWord) {
    Input input;
    input.button_state = kPause | kJump;
    // The old word is kept for edge checks before being cleared for the new frame.
    input_begin_frame(input);
    EXPECT_EQ(input.previous_button_state, kPause | kJump);
    EXPECT_EQ(input.button_state, 0);
}

// Runs controller_action over successive frames' words.
std::vector<uint16_t> actions_for(const std::vector<uint16_t>& frames, bool have_saved_state) {
    std::vector<uint16_t> fired;
    // Starting from 0, a button already held in the first frame counts as a new press.
    uint16_t previous = 0;
    for (uint16_t now : frames) {
        fired.push_back(controller_action(now, previous, have_saved_state));
        previous = now;
    }
    return fired;
}

TEST(InputActions, FireOnRisingEdgesOnlyOnePerFrame) {
    constexpr uint16_t N = INPUT_NONE;
    struct Case {
        const char* name;
        std::vector<uint16_t> frames;
        bool have_saved_state;
        std::vector<uint16_t> fired;
    };
    // The cases set the order pause, exit, save, load. A button held across frames fires once;
    // exit still held after a pause does not fire until released and pressed again, and load fires
    // only with a saved state.
    const Case cases[] = {
        {"save held saves once, a new press saves again",
         {kSave, kSave, kSave, 0, kSave}, false, {INPUT_SAVE, N, N, N, INPUT_SAVE}},
        {"pause and exit together pause only; exit must be pressed anew",
         {kPause | kExit, kExit, 0, kExit}, false, {INPUT_PAUSE, N, N, INPUT_EXIT}},
        {"load needs a saved state", {kLoad, 0, kLoad}, false, {N, N, N}},
        {"load with a saved state", {kLoad, kLoad}, true, {INPUT_LOAD, N}},
        {"save before load", {kSave | kLoad}, true, {INPUT_SAVE}},
        {"exit before save", {kSave | kExit}, true, {INPUT_EXIT}},
        {"game buttons fire nothing", {0x3F, 0}, true, {N, N}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions_for(c.frames, c.have_saved_state), c.fired) << c.name;
}

// The controller path through SDL, on a virtual controller.
class InputController : public ::testing::Test {
protected:
    // TearDown closes the controller and detaches virtual joysticks until none remain or a detach
    // fails, so the next test starts with no controller.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (input_.game_controller) SDL_GameControllerClose(input_.game_controller);
        input_.game_controller = nullptr;
        while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0) {
        }
        SDL_Quit();
    }
    static int attach() {
        // A virtual game controller with every SDL axis and button and no hats; the result is its
        // device index, or negative on failure.
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    }
    // One frame's controller steps as the frame loop runs them.
    void frame() {
        // Clears the word, lets SDL refresh the controller state, then reads it, in the frame
        // loop's order.
        input_begin_frame(input_);
        SDL_GameControllerUpdate();
        controller_update(input_);
    }
    Input input_;
};

TEST_F(InputController, WithoutAControllerLooksThirtyTimesThenNeverAgain) {
    ASSERT_EQ(SDL_NumJoysticks(), 0);
    testing::internal::CaptureStdout();
    // 40 frames print exactly 30 discovery lines, and the attempt counter ends at 0.
    for (int i = 0; i < 40; ++i) frame();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected;
    for (int i = 0; i < 30; ++i) expected += "sdl reports 0 controllers\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(input_.controller_attempts, 0);

    // Plugged in too late: never used.
    const int index = attach();
    ASSERT_GE(index, 0);
    testing::internal::CaptureStdout();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(input_.game_controller, nullptr);
}

TEST_F(InputController, PickedControllerIsSampledInTheSameFrame) {
    const int index = attach();
    ASSERT_GE(index, 0);
    // A presses jump and START pause; x at -16384 reaches left while y at 16383 stays short of
    // down.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 16383);

    testing::internal::CaptureStdout();
    frame();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("sdl reports 1 controllers\npicked controller: '") +
                       SDL_GameControllerName(input_.game_controller) + "'\n");
    EXPECT_EQ(input_.button_state, kJump | kPause | kLeft);
    EXPECT_EQ(controller_action(input_.button_state, input_.previous_button_state, false), INPUT_PAUSE);
    // Being picked in the first frame uses one attempt, and the buttons are read in that same
    // frame.
    EXPECT_EQ(input_.controller_attempts, kControllerAttempts - 1);

    // Kept: no more discovery, the held pause does not fire again.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    testing::internal::CaptureStdout();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(input_.button_state, kPause | kLeft | kDown);
    EXPECT_EQ(controller_action(input_.button_state, input_.previous_button_state, false), INPUT_NONE);
    EXPECT_EQ(input_.controller_attempts, kControllerAttempts - 1);
    SDL_JoystickClose(stick);
}

TEST_F(InputController, AConfigurationWithoutMappingsLeavesTheStickOnly) {
    // An end marker in entry 0 leaves no mappings, so with every button pressed only the stick's
    // right comes through.
    input_.controller_map[0].action = INPUT_NONE;
    const int index = attach();
    ASSERT_GE(index, 0);
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(stick, b, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    testing::internal::CaptureStdout();
    frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(input_.button_state, kRight);
    SDL_JoystickClose(stick);
}

}  // namespace
