// The piano roll's edits of a movie's words, with undo and redo, and the
// greenzone's choice of states to keep within its budget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor.h"
#include "facts/playback.h"
#include "greenzone.h"

using namespace studio;

namespace {

constexpr long kFirst = kPlaybackLeadFrames;  // the first frame a word drives
// Button bits as the edits see them: paint and toggle take a bit index, so index 0 is kLeft, index
// 1 is kRight and index 4 is kJump (1 << 4 = 16).
constexpr uint16_t kLeft = 1, kRight = 2, kJump = 16;

// One edit on the words as given: edit returns the first frame it changed, and after holds the
// words it must leave.
struct EditCase {
    const char* name;
    std::vector<uint16_t> words;
    std::function<long(Editor&)> edit;
    std::vector<uint16_t> after;
    long changed;  // first frame changed, or kUnchanged
};

// Word i drives frame kFirst + i, and frame ranges include both ends. Frames before kFirst, or
// more than one past the last word, change nothing, while frame kFirst + 4 with four words appends
// a word. Toggle reports the first frame it actually changed, so setting kRight on R, R, J reports
// kFirst + 2. Paste inserts rather than overwrites: copying words 0 to 1 and pasting at kFirst + 2
// gives R, R, R, R, J, 0.
TEST(Editor, EditsChangeTheWordsAndUndoAndRedoThemWhole) {
    const std::vector<uint16_t> w = {kRight, kRight, kJump, 0};
    const EditCase cases[] = {
        {"paint a button on", w, [](Editor& e) { return e.paint(kFirst + 1, 4, true); }, {kRight, kRight | kJump, kJump, 0},
         kFirst + 1},
        {"paint a button off", w, [](Editor& e) { return e.paint(kFirst + 2, 4, false); }, {kRight, kRight, 0, 0},
         kFirst + 2},
        {"paint what is there already", w, [](Editor& e) { return e.paint(kFirst, 1, true); }, w, kUnchanged},
        {"paint just past the end adds a frame", w, [](Editor& e) { return e.paint(kFirst + 4, 0, true); },
         {kRight, kRight, kJump, 0, kLeft}, kFirst + 4},
        {"paint in the lead-in", w, [](Editor& e) { return e.paint(kFirst - 1, 0, true); }, w, kUnchanged},
        {"paint two past the end", w, [](Editor& e) { return e.paint(kFirst + 5, 0, true); }, w, kUnchanged},
        {"toggle sets a button on all when some lack it", w, [](Editor& e) { return e.toggle(kFirst, kFirst + 2, 1); },
         {kRight, kRight, kJump | kRight, 0}, kFirst + 2},
        {"toggle clears it when all have it", w, [](Editor& e) { return e.toggle(kFirst, kFirst + 1, 1); },
         {0, 0, kJump, 0}, kFirst},
        {"insert blank frames", w, [](Editor& e) { return e.insert(kFirst + 1, 2); }, {kRight, 0, 0, kRight, kJump, 0},
         kFirst + 1},
        {"insert at the end", w, [](Editor& e) { return e.insert(kFirst + 4, 1, kJump); }, {kRight, kRight, kJump, 0, kJump},
         kFirst + 4},
        {"delete frames", w, [](Editor& e) { return e.erase(kFirst + 1, kFirst + 2); }, {kRight, 0}, kFirst + 1},
        {"delete past the end stops at it", w, [](Editor& e) { return e.erase(kFirst + 3, kFirst + 99); },
         {kRight, kRight, kJump}, kFirst + 3},
        {"delete in the lead-in starts at the first word", w, [](Editor& e) { return e.erase(0, kFirst); },
         {kRight, kJump, 0}, kFirst + 1},  // the first word is still kRight
        {"paste", w, [](Editor& e) { return e.paste(kFirst + 2, e.copy(kFirst, kFirst + 1)); },
         {kRight, kRight, kRight, kRight, kJump, 0}, kFirst + 2},
        {"paste nothing", w, [](Editor& e) { return e.paste(kFirst, {}); }, w, kUnchanged},
    };
    // The editor edits m in place, so m.words shows each step. An edit that changes nothing leaves
    // no undo step, and undo and redo report the same first frame as the edit.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Movie m;
        m.words = c.words;
        Editor e(m);
        EXPECT_EQ(c.edit(e), c.changed);
        EXPECT_EQ(m.words, c.after);
        EXPECT_EQ(e.can_undo(), c.changed != kUnchanged);
        if (c.changed == kUnchanged) continue;
        EXPECT_EQ(e.undo(), c.changed);
        EXPECT_EQ(m.words, c.words);
        EXPECT_EQ(e.redo(), c.changed);
        EXPECT_EQ(m.words, c.after);
        EXPECT_FALSE(e.can_redo());
    }
}

// Markers hold absolute frames; inserts and deletes shift the markers at or after the edit point
// by the number of frames added or removed.
TEST(Editor, MarkersMoveWithTheirFramesAndComeBackOnUndo) {
    // Ten frames of words from kFirst; markers on the 2nd, 5th and 6th.
    const std::vector<Marker> marked = {{kFirst + 2, "a"}, {kFirst + 5, "b"}, {kFirst + 6, "c"}};
    // Traced: inserting 3 at kFirst + 5 moves b and c from 5 and 6 to 8 and 9, while a stays at 2.
    // Deleting kFirst + 1 to kFirst + 3 takes a's frame, so a goes to the frame after, which is
    // now kFirst + 1. Deleting kFirst + 2 to kFirst + 4 sends a to kFirst + 2, where b from 5 also
    // lands; b keeps the frame and a is dropped.
    const struct {
        const char* name;
        std::function<long(Editor&)> edit;
        std::vector<Marker> after;
    } cases[] = {
        {"frames inserted before them move them down", [](Editor& e) { return e.insert(kFirst + 5, 3); },
         {{kFirst + 2, "a"}, {kFirst + 8, "b"}, {kFirst + 9, "c"}}},
        {"pasted frames too", [](Editor& e) { return e.paste(kFirst, {kJump, kJump}); },
         {{kFirst + 4, "a"}, {kFirst + 7, "b"}, {kFirst + 8, "c"}}},
        {"frames deleted before them move them up", [](Editor& e) { return e.erase(kFirst + 3, kFirst + 4); },
         {{kFirst + 2, "a"}, {kFirst + 3, "b"}, {kFirst + 4, "c"}}},
        {"a marker on a deleted frame goes to the one after", [](Editor& e) { return e.erase(kFirst + 1, kFirst + 3); },
         {{kFirst + 1, "a"}, {kFirst + 2, "b"}, {kFirst + 3, "c"}}},
        {"that frame's own marker stays", [](Editor& e) { return e.erase(kFirst + 2, kFirst + 4); },
         {{kFirst + 2, "b"}, {kFirst + 3, "c"}}},
        {"of two deleted, the first stays", [](Editor& e) { return e.erase(kFirst + 4, kFirst + 6); },
         {{kFirst + 2, "a"}, {kFirst + 4, "b"}}},
        {"painting moves nothing", [](Editor& e) { return e.paint(kFirst + 1, 4, true); }, marked},
    };
    // Undo brings back the markers exactly, the dropped one included, and redo applies the same
    // move again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Movie m;
        m.words.assign(10, kRight);
        m.markers = marked;
        Editor e(m);
        ASSERT_NE(c.edit(e), kUnchanged);
        EXPECT_EQ(m.markers, c.after);
        e.undo();
        EXPECT_EQ(m.markers, marked);
        e.redo();
        EXPECT_EQ(m.markers, c.after);
    }
}

// Each paint in the stroke returns its own frame, but the group undoes as one step that reports
// its earliest frame, kFirst + 2.
TEST(Editor, AStrokeIsOneStepAndANewEditDropsTheRedo) {
    Movie m;
    m.words.assign(10, 0);
    Editor e(m);
    e.begin_group();
    for (long f = kFirst + 2; f <= kFirst + 6; ++f) EXPECT_EQ(e.paint(f, 4, true), f);
    e.end_group();
    EXPECT_EQ(m.words, (std::vector<uint16_t>{0, 0, kJump, kJump, kJump, kJump, kJump, 0, 0, 0}));
    ASSERT_EQ(e.paint(kFirst, 0, true), kFirst);
    EXPECT_EQ(e.undo(), kFirst);
    EXPECT_EQ(e.undo(), kFirst + 2) << "the five frames of the stroke come back at once";
    EXPECT_EQ(m.words, std::vector<uint16_t>(10, 0));
    // With nothing left to undo, undo reports kUnchanged.
    EXPECT_EQ(e.undo(), kUnchanged);
    EXPECT_EQ(e.redo(), kFirst + 2);
    EXPECT_EQ(e.erase(kFirst, kFirst), kFirst + 1) << "the first word that changed";
    EXPECT_FALSE(e.can_redo()) << "a new edit forgets what was undone";
}

// cut works on the movie directly, out of the editor's sight. record_outside_change with the words
// from before turns the cut into one undo step, whose first changed frame is kFirst + 1 because
// the cut kept only word 0.
TEST(Editor, ChangesMadeOutsideAreOneStepOfUndo) {
    Movie m;
    m.words = {1, 2, 3, 4};
    Editor e(m);
    const std::vector<uint16_t> before = m.words;
    m.cut(kFirst + 1);
    e.record_outside_change(before);
    EXPECT_EQ(e.undo(), kFirst + 1);
    EXPECT_EQ(m.words, before) << "a cut movie can be brought back";
}

// Each state is kState bytes, and the budget is given in bytes. Traced for room for all: the
// multiples of 30 give 0, 30, 60 and 90, and the frames within 5 of cursor 100 give 95 to 100, ten
// in all; 94 is neither. Moving the cursor back to 40 finds no state near it, since those were
// dropped while the cursor passed, and drops 95 to 100, leaving the four spaced ones.
TEST(Greenzone, KeepsNearTheCursorAndEveryThirtiethWithinItsBudget) {
    constexpr size_t kState = 100;
    const std::vector<uint8_t> block(kState, 7);
    struct Case {
        const char* name;
        long near, spacing;
        size_t budget_states;
        long run_to;  // frames 0 to run_to kept with the cursor following
        long cursor;  // then trimmed for this cursor
        size_t count;
        std::vector<long> some_kept, some_dropped;
    } cases[] = {
        {"room for all", 5, 30, 1000, 100, 100, 10, {0, 30, 60, 90, 95, 100}, {94, 29, 31}},
        {"trim for a cursor moved back", 5, 30, 1000, 100, 40, 4, {0, 30, 60, 90}, {35, 41, 95, 100}},
        {"budget of four keeps the nearest", 5, 30, 4, 300, 300, 4, {300, 299, 298, 297}, {0, 270, 296}},
        {"budget between", 2, 10, 6, 100, 100, 6, {100, 99, 98, 90, 80, 70}, {60, 0}},
    };
    // When the budget is short, the nearest frames win first and then the spaced frames closest to
    // the cursor: near 2 keeps 98 to 100, then 90, 80 and 70 fill the six, and 60 and 0 go.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Greenzone g(kState, GreenzoneRules{c.near, c.spacing, c.budget_states * kState});
        // Passing f as the cursor keeps the cursor on the newest frame, so states dropped as it
        // moves on stay dropped.
        for (long f = 0; f <= c.run_to; ++f) g.keep(f, f, block.data(), HostView{});
        g.trim(c.cursor);
        EXPECT_EQ(g.count(), c.count);
        EXPECT_LE(g.bytes(), c.budget_states * kState);
        for (long f : c.some_kept) EXPECT_TRUE(g.has(f)) << f;
        for (long f : c.some_dropped) EXPECT_FALSE(g.has(f)) << f;
    }
}

// With near 1, spacing 10 and the cursor held at 45, no state lies between 31 and 37, so the
// search from 37 lands on 30. forget_after(33) drops every frame past 33, 40 and 45 included,
// leaving the spaced ones up to 30; nothing lies at or before -1, so null comes back.
TEST(Greenzone, FindsTheNearestStateBeforeAndForgetsAfterAChange) {
    const std::vector<uint8_t> block(8, 1);
    Greenzone g(8, GreenzoneRules{1, 10, 1 << 20});
    for (long f = 0; f <= 45; ++f) g.keep(f, 45, block.data(), HostView{});
    long found = -1;
    ASSERT_NE(g.at_or_before(37, &found), nullptr);
    EXPECT_EQ(found, 30);
    ASSERT_NE(g.at_or_before(45, &found), nullptr);
    EXPECT_EQ(found, 45);
    g.forget_after(33);
    ASSERT_NE(g.at_or_before(45, &found), nullptr);
    EXPECT_EQ(found, 30);
    EXPECT_EQ(g.frames(), (std::vector<long>{0, 10, 20, 30}));
    EXPECT_EQ(g.at_or_before(-1, &found), nullptr);
}

}  // namespace
