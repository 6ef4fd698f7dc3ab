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
