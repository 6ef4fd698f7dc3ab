// The host core's rules that every program shares: the answers to the
// game's questions at and past their ranges, the playback lead-in, and the
// reset image taken once.
#include <gtest/gtest.h>
#include <limits.h>

#include <vector>

#include "answers.h"
#include "facts/buttons.h"
#include "facts/playback.h"
#include "facts/tiles.h"
#include "host_core.h"
#include "map_data.h"
#include "playback_file.h"
#include "state_image.h"
#include "torvane.h"

namespace {

// Button numbers are reduced to their low five bits before the word is tested. So 36, -28 and
// INT_MIN + 4 all reduce to 4 and are expected held like jump, 15 hits the 0x8000 bit, and 16 and
// -1 (which reduces to 31) hit bits the word lacks.
TEST(CoreAnswers, ButtonsAreBitsOfTheWordByNumberModulo32) {
    const uint16_t word = kJumpBit | 0x8000;
    struct Case {
        int button;
        int held;
    };
    for (const Case& k : std::vector<Case>{{TORVANE_BUTTON_JUMP, 1}, {TORVANE_BUTTON_DASH, 0}, {15, 1}, {16, 0},
                                          {31, 0}, {36, 1}, {-28, 1}, {INT_MIN + 4, 1}, {-1, 0}})
        EXPECT_EQ(button_answer(word, k.button), k.held) << "button " << k.button;
}

TEST(CoreAnswers, FlagsAreBitsOfTheTilesByteAndUnknownTilesHaveNone) {
    uint8_t flags[kTileCount] = {};
    // 0x11 sets bits 0 and 4 of tile 5 and 0x80 sets bit 7 of tile 127, the last tile; tiles
    // outside 0 to 127 and a null table answer 0.
    flags[5] = 0x11;
    flags[127] = 0x80;
    EXPECT_EQ(flag_answer(flags, 5, 0), 1);
    EXPECT_EQ(flag_answer(flags, 5, 4), 1);
    EXPECT_EQ(flag_answer(flags, 5, 1), 0);
    EXPECT_EQ(flag_answer(flags, 5, 32), 1) << "flag numbers wrap at 32 as button numbers do";
    EXPECT_EQ(flag_answer(flags, 5, 8), 0) << "a byte has no ninth bit";
    EXPECT_EQ(flag_answer(flags, 127, 7), 1);
    for (int tile : {128, -1, INT_MIN, 1000}) EXPECT_EQ(flag_answer(flags, tile, 0), 0) << tile;
    EXPECT_EQ(flag_answer(nullptr, 5, 0), 0);
}

TEST(CoreAnswers, CellsOffTheMapReadAsEmpty) {
    // Cells are stored row by row, so column 3 of row 2 is byte 2 * kMapColumns + 3; a coordinate
    // past any edge, or a null map, answers 0.
    EXPECT_EQ(tile_answer(kMountainMap, 3, 2), kMountainMap[2 * kMapColumns + 3]);
    EXPECT_EQ(tile_answer(kMountainMap, kMapColumns - 1, kMapRows - 1), kMountainMap[kMapBytes - 1]);
    for (const auto& cell : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {kMapColumns, 0}, {0, kMapRows}, {INT_MIN, INT_MIN}})
        EXPECT_EQ(tile_answer(kMountainMap, cell.first, cell.second), 0) << cell.first << "," << cell.second;
    EXPECT_EQ(tile_answer(nullptr, 1, 1), 0);
}

// Packs its trailing arguments into a va_list, the way a call from the game arrives; a question
// left unanswered returns -7, keeping it apart from 0 and 1 answers.
int ask(const GameAnswers& answers, int code, ...) {
    va_list args;
    va_start(args, code);
    int answer = -7;
    const bool answered = answer_question(answers, code, args, answer);
    va_end(args);
    return answered ? answer : -7;
}

TEST(CoreAnswers, AHeadlessHostAnswersTheThreeQuestionsAndNothingElse) {
    GameAnswers answers;
    answers.buttons = kDashBit;
    EXPECT_EQ(ask(answers, HOSTCALL_BUTTON, TORVANE_BUTTON_DASH), 1);
    EXPECT_EQ(ask(answers, HOSTCALL_TILE_GET, 7, 9), kMountainMap[9 * kMapColumns + 7]);
    EXPECT_EQ(ask(answers, HOSTCALL_TILE_FLAG, 127, 0), tile_flag_table[127] & 1);
    // Sound and music get no answer from a host without a window, which ask shows as -7.
    EXPECT_EQ(ask(answers, HOSTCALL_SOUND, 3), -7);
    EXPECT_EQ(ask(answers, HOSTCALL_MUSIC, 0, 0, 0), -7);
}

// Frame 0 holds kPlaybackFirstButtons alone, frames 1 to kPlaybackLeadFrames - 1 hold nothing, and
// frame n after that plays word n - kPlaybackLeadFrames, keeping the last word once the words run
// out.
TEST(PlaybackLeadIn, JumpAloneThenNothingThenTheWordsWithTheLastHeld) {
    const uint16_t words[] = {kRightBit, kRightBit | kJumpBit, kLeftBit};
    struct Case {
        long frame;
        uint16_t word;
    };
    for (const Case& k : std::vector<Case>{{0, kPlaybackFirstButtons},
                                           {1, 0},
                                           {kPlaybackLeadFrames - 1, 0},
                                           {kPlaybackLeadFrames, kRightBit},
                                           {kPlaybackLeadFrames + 1, kRightBit | kJumpBit},
                                           {kPlaybackLeadFrames + 2, kLeftBit},
                                           {kPlaybackLeadFrames + 500, kLeftBit}})
        EXPECT_EQ(playback_word_at(k.frame, words, 3), k.word) << "frame " << k.frame;
    EXPECT_EQ(playback_word_at(kPlaybackLeadFrames + 4, words, 0), 0) << "no words: nothing held";
    // lead_in_word writes its word only inside the lead-in, so past it the 99 must survive.
    uint16_t lead = 99;
    EXPECT_FALSE(lead_in_word(kPlaybackLeadFrames, lead));
    EXPECT_EQ(lead, 99) << "past the lead-in nothing is set";
}

TEST(PlaybackLeadIn, TheFileCursorPlaysTheSameWordsAsTheWholeFile) {
    // The text reads as 2, 18, 1 and -1, which becomes 0xFFFF as a 16-bit word; reading is
    // expected to stop at oops, so the 7 is never played.
    char text[] = "2,18, 1,\n-1,oops 7,";
    FILE* file = fmemopen(text, sizeof text - 1, "r");
    ASSERT_NE(file, nullptr);
    PlaybackCursor cursor;
    cursor.file = file;
    const uint16_t words[] = {2, 18, 1, 0xFFFF};
    // Eight frames past the lead-in goes beyond the four words, checking that the cursor also
    // holds the last word.
    for (long frame = 0; frame < kPlaybackLeadFrames + 8; ++frame)
        EXPECT_EQ(playback_next(cursor), playback_word_at(frame, words, 4)) << "frame " << frame;
    fclose(file);
}

// Answers 0 to every host call, so the game runs with no host behind it.
int quiet(int, ...) { return 0; }

TEST(ResetImage, IsTakenOnceAndEveryRestartBeginsFromIt) {
    Torvane_VC_set_call_func(quiet);
    ResetImage image;
    EXPECT_FALSE(image.taken());
    image.take();
    ASSERT_TRUE(image.taken());
    std::vector<uint8_t> first(image.bytes(), image.bytes() + kStateSize);
    Torvane_VC_seed_rng(3);
    Torvane_VC_begin();
    // Forty steps change the running state, so a take that replaced the image would no longer
    // match first.
    for (int i = 0; i < 40; ++i) Torvane_VC_step();
    image.take();  // a later take keeps the first image
    EXPECT_EQ(std::vector<uint8_t>(image.bytes(), image.bytes() + kStateSize), first);

    // restart must equal loading the first image, seeding and beginning, done here by hand and
    // compared byte for byte.
    image.restart(kPlaybackSeed);
    StateImage after_restart;
    after_restart.save();
    Torvane_VC_load_state(first.data());
    Torvane_VC_seed_rng(kPlaybackSeed);
    Torvane_VC_begin();
    StateImage by_hand;
    by_hand.save();
    EXPECT_EQ(memcmp(after_restart.bytes, by_hand.bytes, kStateSize), 0);
}

TEST(HostCore, LoadBeforeSaveDoesNothingAndResetUnpausesWithItsNotice) {
    Torvane_VC_set_call_func(quiet);
    HostCore core;
    testing::internal::CaptureStdout();
    core_begin(core, 5);
    // With nothing saved, loading fails, starts no notice and prints nothing, which is why the
    // captured output holds only three lines.
    EXPECT_FALSE(core_load_state(core));
    EXPECT_EQ(core.notice.timer, 0);
    core.paused = true;
    core_save_state(core);
    EXPECT_TRUE(core.paused) << "saving keeps the pause";
    EXPECT_TRUE(core_load_state(core));
    EXPECT_FALSE(core.paused);
    core.paused = true;
    core_reset(core, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "save state\nload state\nreset\n");
    EXPECT_FALSE(core.paused);
    EXPECT_EQ(core.notice.timer, kNoticeFrames);
}

TEST(HostCore, APausedPlaybackLeavesTheButtonsAndNoPlaybackLeavesThemToTheHost) {
    HostCore core;
    uint16_t buttons = 77;
    // Without a playback file the call returns false and the host keeps its own buttons.
    EXPECT_FALSE(playback_buttons(core, buttons));
    EXPECT_EQ(buttons, 77);
    char text[] = "5,";
    core.playback.file = fmemopen(text, 2, "r");
    ASSERT_NE(core.playback.file, nullptr);
    core.paused = true;
    EXPECT_TRUE(playback_buttons(core, buttons));
    EXPECT_EQ(buttons, 77) << "paused: the file is not read";
    core.paused = false;
    EXPECT_TRUE(playback_buttons(core, buttons));
    // The first read gives the lead-in's frame 0 word, not the 5 in the file.
    EXPECT_EQ(buttons, kPlaybackFirstButtons);
    fclose(core.playback.file);
}

}  // namespace
