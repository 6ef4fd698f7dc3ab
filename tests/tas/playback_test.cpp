// The playback file as the host reads it: numbers until the first thing
// that is not one, the last word held, the 80-frame lead-in.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "playback.h"

namespace {

using tas::PlaybackFile;

PlaybackFile parse(const std::string& text) { return tas::parse_playback(text.data(), text.size()); }

struct ParseCase {
    const char* text;
    std::vector<uint16_t> words;
    bool stopped_early;
    bool needs_separator;
};

TEST(Playback, ReadsNumbersLikeTheHost) {
    const ParseCase cases[] = {
        {"16,16,0,", {16, 16, 0}, false, false},
        {"", {}, false, false},
        {"  \n\t", {}, false, false},
        // No trailing comma, white space instead of commas, a sign.
        {"5", {5}, false, true},
        {"1 2\n3,\r\n4", {1, 2, 3, 4}, false, true},
        {"+7,-1,", {7, 65535}, false, false},
        // Only the low 16 bits count, however long the number.
        {"65552,", {16}, false, false},
        {"123456789012345678901234567890,", {0xad2}, false, false},
        // The first thing that is not a number ends the file.
        {"3,x,4,", {3}, true, false},
        {"3,,4,", {3}, true, false},
        {"3 ,4,", {3}, true, false},
        {"-,4,", {}, true, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("text: ") + c.text);
        const PlaybackFile f = parse(c.text);
        EXPECT_EQ(f.words, c.words);
        EXPECT_EQ(f.stopped_early, c.stopped_early);
        EXPECT_EQ(f.needs_separator, c.needs_separator);
    }
}

TEST(Playback, NotesAfterTheWordsAreToldApartFromStrayText) {
    // A movie's metadata follows its words in '#' lines: the reader stops
    // before them, and replay need not warn about them.
    const PlaybackFile notes = parse("3,9,\n# frames: 82\n# hash: 1,2,\n");
    EXPECT_EQ(notes.words, std::vector<uint16_t>({3, 9}));
    EXPECT_TRUE(notes.stopped_early);
    EXPECT_TRUE(notes.notes_follow);
    // Stray text is still stray even when a '#' comes later.
    const PlaybackFile stray = parse("3,x,\n# frames: 82\n");
    EXPECT_TRUE(stray.stopped_early);
    EXPECT_FALSE(stray.notes_follow);
    EXPECT_FALSE(parse("3,9,\n").notes_follow);
}

TEST(Playback, NulByteInTheMiddleEndsTheUsablePart) {
    const std::string text("2,\0" "9,", 5);
    const PlaybackFile f = parse(text);
    EXPECT_EQ(f.words, std::vector<uint16_t>({2}));
    EXPECT_TRUE(f.stopped_early);
    EXPECT_EQ(f.usable_bytes, 2u);
}

TEST(Playback, LeadInThenFileThenLastWordHeld) {
    const PlaybackFile f = parse("3,9,");
    EXPECT_EQ(tas::playback_word(f, 0), 16);
    EXPECT_EQ(tas::playback_word(f, 1), 0);
    EXPECT_EQ(tas::playback_word(f, 79), 0);
    EXPECT_EQ(tas::playback_word(f, 80), 3);
    EXPECT_EQ(tas::playback_word(f, 81), 9);
    EXPECT_EQ(tas::playback_word(f, 82), 9);
    EXPECT_EQ(tas::playback_word(f, 100000), 9);
    // An empty file holds what the lead-in left: nothing pressed.
    EXPECT_EQ(tas::playback_word(parse(""), 80), 0);
}

TEST(Playback, FormattedWordsReadBackTheSame) {
    std::vector<uint16_t> words;
    for (int i = 0; i < 40; ++i) words.push_back(static_cast<uint16_t>(i * 1637 % 65536));
    std::string text;
    tas::format_words(words.data(), words.size(), text);
    const PlaybackFile f = parse(text);
    EXPECT_EQ(f.words, words);
    EXPECT_FALSE(f.stopped_early);
    EXPECT_FALSE(f.needs_separator);
}

TEST(Playback, MissingFileAndDirectoryAreErrors) {
    PlaybackFile f;
    std::string error;
    EXPECT_FALSE(tas::load_playback("/nonexistent/run.txt", f, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    error.clear();
    EXPECT_FALSE(tas::load_playback("/", f, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

TEST(Playback, NumbersBeyondTheSixButtonsAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        int line;  // 0: every number is a button word
        const char* word;
    } cases[] = {
        {"0,63,+5,-0,\n# hash: 99999\n", 0, ""},
        {"1,2,\n3,64,\n", 2, "64"},
        {"1,\n\n-1,", 3, "-1"},
        // Its low 16 bits are 0: only the number read whole shows it.
        {"65536,", 1, "65536"},
        {"16,\n99999999999999999999999,", 2, "99999999999999999999999"},
        {"1" + std::string(30, '0') + ",", 1, "100000000000000000000..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = testing::TempDir() + "/tas_words.txt";
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(c.text.c_str(), f);
        fclose(f);
        PlaybackFile file;
        std::string error;
        EXPECT_EQ(tas::load_playback(path.c_str(), file, error), c.line == 0) << error;
        if (c.line == 0) continue;
        EXPECT_NE(error.find(path + ":" + std::to_string(c.line) + ": '" + c.word + "'"), std::string::npos) << error;
    }
}

TEST(Playback, TrailerFramesAndHashAreUpdatedAndTheRestKept) {
    const std::string rest =
        "\n# tarnhold-studio movie\n# build: plain\n# frames: 90\n# rerecords: 12\n# hash: 00000000000000ff\n"
        "# a note\n# author: A. Climber\n";
    const std::string updated = tas::update_trailer(rest, 120, "0123456789abcdef");
    EXPECT_EQ(updated,
              "# tarnhold-studio movie\n# build: plain\n# frames: 120\n# rerecords: 12\n# hash: 0123456789abcdef\n"
              "# a note\n# author: A. Climber\n");
    const tas::MovieTrailer t = tas::read_trailer(updated);
    EXPECT_EQ(t.frames, 120);
    EXPECT_EQ(t.rerecords, 12);
    EXPECT_EQ(t.author, "A. Climber");
    // Lines that are missing are added.
    EXPECT_EQ(tas::update_trailer("# author: B\n", 81, "ab"), "# author: B\n# frames: 81\n# hash: ab\n");
}
