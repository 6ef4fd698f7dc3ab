/*
 * Applies the piano roll's edits to the movie's words and markers and keeps their undo history.
 * Each edit checks its arguments, copies words and markers into a Step, changes the movie, and
 * hands the copy to finish. finish compares the words: with no difference it puts the markers back
 * and answers kUnchanged. Otherwise it pushes the copy onto the undo stack, or, inside a group,
 * keeps only the group's first copy until end_group pushes it. undo and redo move Steps between
 * the two stacks through swap_in.
 */
#include "editor.h"

#include "facts/playback.h"

namespace studio {

// Answers a frame, not an index: a mismatch at word i is frame kPlaybackLeadFrames + i. When one
// list is the other with words added, the first added word is the difference; with an 80-frame
// lead-in, {1,2} against {1,2,3} gives 82.
long first_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return kPlaybackLeadFrames + static_cast<long>(i);
    if (a.size() == b.size()) return kUnchanged;
    return kPlaybackLeadFrames + static_cast<long>(n);
}

// With an 80-frame lead-in, frame 80 is word 0 and frame 79 gives -1, which every edit rejects.
long Editor::index_of(long frame) { return frame < kPlaybackLeadFrames ? -1 : frame - kPlaybackLeadFrames; }

// The oldest step goes once the stack passes kMostSteps, and any new step empties redo, since the
// steps there no longer follow from these words.
void Editor::push_undo(Step before) {
    undo_.push_back(std::move(before));
    if (undo_.size() > kMostSteps) undo_.erase(undo_.begin());
    redo_.clear();
}

// An edit that left the words alike also gets its markers back, so it changes nothing at all.
// Inside a group only the first changing edit's copy is kept, so undoing the stroke returns to the
// words before all of it.
long Editor::finish(Step before) {
    const long changed = first_difference(before.words, movie_.words);
    if (changed == kUnchanged) {
        movie_.markers = std::move(before.markers);
        return kUnchanged;
    }
    if (group_depth_ > 0) {
        if (!group_changed_) group_before_ = std::move(before);
        group_changed_ = true;
        return changed;
    }
    push_undo(std::move(before));
    return changed;
}

// One pass: with at 90 and by -5 (frames 90 to 94 erased), a marker on 92 lands on 90, and one on
// 95 moves to 90 as well; the second, not displaced, replaces the first, while of two displaced
// markers the first stays. Only the last kept marker is compared, so merging catches markers that
// sit next to each other in the list.
void Editor::move_markers(long at, long by) {
    std::vector<Marker> moved;
    bool last_displaced = false;
    for (Marker m : movie_.markers) {
        // A marker on a deleted frame goes to the frame that takes its place,
        // unless that frame has one of its own.
        const bool displaced = m.frame >= at && m.frame + by < at;
        if (m.frame >= at) m.frame = displaced ? at : m.frame + by;
        if (!moved.empty() && moved.back().frame == m.frame) {
            if (displaced || !last_displaced) continue;
            moved.pop_back();
        }
        moved.push_back(std::move(m));
        last_displaced = displaced;
    }
    movie_.markers = std::move(moved);
}

long Editor::paint(long frame, int bit, bool on) {
    const long i = index_of(frame);
    // i may equal the word count, the frame just past the end; bit runs 0 to 5.
    if (i < 0 || i > static_cast<long>(movie_.words.size()) || bit < 0 || bit > 5) return kUnchanged;
    Step before = now();
    if (i == static_cast<long>(movie_.words.size())) movie_.words.push_back(0);
    uint16_t& w = movie_.words[static_cast<size_t>(i)];
    const uint16_t mask = static_cast<uint16_t>(1u << bit);
    w = static_cast<uint16_t>(on ? w | mask : w & ~mask);
    return finish(std::move(before));
}

long Editor::toggle(long first, long last, int bit) {
    const long n = static_cast<long>(movie_.words.size());
    // The start is clamped past the lead-in and the end to the last word, so a range running past
    // either end edits only what is there.
    long a = index_of(first < kPlaybackLeadFrames ? kPlaybackLeadFrames : first), b = index_of(last);
    if (b >= n) b = n - 1;
    if (a < 0 || b < a || bit < 0 || bit > 5) return kUnchanged;
    const uint16_t mask = static_cast<uint16_t>(1u << bit);
    bool all_on = true;
    // Decided over the whole range before anything changes: with the bit on at 100 and 101 but not
    // 102, all three are set; toggling again clears all three.
    for (long i = a; i <= b; ++i) all_on = all_on && (movie_.words[static_cast<size_t>(i)] & mask) != 0;
    Step before = now();
    for (long i = a; i <= b; ++i) {
        uint16_t& w = movie_.words[static_cast<size_t>(i)];
        w = static_cast<uint16_t>(all_on ? w & ~mask : w | mask);
    }
    return finish(std::move(before));
}

long Editor::insert(long at, long count, uint16_t word) {
    const long i = index_of(at);
    // Inserting at the word count appends; a count of 0 or less changes nothing.
    if (i < 0 || i > static_cast<long>(movie_.words.size()) || count <= 0) return kUnchanged;
    Step before = now();
    movie_.words.insert(movie_.words.begin() + i, static_cast<size_t>(count), word);
    move_markers(at, count);
    return finish(std::move(before));
}

long Editor::erase(long first, long last) {
    const long n = static_cast<long>(movie_.words.size());
    long a = index_of(first < kPlaybackLeadFrames ? kPlaybackLeadFrames : first), b = index_of(last);
    if (b >= n) b = n - 1;
    if (a < 0 || b < a) return kUnchanged;
    Step before = now();
    movie_.words.erase(movie_.words.begin() + a, movie_.words.begin() + b + 1);
    // Markers move from the clamped first frame, so those on erased frames land on the frame that
    // follows.
    move_markers(kPlaybackLeadFrames + a, -(b - a + 1));
    return finish(std::move(before));
}

std::vector<uint16_t> Editor::copy(long first, long last) const {
    const long n = static_cast<long>(movie_.words.size());
    long a = index_of(first < kPlaybackLeadFrames ? kPlaybackLeadFrames : first), b = index_of(last);
    if (b >= n) b = n - 1;
    // An empty or inverted range copies nothing.
    if (a < 0 || b < a) return {};
    return std::vector<uint16_t>(movie_.words.begin() + a, movie_.words.begin() + b + 1);
}

long Editor::paste(long at, const std::vector<uint16_t>& words) {
    const long i = index_of(at);
    if (i < 0 || i > static_cast<long>(movie_.words.size()) || words.empty()) return kUnchanged;
    Step before = now();
    movie_.words.insert(movie_.words.begin() + i, words.begin(), words.end());
    move_markers(at, static_cast<long>(words.size()));
    return finish(std::move(before));
}

void Editor::begin_group() {
    // Groups nest: only the outermost begin resets the flag, and only the outermost end pushes the
    // step.
    if (group_depth_++ == 0) group_changed_ = false;
}

void Editor::end_group() {
    // An end with no begin is ignored, as is a group in which no edit changed the words.
    if (group_depth_ == 0 || --group_depth_ > 0 || !group_changed_) return;
    push_undo(std::move(group_before_));
    group_changed_ = false;
}

void Editor::record_outside_change(const std::vector<uint16_t>& before) {
    if (first_difference(before, movie_.words) == kUnchanged) return;
    // The step holds the words from before and the markers as they are now.
    push_undo(Step{before, movie_.markers});
}

// The current words and markers go onto the other stack so the move can be reversed; the answer is
// the first frame differing between the words left and the words brought back, so the game reruns
// from there.
long Editor::swap_in(std::vector<Step>& from, std::vector<Step>& to) {
    if (from.empty()) return kUnchanged;
    Step was = now();
    movie_.words = std::move(from.back().words);
    movie_.markers = std::move(from.back().markers);
    from.pop_back();
    const long changed = first_difference(was.words, movie_.words);
    to.push_back(std::move(was));
    return changed;
}

long Editor::undo() { return swap_in(undo_, redo_); }

long Editor::redo() { return swap_in(redo_, undo_); }

}  // namespace studio
