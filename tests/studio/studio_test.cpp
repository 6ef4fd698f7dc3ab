// The studio's core on the real game: recording, read-only play, slots with
// the cut and rerecord rules, slot files, and the written movie's hash as
// tarnhold-tas replay computes it.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "cursor_search.h"
#include "room_hints.h"
#include "facts/state_layout.h"
#include "facts/tiles.h"
#include "host.h"
#include "input.h"
#include "panel.h"
#include "replay.h"
#include "session.h"
#include "slot.h"
#include "studio.h"
#include "torvane.h"

using namespace studio;

namespace {

// Bits of a movie word: left 1, right 2, jump 16, dash 32. Editor::paint takes a bit number, so 4
// is jump and 5 is dash.
constexpr uint16_t kRight = 2, kLeft = 1, kJump = 16, kDash = 32;

// Taken before anything runs the game: the power-on state. tarnhold-tas's
// session keeps its own copy, so it is installed here too, just as early.
ResetImage& power() {
    // The lambda runs once, on the first call. It takes the image, then calls
    // tas::Session::install, and every later call returns that same image.
    static ResetImage image = [] {
        ResetImage taken;
        taken.take();
        tas::Session::install();
        return taken;
    }();
    return image;
}
// Calling power() during static initialization takes the image before any test runs a frame. The
// bool itself is never read.
const bool kTakenFirst = power().taken();

// A byte copy of the whole game state, sized by Torvane_VC_state_size. Tests compare these copies
// for equality or hash them with tas::state_hash.
std::vector<uint8_t> game_state() {
    std::vector<uint8_t> b(Torvane_VC_state_size());
    Torvane_VC_save_state(b.data());
    return b;
}

// A studio on a headless 512 x 512 console, the way the program wires it.
class StudioTest : public ::testing::Test {
protected:
    // Each test gets a fresh 512 by 512 RGBA buffer with a stride of 2048 bytes. The console is
    // installed and host_call becomes the game's call function, so the game's calls reach this
    // fixture's host.
    void SetUp() override {
        pixels_.assign(512 * 512 * 4, 0);
        console_init(console_, PixelBuffer{pixels_.data(), 512, 512, 512 * 4});
        connect_services(console_, host_);
        console_install(&console_);
        Torvane_VC_set_call_func(host_call);
    }
    void TearDown() override {
        // Uninstalls the console so the installed pointer does not outlive console_.
        console_install(nullptr);
    }
    // Builds a studio with the Plain build and the power-on image, then powers it on. A second
    // call destroys the earlier studio, so references to it must not be used afterwards.
    Studio& make(Movie movie, Mode mode) {
        studio_.reset(new Studio(console_, host_, power(), Build::Plain, std::move(movie), mode));
        studio_->power_on();
        return *studio_;
    }
    // Steps one frame at a time with the same live buttons. Every advance must return true, which
    // fails once a read-only movie has no frames left.
    static void run(Studio& s, int frames, uint16_t live) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(s.advance(live));
    }
    // What tarnhold-tas replay says of a movie file's text.
    static tas::ReplayResult replay(const std::string& text) {
        const tas::PlaybackFile file = tas::parse_playback(text.data(), text.size());
        tas::ReplayResult r = tas::run_replay(file, tas::ReplayOptions{});
        // run_replay runs the game itself, so host_call is set again and the studio's later frames
        // reach the fixture's host.
        Torvane_VC_set_call_func(host_call);
        return r;
    }
    // The state hash after the first `frames` frames of a movie's words.
    static uint64_t replay_hash(const Movie& m, long frames) {
        tas::PlaybackFile file;
        file.words = m.words;
        tas::ReplayOptions options;
        options.frames = frames;
        const uint64_t hash = tas::run_replay(file, options).hash;
        Torvane_VC_set_call_func(host_call);
        return hash;
    }
    // Formats the hash line found in a written movie: 16 zero-padded hex digits, so 0xab gives "#
    // hash: 00000000000000ab". That is 25 characters with the newline, well inside the 40-byte
    // buffer.
    static std::string hash_line(uint64_t hash) {
        char buf[40];
        snprintf(buf, sizeof buf, "# hash: %016llx\n", static_cast<unsigned long long>(hash));
        return buf;
    }

    // The console's picture. SetUp clears it, and the slot test compares it byte for byte.
    std::vector<uint8_t> pixels_;
    Console console_;
    Host host_;
    // Owned here, so the studio lives until the next make or the fixture's end.
    std::unique_ptr<Studio> studio_;
};

// The 80 lead-in frames record no words, so 40 more frames make 40 words and slot 3 holds frame
// 120. Each load while recording cuts the words back to the slot's and adds a rerecord. The 25
// frames after the second load end at frame 145.
TEST_F(StudioTest, RecordSaveRetryAndTheReplayAgrees) {
    Studio& s = make(Movie{}, Mode::Recording);
    run(s, 80, kRight | kDash);  // the lead-in takes no live buttons
    EXPECT_TRUE(s.movie().words.empty());
    run(s, 40, kRight);
    ASSERT_TRUE(s.save_slot(3));
    run(s, 30, kLeft | kJump);
    // 40 words before the slot and 30 after it.
    ASSERT_EQ(s.movie().words.size(), 70u);

    ASSERT_EQ(s.load_slot(3), LoadResult::Loaded);
    EXPECT_EQ(s.frame(), 120);
    EXPECT_EQ(s.movie().words, std::vector<uint16_t>(40, kRight));  // cut back to the slot
    EXPECT_EQ(s.rerecords(), 1);
    EXPECT_TRUE(s.changed());
    ASSERT_EQ(s.load_slot(3), LoadResult::Loaded);
    EXPECT_EQ(s.rerecords(), 2);  // every load while recording counts
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(s.advance(i % 5 == 0 ? kJump | kRight : kRight | 0x40));
    // The last of the 25 words, at i = 24, was kRight | 0x40, and only kRight is kept.
    EXPECT_EQ(s.movie().words.back(), kRight) << "bits past the six game buttons are not recorded";
    // Slot 7 was never saved.
    EXPECT_EQ(s.load_slot(7), LoadResult::Empty);

    // Taken from the live game at frame 145, before the text is written, to compare with the
    // replay of that text.
    const uint64_t live_hash = tas::state_hash(game_state().data());
    const std::string text = s.movie_text();
    EXPECT_NE(text.find("# frames: 145\n# rerecords: 2\n"), std::string::npos) << text;
    const tas::ReplayResult r = replay(text);
    EXPECT_EQ(r.frames, 145);
    EXPECT_EQ(r.hash, live_hash);
    EXPECT_NE(text.find(hash_line(r.hash)), std::string::npos) << text;
}

// At frame 30 the studio is still in the lead-in. final_hash must run on and then restore both the
// game state and the cursor, and its hash must match a replay of empty text.
TEST_F(StudioTest, HashDuringTheLeadInRunsTheRestAndPutsTheGameBack) {
    Studio& s = make(Movie{}, Mode::Recording);
    run(s, 30, 0);
    const std::vector<uint8_t> before = game_state();
    const uint64_t hash = s.final_hash();
    EXPECT_EQ(s.frame(), 30);
    EXPECT_EQ(game_state(), before);
    EXPECT_EQ(hash, replay("").hash);
}

// 60 words after the 80 lead-in frames end at frame 140, where advance starts returning false.
// Playing read-only does not mark the movie changed.
TEST_F(StudioTest, ReadOnlyPlaysTheMovieAndStopsAtItsEnd) {
    Movie movie;
    // Words 0 to 29 are kRight; after that, every fourth word is jump and the rest are left.
    for (int i = 0; i < 60; ++i) movie.words.push_back(i < 30 ? kRight : (i % 4 == 0 ? kJump : kLeft));
    const std::string text = format_movie(movie, Build::Plain, 0);
    Studio& s = make(movie, Mode::ReadOnly);
    while (s.advance(kDash | kLeft)) {  // live buttons are ignored
    }
    EXPECT_EQ(s.frame(), 140);
    EXPECT_TRUE(s.movie_ended());
    EXPECT_FALSE(s.changed());
    EXPECT_EQ(tas::state_hash(game_state().data()), replay(text).hash);
}

// The cursor stops at frame 420, which is word 340 of 400. After each edit the game at the cursor
// must equal a replay of the edited words to that same frame.
TEST_F(StudioTest, AnEditBeforeTheCursorShowsTheEditedRunAndSeekingAgrees) {
    Movie movie;
    for (int i = 0; i < 400; ++i) movie.words.push_back(i % 50 < 30 ? kRight : kLeft | (i % 7 == 0 ? kJump : 0));
    Studio& s = make(movie, Mode::ReadOnly);
    run(s, 420, 0);
    const uint64_t before = tas::state_hash(game_state().data());

    // Each edit returns the frame it changed from, and words_changed takes that frame.
    const struct {
        const char* what;
        std::function<long(Editor&)> edit;
    } edits[] = {
        {"a jump painted on frame 130", [](Editor& e) { return e.paint(130, 4, true); }},
        {"three frames inserted at 200", [](Editor& e) { return e.insert(200, 3, kDash); }},
        {"frames 300 to 309 deleted", [](Editor& e) { return e.erase(300, 309); }},
        {"the first undone", [](Editor& e) { return e.undo(); }},
        {"a dash on the cursor's own frame, after it", [](Editor& e) { return e.paint(420, 5, true); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        const long at = s.frame();
        s.words_changed(e.edit(s.editor()));
        EXPECT_EQ(s.frame(), at) << "the cursor stays where it was";
        EXPECT_EQ(tas::state_hash(game_state().data()), replay_hash(s.movie(), at));
    }
    // The edits that remain changed the run before the cursor, so the game there differs from
    // before.
    EXPECT_NE(tas::state_hash(game_state().data()), before);

    // Seeking back, forward past the kept states, and to power-on.
    for (long to : {250L, 251L, 90L, 470L, 0L, 300L}) {
        s.seek(to);
        EXPECT_EQ(s.frame(), to);
        EXPECT_EQ(tas::state_hash(game_state().data()), replay_hash(s.movie(), to)) << "frame " << to;
    }
    EXPECT_LE(s.greenzone().bytes(), GreenzoneRules{}.budget_bytes);
    // After seeking to 300, frame 270, a multiple of 30, and frame 299, next to the cursor, must
    // both be kept.
    EXPECT_TRUE(s.greenzone().has(270)) << "every 30th frame is kept";
    EXPECT_TRUE(s.greenzone().has(299)) << "every frame near the cursor is kept";
}

// keep_branch stores a copy of the words being played under a new name. switch_branch(0) swaps the
// words being played with branch 0, so each switch here exchanges the original and the edited
// words.
TEST_F(StudioTest, SwitchingBranchesShowsTheOtherRunAtTheCursor) {
    Movie movie;
    for (int i = 0; i < 300; ++i) movie.words.push_back(i % 40 < 25 ? kRight : kLeft | (i % 9 == 0 ? kJump : 0));
    Studio& s = make(movie, Mode::ReadOnly);
    run(s, 350, 0);
    s.set_marker(200, "the ledge");
    ASSERT_TRUE(s.keep_branch("first"));
    EXPECT_FALSE(s.keep_branch(kFirstBranchName)) << "the name of the words being played";
    EXPECT_FALSE(s.keep_branch(" \n")) << "no name";
    const uint64_t first_hash = tas::state_hash(game_state().data());

    // The copy is edited on: a dash painted, frames deleted.
    s.words_changed(s.editor().paint(150, 5, true));
    s.words_changed(s.editor().erase(250, 269));
    s.count_rerecord();
    // The marker leaves frame 200 and returns at 180, which the comparison below must find on the
    // edited branch.
    s.set_marker(200, "");
    s.set_marker(180, "the ledge");
    const std::vector<uint16_t> edited = s.movie().words;
    ASSERT_NE(tas::state_hash(game_state().data()), first_hash);

    ASSERT_TRUE(s.switch_branch(0));
    EXPECT_EQ(s.movie().branch_name, "first");
    EXPECT_EQ(s.movie().words, movie.words);
    EXPECT_EQ(s.frame(), 350);
    EXPECT_EQ(tas::state_hash(game_state().data()), first_hash) << "the picture at the cursor is the branch's run";
    EXPECT_FALSE(s.editor().can_undo()) << "the steps were the other branch's";
    EXPECT_EQ(s.movie().branches[0].words, edited);
    // Row 1 of the comparison is branch 0, now holding the edited words, with "the ledge" at 180.
    EXPECT_EQ(compare_branches(s.movie()).rows[1].at_marker, (std::vector<long>{180}));

    // Back again: the edited words, and a shorter movie puts the cursor at its end.
    s.seek(s.movie().end_frame());
    ASSERT_TRUE(s.switch_branch(0));
    EXPECT_EQ(s.movie().words, edited);
    EXPECT_EQ(s.frame(), s.movie().end_frame());
    EXPECT_EQ(tas::state_hash(game_state().data()), replay_hash(s.movie(), s.frame()));
    // There is only one branch, so index 1 is refused.
    EXPECT_FALSE(s.switch_branch(1));
}

// The search at the cursor: lent the game, it finds the way out of room 0
// from the cursor, gives the game back as it was, and its words inserted
// as one edit take the climber into room 1. Stopped, it ends at once.
TEST_F(StudioTest, TheSearchAtTheCursorFindsWordsThatPassTheRoom) {
    Movie movie;
    movie.words.assign(40, kRight);
    Studio& s = make(movie, Mode::ReadOnly);
    // Frame 90 comes after the first 10 words, and the climber is still in room 0.
    run(s, 90, 0);
    const std::vector<uint8_t> before = game_state();
    ASSERT_EQ(tas::SnapshotView(before.data()).room(), 0);

    CursorSearchSettings settings;
    settings.levels_dir = tas::default_levels_dir();
    std::string why;
    {
        CursorSearch stopped;
        // The search is given the word of frame 89, the frame before the cursor.
        ASSERT_TRUE(stopped.start(settings, s.movie().word_for_frame(89), host_call, why)) << why;
        stopped.stop();
        bool verified = true;
        const tas::SearchResult r = stopped.finish(&verified);
        EXPECT_FALSE(r.found);
        EXPECT_FALSE(verified);
        EXPECT_STREQ(r.stopped_by, tas::kStopStopped);
        EXPECT_EQ(game_state(), before) << "the game is given back as it was lent";
    }

    CursorSearch search;
    ASSERT_TRUE(search.start(settings, s.movie().word_for_frame(89), host_call, why)) << why;
    EXPECT_EQ(search.room(), 0);
    while (!search.done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(search.progress().expanded, 0);
    bool verified = false;
    const tas::SearchResult r = search.finish(&verified);
    ASSERT_TRUE(r.found && verified) << r.stopped_by;
    EXPECT_EQ(game_state(), before);

    // The found words are pasted at the cursor's frame, and paste returns 90 as the frame changed
    // from.
    const long changed = s.editor().paste(90, r.words);
    EXPECT_EQ(changed, 90);
    s.words_changed(changed);
    ASSERT_TRUE(s.editor().can_undo());
    // Seeks to the frame after the last pasted word, where the climber must be in room 1.
    s.seek(90 + static_cast<long>(r.words.size()));
    EXPECT_EQ(tas::SnapshotView(game_state().data()).room(), 1) << "the studio's host answers the game again";
    EXPECT_EQ(tas::state_hash(game_state().data()), replay_hash(s.movie(), s.frame()));
    s.words_changed(s.editor().undo());
    EXPECT_EQ(s.movie().words, movie.words) << "one step of undo takes the words out";

    // On the title there is no room to leave.
    s.seek(40);
    // Frame 40 lies inside the 80-frame lead-in, so start refuses and gives a reason.
    EXPECT_FALSE(search.start(settings, 0, host_call, why));
    EXPECT_EQ(why, "the cursor is on the title, not in a room");
}

// At frame 100 the cursor is on word 20 of 50. Switching to recording cuts the 30 words after it
// and counts a rerecord, and undoing that cut returns frame 100 and restores the 50 words.
TEST_F(StudioTest, FastForwardWhileRecordingRunsOnlyTheMoviesFrames) {
    Movie movie;
    movie.words.assign(50, kRight);
    Studio& s = make(movie, Mode::ReadOnly);
    run(s, 100, 0);
    s.set_mode(Mode::Recording);
    EXPECT_EQ(s.rerecords(), 1) << "the cut counts";
    EXPECT_EQ(s.movie().words.size(), 20u);
    ASSERT_EQ(s.editor().undo(), 100);
    s.words_changed(100);
    EXPECT_EQ(s.movie().words.size(), 50u) << "and can be undone";
    // advance_in_movie plays only the movie's own words and stops at frame 130, the end of the 50
    // words.
    while (s.advance_in_movie()) {
    }
    EXPECT_EQ(s.frame(), 130);
    EXPECT_EQ(s.movie().words, movie.words) << "fast forward recorded nothing";

    // Recording inside the movie cuts it there, and that counts too.
    s.seek(110);
    // At frame 110, word 30, a live frame cuts the 20 words after it and records one, 31 in all.
    ASSERT_TRUE(s.advance(kLeft));
    EXPECT_EQ(s.movie().words.size(), 31u);
    EXPECT_EQ(s.rerecords(), 2);
    // The cursor is now at the movie's end, so the next word is appended without a cut.
    ASSERT_TRUE(s.advance(kLeft));
    EXPECT_EQ(s.rerecords(), 2) << "recording at the end cuts nothing";
}

// Slot 1 holds frame 100 with 20 words and slot 2 holds frame 110 with 30. Read-only loads a slot
// only if its words match the movie's before its frame: slot 2's words 25 to 29 differ from b's,
// while all 20 of slot 1's match.
TEST_F(StudioTest, ReadOnlyRefusesAStateOffTheTimeline) {
    Movie a;
    a.words.assign(40, kRight);
    Studio& s = make(a, Mode::ReadOnly);
    run(s, 100, 0);
    ASSERT_TRUE(s.save_slot(1));  // frame 100, on a's timeline
    run(s, 10, 0);
    ASSERT_TRUE(s.save_slot(2));  // frame 110
    const std::vector<uint8_t> at_110 = game_state();
    // Copied before the next make destroys s and its slots.
    Slot one = s.slot(1), two = s.slot(2);

    // b shares a's first 25 words only.
    Movie b = a;
    for (size_t i = 25; i < b.words.size(); ++i) b.words[i] = kLeft;
    Studio& t = make(b, Mode::ReadOnly);
    t.put_slot(1, one);
    t.put_slot(2, two);
    run(t, 105, 0);
    const std::vector<uint8_t> at_105 = game_state();
    EXPECT_EQ(t.load_slot(2), LoadResult::OffTimeline);
    EXPECT_EQ(t.frame(), 105);
    EXPECT_EQ(game_state(), at_105) << "a refused slot changes nothing";
    ASSERT_EQ(t.load_slot(1), LoadResult::Loaded);
    EXPECT_EQ(t.frame(), 100);
    EXPECT_EQ(t.movie().words, b.words) << "read-only never changes the movie";
    EXPECT_EQ(t.rerecords(), 0);
    EXPECT_FALSE(t.changed());

    // Switching to recording cuts the rest of the movie; slot 2 then loads.
    t.set_mode(Mode::Recording);
    // Recording at frame 100 keeps the 20 words before the cursor.
    EXPECT_EQ(t.movie().words.size(), 20u);
    EXPECT_TRUE(t.changed());
    // In recording, the slot's 30 words replace the movie's, so slot 2 now loads.
    ASSERT_EQ(t.load_slot(2), LoadResult::Loaded);
    EXPECT_EQ(t.movie().words, std::vector<uint16_t>(30, kRight));
    EXPECT_EQ(game_state(), at_110);
}

// The slot saves the picture, the camera offset and the palette along with the game. After all
// three are overwritten, the load must bring each back.
TEST_F(StudioTest, LoadingASlotBringsBackThePictureCameraAndPalette) {
    Studio& s = make(Movie{}, Mode::Recording);
    run(s, 110, kRight);
    console_.camera_x = 3;
    console_.camera_y = -2;
    // Maps draw colour 1 to standard colour 8. The check after the load compares the 3 bytes of
    // that entry.
    palette_set(console_, 1, 8);
    const std::vector<uint8_t> picture = pixels_;
    ASSERT_TRUE(s.save_slot(0));
    palette_reset(console_);
    run(s, 20, kLeft | kJump);
    // Wiping the pixels means the picture after the load can only come from the slot.
    std::fill(pixels_.begin(), pixels_.end(), 0);
    console_.camera_x = console_.camera_y = 0;

    ASSERT_EQ(s.load_slot(0), LoadResult::Loaded);
    EXPECT_EQ(console_.camera_x, 3);
    EXPECT_EQ(console_.camera_y, -2);
    EXPECT_EQ(memcmp(&console_.draw_palette[1], &standard_palette[8], 3), 0);
    EXPECT_EQ(pixels_, picture);
}

// A slot saved at frame 95 must round-trip field by field under the Plain build. Each bad input
// must then fail with its own message and leave the output slot unused.
TEST_F(StudioTest, SlotFilesComeBackOnlyIntoTheirBuild) {
    Studio& s = make(Movie{}, Mode::Recording);
    run(s, 95, kRight);
    ASSERT_TRUE(s.save_slot(4));
    const Slot& saved = s.slot(4);
    std::vector<uint8_t> bytes = encode_slot(saved, Build::Plain);

    Slot back;
    std::string error;
    ASSERT_TRUE(decode_slot(bytes.data(), bytes.size(), Build::Plain, back, error)) << error;
    EXPECT_EQ(back.frame, 95);
    EXPECT_EQ(back.words, saved.words);
    EXPECT_EQ(back.state, saved.state);
    EXPECT_EQ(back.picture, saved.picture);
    EXPECT_EQ(back.host.music, saved.host.music);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Build build;
        const char* message;
    };
    std::vector<uint8_t> damaged = bytes;
    // One bit flipped at byte 200, and a copy cut to its first 1000 bytes, both give the checksum
    // message.
    damaged[200] ^= 1;
    std::vector<uint8_t> short_file(bytes.begin(), bytes.begin() + 1000);
    Slot bad = saved;
    // Frame 95 minus the 80 lead-in frames needs 15 words, so this slot holds one too few.
    bad.words.pop_back();
    const Case cases[] = {
        {"other build", bytes, Build::Anchored, "saved by the plain build, this is anchored"},
        {"damaged", damaged, Build::Plain, "checksum does not match: the file is damaged"},
        {"cut short", short_file, Build::Plain, "checksum does not match: the file is damaged"},
        {"words and frame disagree", encode_slot(bad, Build::Plain), Build::Plain,
         "frame 95 needs 15 words before it, the slot holds 14"},
        {"not a slot", std::vector<uint8_t>(64, 'x'), Build::Plain, "not a slot file"},
    };
    for (const Case& c : cases) {
        // A fresh Slot for each case, so used() reflects only this decode.
        Slot out;
        EXPECT_FALSE(decode_slot(c.bytes.data(), c.bytes.size(), c.build, out, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_FALSE(out.used()) << c.what;
    }
}

// Lines break at spaces and a run of spaces gives no empty line. Empty text gives no lines, and a
// word wider than the line is split at the width.
TEST(Panel, LongNoticesWrapAtSpacesAndLoseNothing) {
    const struct {
        const char* text;
        size_t columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"loaded slot 2 at frame 214, movie cut, rerecords 2", 32,
         {"loaded slot 2 at frame 214,", "movie cut, rerecords 2"}},
        {"fits", 32, {"fits"}},
        {"", 32, {}},
        // A word longer than a line is cut where the line ends.
        {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},
        {"a  b", 1, {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_text(c.text, c.columns), c.lines) << c.text;
}

// A 16.16 fixed-point value is shown with four decimals, cut off rather than rounded. For example,
// 1 is 1/65536 and shows 0.0000, 0x7FFFFFFF is 32767.99998 and shows 32767.9999, and 0x199A is
// 6554/65536 and shows 0.1000.
TEST(Panel, FixedPointAsDecimals) {
    const struct {
        int32_t raw;
        const char* text;
    } cases[] = {
        {0x00018000, "1.5000"},   {-0x4000, "-0.2500"},         {0, "0.0000"},
        {1, "0.0000"},            {0x7FFFFFFF, "32767.9999"},    {INT32_MIN, "-32768.0000"},
        {-0x00014CCD, "-1.3000"}, {0x0000199A, "0.1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_decimal(c.raw), c.text) << c.raw;
    // Six button places, then the decimal word. 0x21 is left (1) plus dash (32), shown as L and X.
    EXPECT_EQ(word_buttons(0x21), "L....X 33");
    EXPECT_EQ(word_buttons(0), "...... 0");
}

// Spikes kill, so the overlay outlines the current room's spike cells along
// with the hitboxes: the room's own cells only, moved by the camera.
TEST(Hitboxes, SpikeCellsOfTheRoomAreOutlinedWhereTheCameraPutsThem) {
    // 128 game pixels at scale 4 make a 512-pixel side.
    constexpr int kScale = 4, kSide = 128 * kScale;
    std::vector<uint8_t> state(Torvane_VC_state_size(), 0);  // no objects
    state[state_offset::room_col] = 1;                       // room column 1, row 0
    std::vector<uint8_t> map(kMapBytes, 0);
    // Room column 1 starts at map column 16, so cell (3, 5) of that room is map row 5, column 19.
    map[5 * kMapColumns + 16 + 3] = kTileSpikeUp;  // a spike in cell (3, 5) of room 1
    map[5 * kMapColumns + 16 + 4] = kTileGrass;    // ground beside it is not outlined
    map[0] = kTileSpikeDown;                       // room 0's spike is not this room's
    std::vector<uint8_t> pixels(kSide * kSide * 4, 0);
    auto red = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4];
        // The overlay's spike colour.
        return p[0] == 255 && p[1] == 48 && p[2] == 48 && p[3] == 255;
    };
    const PixelBuffer picture{pixels.data(), kSide, kSide, kSide * 4};

    draw_hitboxes(picture, kScale, state.data(), map.data(), 0, 0);
    // At 8 game pixels per cell and scale 4, cell (3, 5) spans x 96 to 127 and y 160 to 191.
    const int left = 3 * 8 * kScale, top = 5 * 8 * kScale, right = left + 8 * kScale - 1, bottom = top + 8 * kScale - 1;
    for (const auto& corner : {std::make_pair(left, top), {right, top}, {left, bottom}, {right, bottom}})
        EXPECT_TRUE(red(corner.first, corner.second)) << corner.first << "," << corner.second;
    EXPECT_FALSE(red(left + 8, top + 8)) << "only the outline is drawn";
    // x 136 lies in cell 4, the grass.
    EXPECT_FALSE(red(right + 1 + 8, top)) << "the ground beside it";
    EXPECT_FALSE(red(0, 0)) << "another room's spike";

    std::fill(pixels.begin(), pixels.end(), 0);
    // With camera (2, -1) the outline moves 8 pixels left and 4 down, which is 2 and 1 game pixels
    // at scale 4.
    draw_hitboxes(picture, kScale, state.data(), map.data(), 2, -1);
    EXPECT_TRUE(red(left - 2 * kScale, top + kScale));
    EXPECT_FALSE(red(left, top));

    std::fill(pixels.begin(), pixels.end(), 0);
    // A null map and a zeroed state leave nothing to draw, so every byte stays 0.
    draw_hitboxes(picture, kScale, state.data(), nullptr, 0, 0);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size())) << "no map, no spikes";
}

}  // namespace

// With 80 lead-in frames, 120 and 130 words end at frames 200 and 210. The branch reaches "ledge"
// at 157, 7 frames after 150, and the movie has no "wall", shown as "-". The cursor at 150 marks
// its marker line with ">".
TEST(Panel, TheListComparesTheBranchesAtEachMarker) {
    Movie m;
    m.words.assign(120, 2);
    m.markers = {{150, "ledge"}};
    Branch b;
    b.name = "slower";
    b.words.assign(130, 2);
    b.rerecords = 5;
    b.markers = {{157, "ledge"}, {190, "wall"}};
    m.branches = {b};
    std::vector<std::string> text;
    for (const PanelLine& line : list_lines(m, 150)) text.push_back(line.text);
    for (const char* expected : {">   150 ledge", "* main          200 fr    0 rr", "1 slower        210 fr    5 rr",
                                 "ledge", "  main          150", "  slower        157 +7", "wall", "  main            -",
                                 "  slower        190"})
        EXPECT_NE(std::find(text.begin(), text.end(), expected), text.end()) << "no line \"" << expected << "\" in\n" << ::testing::PrintToString(text);
}
