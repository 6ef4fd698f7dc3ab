// The movie file: words the host's reader plays, metadata after them that
// it never reaches, and the cut, record and timeline rules.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "playback.h"
#include "playback_file.h"
#include "movie.h"

using namespace studio;

namespace {

// Every number the host's own reader takes from the text, in order.
std::vector<uint16_t> host_reads(const std::string& text) {
    // Reads with the host's own read_playback_number until it returns false; if fmemopen fails,
    // the result is empty.
    std::vector<uint16_t> words;
    // fmemopen takes a non-const buffer, but the stream is opened for reading only.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    uint16_t w;
    while (f && read_playback_number(f, &w)) words.push_back(w);
    if (f) fclose(f);
    return words;
}

// A movie with only its words, rerecords and author set, as the tests format and parse it.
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
    // Word values stay within 0 to 63: 16 on every seventh word, and otherwise the index, which is
    // under 33.
    for (uint16_t i = 0; i < 33; ++i) words.push_back(static_cast<uint16_t>(i % 7 == 0 ? 16 : i % 64));
    for (const std::vector<uint16_t>& w : {words, std::vector<uint16_t>{}}) {
        // Formatted with rerecords 4, so a '#' metadata line must be present, yet the reader must
        // still return exactly the words and stop before that line. The empty list checks that
        // metadata with no words ahead of it is not read as words.
        const std::string text = format_movie(movie_of(w, 4), Build::Plain, 0x0123456789abcdefull);
        ASSERT_NE(text.find("# rerecords: 4\n"), std::string::npos) << text;
        EXPECT_EQ(host_reads(text), w) << text;
    }
}

// Traced: four words after the 80-frame lead-in give 84 frames. The Anchored build is written as
// "anchored", and the hash as sixteen lowercase hex digits of the 64-bit value.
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

// A text is accepted only if the host would play the same words. On success the error stays empty;
// on failure it names the line and the reason.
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

// The first word drives frame 80, so two words end at 82. The lead-in plays 16 on frame 0 and 0
// after it, and frames past the end replay the last word.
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

// cut(f) keeps the words for frames before f: cut(83) keeps those of frames 80, 81 and 82.
// record(f, w) writes the word of frame f and drops later ones; record(84, 7) on two words fills
// frames 82 and 83 with the last word, 9, before appending 7.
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
    // With no words, the movie ends where the lead-in does.
    EXPECT_EQ(m.end_frame(), 80);
}

// A saved state at frame f is on the timeline when its words are a start of the movie's words and
// number exactly f - 80. So frame 82 needs two words and frame 83 needs three. Lead-in frames need
// none, and a frame past the movie's end of 84 is off the timeline.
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

// Two writes to the same path: the second replaces the first whole, and the checks expect no file
// named with .writing next to it.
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

    // When the directory is missing, the error names the temporary .writing path that could not be
    // made.
    EXPECT_FALSE(write_file_atomically(dir + "/no/such/dir/run.txt", "1,", 2, error));
    EXPECT_NE(error.find("no/such/dir/run.txt.writing"), std::string::npos) << error;
    EXPECT_FALSE(load_movie((dir + "/missing.txt").c_str(), m, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    remove(path.c_str());
    rmdir(dir.c_str());
}

// Markers stay sorted by frame, one per frame, with their text trimmed to one line. set_marker
// returns whether anything changed: the same text again changes nothing and new text replaces.
// Empty or blank text removes the marker, or does nothing where there is none.
TEST(Markers, SetReplaceRemoveAndStepBetween) {
    std::vector<Marker> markers;
    const struct {
        long frame;
        const char* text;
        bool changes;
        std::vector<Marker> after;
    } steps[] = {
        {300, "top of the wall", true, {{300, "top of the wall"}}},
        {120, "  first jump\n", true, {{120, "first jump"}, {300, "top of the wall"}}},  // one line, trimmed
        {300, "top of the wall", false, {{120, "first jump"}, {300, "top of the wall"}}},
        {300, "wall top", true, {{120, "first jump"}, {300, "wall top"}}},  // one marker a frame
        {200, "", false, {{120, "first jump"}, {300, "wall top"}}},
        {120, " ", true, {{300, "wall top"}}},  // empty text removes it
        {90, "dash", true, {{90, "dash"}, {300, "wall top"}}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(std::string(st.text) + " on " + std::to_string(st.frame));
        EXPECT_EQ(set_marker(markers, st.frame, st.text), st.changes);
        EXPECT_EQ(markers, st.after);
    }
    const struct {
        long from;
        int direction;
        long to;
    } moves[] = {{0, 1, 90}, {90, 1, 300}, {150, 1, 300}, {300, 1, -1}, {301, -1, 300}, {300, -1, 90}, {90, -1, -1}};
    for (const auto& m : moves) EXPECT_EQ(next_marker(markers, m.from, m.direction), m.to) << m.from << " " << m.direction;
    // marker_at matches the exact frame only.
    ASSERT_NE(marker_at(markers, 90), nullptr);
    EXPECT_EQ(marker_at(markers, 91), nullptr);
}

// The main words end at frame 90, which is 80 plus ten. The slow branch holds 2 forty times, then
// from index 40 a 16 where the index divides by 3 and a 1 elsewhere. So 40 and 41 give 1*2, 42
// gives 16, and so on, which is the run form checked below.
TEST(Branches, SavedWithTheMovieWhereTheReadersNeverLook) {
    Movie m = movie_of({2, 2, 2, 18, 18, 0, 0, 0, 0, 32}, 9);
    m.markers = {{82, "first jump"}, {89, "the dash"}};
    Branch slow;
    slow.name = "slow route";
    slow.rerecords = 4;
    for (int i = 0; i < 70; ++i) slow.words.push_back(static_cast<uint16_t>(i < 40 ? 2 : i % 3 == 0 ? 16 : 1));
    slow.markers = {{85, "first jump"}};
    Branch empty;
    empty.name = "nothing";
    m.branches = {slow, empty};
    m.branch_name = "fast";

    const std::string text = format_movie(m, Build::Plain, 0x0123456789abcdefull);
    EXPECT_EQ(host_reads(text), m.words) << "the branches are never played:\n" << text;
    // The shared playback parser stops at the same place as the host reader, and its trailer
    // reader finds frames and rerecords in what follows.
    const tas::PlaybackFile file = tas::parse_playback(text.data(), text.size());
    EXPECT_EQ(file.words, m.words);
    const tas::MovieTrailer trailer = tas::read_trailer(file.rest);
    EXPECT_EQ(trailer.frames, 90);
    EXPECT_EQ(trailer.rerecords, 9);
    EXPECT_NE(text.find("# branch-words: 2*40,1*2,16,1*2,16,"), std::string::npos) << "runs are written once:\n" << text;

    Movie back;
    std::string error;
    // Parsing gives back the markers, branch names, words, rerecords and branch markers as they
    // were written.
    ASSERT_TRUE(parse_movie(text.data(), text.size(), back, error)) << error;
    EXPECT_EQ(back.words, m.words);
    EXPECT_EQ(back.markers, m.markers);
    EXPECT_EQ(back.branch_name, "fast");
    ASSERT_EQ(back.branches.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.branches[i].name, m.branches[i].name);
        EXPECT_EQ(back.branches[i].words, m.branches[i].words);
        EXPECT_EQ(back.branches[i].rerecords, m.branches[i].rerecords);
        EXPECT_EQ(back.branches[i].markers, m.branches[i].markers);
    }
    // Written again, nothing is lost or moved.
    EXPECT_EQ(format_movie(back, Build::Plain, 0x0123456789abcdefull), text);
}

// Each text has one line that could not be kept on writing back, and each is refused with a
// message naming that line. A count of 0, an empty entry between commas and a word of 64 are all
// refused the same way.
TEST(Branches, LinesThatWouldBeLostOnWritingAreRefused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1,\n# marker: 90\n", "line 2: a marker is a frame and a line of text"},
        {"1,\n# marker: x top\n", "line 2: a marker is a frame and a line of text"},
        {"1,\n# branch-words: 1,2\n", "line 2: a branch-words line before any branch line"},
        {"1,\n# branch: 3 b\n# branch-words: 1,64\n",
         "line 3: branch words are button words (0 to 63), a run of one as WORD*COUNT, between commas"},
        {"1,\n# branch: 3 b\n# branch-words: 1*0\n",
         "line 3: branch words are button words (0 to 63), a run of one as WORD*COUNT, between commas"},
        {"1,\n# branch: 3 b\n# branch-words: 1,,2\n",
         "line 3: branch words are button words (0 to 63), a run of one as WORD*COUNT, between commas"},
        {"1,\n# branch: b\n", "line 2: a branch line is its rerecords and its name"},
        {"1,\n# branch-marker: 3 b\n", "line 2: a branch-marker line before any branch line"},
    };
    for (const auto& c : cases) {
        Movie m;
        std::string error;
        EXPECT_FALSE(parse_movie(c.text, strlen(c.text), m, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// The main movie ends at 85 and the branch at 83. Marker texts are matched across rows: the
// movie's own come first in order, then those only a branch has. Each row gives the frame of each
// text, or -1 where it lacks it.
TEST(Branches, SwitchingSwapsAndComparingMeetsAtTheMarkers) {
    Movie m = movie_of({2, 2, 2, 2, 2}, 3);
    m.markers = {{82, "ledge"}, {84, "wall"}};
    Branch other;
    other.name = "b";
    other.words = {2, 2, 2};
    other.rerecords = 7;
    other.markers = {{81, "ledge"}, {83, "summit"}};
    m.branches = {other};
    const BranchTable table = compare_branches(m);
    EXPECT_EQ(table.marker_texts, (std::vector<std::string>{"ledge", "wall", "summit"}))
        << "the movie's markers, then those only another branch has";
    const std::vector<BranchComparison>& rows = table.rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "main");
    EXPECT_EQ(rows[0].end_frame, 85);
    EXPECT_EQ(rows[0].at_marker, (std::vector<long>{82, 84, -1}));
    EXPECT_EQ(rows[1].end_frame, 83);
    EXPECT_EQ(rows[1].rerecords, 7);
    EXPECT_EQ(rows[1].at_marker, (std::vector<long>{81, -1, 83})) << "a marker it lacks";

    // swap_branch exchanges the current words, rerecords, markers and name with branch 0. The
    // current ones become a branch named main, the name compare_branches gave the main row.
    ASSERT_TRUE(swap_branch(m, 0));
    EXPECT_EQ(m.branch_name, "b");
    EXPECT_EQ(m.words, (std::vector<uint16_t>{2, 2, 2}));
    EXPECT_EQ(m.info.rerecords, 7);
    EXPECT_EQ(m.markers, other.markers);
    ASSERT_EQ(m.branches.size(), 1u);
    EXPECT_EQ(m.branches[0].name, "main");
    EXPECT_EQ(m.branches[0].rerecords, 3);
    ASSERT_TRUE(swap_branch(m, 0));
    EXPECT_EQ(m.words, (std::vector<uint16_t>{2, 2, 2, 2, 2})) << "switching back undoes it";
    // With one branch left, index 1 is refused.
    EXPECT_FALSE(swap_branch(m, 1));
}
