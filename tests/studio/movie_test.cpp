// The movie file: words the host's reader plays, metadata after them that
// it never reaches, and the cut, record and timeline rules.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "playback_file.h"
#include "movie.h"

using namespace studio;

namespace {

// Every number the host's own reader takes from the text, in order.
std::vector<uint16_t> host_reads(const std::string& text) {
    std::vector<uint16_t> words;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    uint16_t w;
    while (f && read_playback_number(f, &w)) words.push_back(w);
    if (f) fclose(f);
    return words;
}

Movie movie_of(std::vector<uint16_t> words, long rerecords = 0) {
    Movie m;
    m.words = std::move(words);
    m.info.rerecords = rerecords;
    m.info.author = "tester";
    return m;
}

}  // namespace

TEST(MovieFile, HostReaderStopsBeforeTheMetadata) {
    // 33 words: the last line is partly filled, so the '#' lines follow a
    // line ending in a comma; and no words at all.
    std::vector<uint16_t> words;
    for (uint16_t i = 0; i < 33; ++i) words.push_back(static_cast<uint16_t>(i % 7 == 0 ? 16 : i % 64));
    for (const std::vector<uint16_t>& w : {words, std::vector<uint16_t>{}}) {
        const std::string text = format_movie(movie_of(w, 4), Build::Plain, 0x0123456789abcdefull);
        ASSERT_NE(text.find("# rerecords: 4\n"), std::string::npos) << text;
        EXPECT_EQ(host_reads(text), w) << text;
    }
}

TEST(MovieFile, MetadataReadsBack) {
    const std::string text = format_movie(movie_of({2, 2, 18, 0}, 7), Build::Anchored, 0xc0f6418b27435fe7ull);
    Movie m;
    std::string error;
    ASSERT_TRUE(parse_movie(text.data(), text.size(), m, error)) << error;
    EXPECT_EQ(m.words, (std::vector<uint16_t>{2, 2, 18, 0}));
    EXPECT_EQ(m.info.build, "anchored");
    EXPECT_EQ(m.info.rerecords, 7);
    EXPECT_EQ(m.info.frames, 84);
    EXPECT_EQ(m.info.hash, "c0f6418b27435fe7");
    EXPECT_EQ(m.info.author, "tester");
}

TEST(MovieFile, TextTheHostWouldNotPlayIsRefused) {
    struct Case {
        const char* text;
        bool ok;
        const char* message;
    } cases[] = {
        {"1,2,\n3,\n", true, ""},                        // a plain playback file
        {"", true, ""},
        {"1,2,\n\n# note\n\n# rerecords: 2\n", true, ""},  // blank lines and comments
        {"1,2,\nhello\n", false, "line 2: neither a button word nor a '#' line"},
        {"1,2,\n# build: plain\n3,\n", false, "line 3: button words after the '#' lines are never played"},
        {"1 ,2,\n", false, "line 1: neither a button word nor a '#' line"},  // a comma apart from its number
        // Bits beyond the six buttons, which the host would cut to 16 bits.
        {"1,2,\n3,99999999999999999999999,\n", false,
         "line 2: '99999999999999999999999' is not a button word (0 to 63, the six buttons)"},
        {"64,\n", false, "line 1: '64' is not a button word (0 to 63, the six buttons)"},
    };
    for (const Case& c : cases) {
        Movie m;
        std::string error;
        EXPECT_EQ(parse_movie(c.text, strlen(c.text), m, error), c.ok) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(MovieRules, WordsFollowTheHostsPlayback) {
    const Movie m = movie_of({5, 6});
    EXPECT_EQ(m.end_frame(), 82);
    EXPECT_EQ(m.word_for_frame(0), 16);  // the jump that starts the title
    EXPECT_EQ(m.word_for_frame(1), 0);
    EXPECT_EQ(m.word_for_frame(79), 0);
    EXPECT_EQ(m.word_for_frame(80), 5);
    EXPECT_EQ(m.word_for_frame(81), 6);
    EXPECT_EQ(m.word_for_frame(500), 6);  // the last word held
}

TEST(MovieRules, CutAndRecord) {
    Movie m = movie_of({1, 2, 3, 4, 5});
    m.cut(83);
    EXPECT_EQ(m.words, (std::vector<uint16_t>{1, 2, 3}));
    m.cut(90);  // past the end: nothing to cut
    EXPECT_EQ(m.words.size(), 3u);
    m.record(81, 9);  // rewrites frame 81 and drops what came after
    EXPECT_EQ(m.words, (std::vector<uint16_t>{1, 9}));
    m.record(84, 7);  // a gap plays as the last word held
    EXPECT_EQ(m.words, (std::vector<uint16_t>{1, 9, 9, 9, 7}));
    m.record(40, 33);  // the lead-in records nothing
    EXPECT_EQ(m.words.size(), 5u);
    m.cut(30);  // a cut in the lead-in leaves no words, and the lead-in
    EXPECT_TRUE(m.words.empty());
    EXPECT_EQ(m.end_frame(), 80);
}

TEST(MovieRules, TimelineOfASavedState) {
    const Movie m = movie_of({1, 2, 3, 4});
    struct Case {
        long frame;
        std::vector<uint16_t> words;
        bool on;
    } cases[] = {
        {0, {}, true},       {79, {}, true},         {80, {}, true},
        {82, {1, 2}, true},  {84, {1, 2, 3, 4}, true},
        {82, {1, 5}, false},           // another branch
        {85, {1, 2, 3, 4, 4}, false},  // past the movie's end
        {83, {1, 2}, false},           // words that do not reach the frame
        {-1, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(on_timeline(m, c.frame, c.words), c.on) << c.frame;
}

TEST(MovieFile, WrittenAtomically) {
    char dir_template[] = "/tmp/studio_movie_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string path = dir + "/run.txt";
    std::string error;
    ASSERT_TRUE(write_file_atomically(path, "1,2,\n", 5, error)) << error;
    ASSERT_TRUE(write_file_atomically(path, "3,\n", 3, error)) << error;
    Movie m;
    ASSERT_TRUE(load_movie(path.c_str(), m, error)) << error;
    EXPECT_EQ(m.words, std::vector<uint16_t>{3});
    struct stat st;
    EXPECT_NE(stat((path + ".writing").c_str(), &st), 0) << "the temporary file is left behind";

    EXPECT_FALSE(write_file_atomically(dir + "/no/such/dir/run.txt", "1,", 2, error));
    EXPECT_NE(error.find("no/such/dir/run.txt.writing"), std::string::npos) << error;
    EXPECT_FALSE(load_movie((dir + "/missing.txt").c_str(), m, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    remove(path.c_str());
    rmdir(dir.c_str());
}
