// Edits of a movie's words as the piano roll makes them: paint a button on
// a frame, toggle one on a range, insert, delete, paste, each one step of
// undo and redo. Frames are the game's frames; the lead-in's (before frame
// 80) are fixed and never edited. Each edit answers the first frame whose
// word changed, so the game need be run again only from there. Markers
// move with the frames they are on when frames are inserted or deleted
// before them, and undo and redo bring them back with the words.
#ifndef STUDIO_EDITOR_H
#define STUDIO_EDITOR_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "movie.h"

namespace studio {

// An edit that changed nothing.
constexpr long kUnchanged = -1;

class Editor {
public:
    explicit Editor(Movie& movie) : movie_(movie) {}

    // Button `bit` of frame `frame` set or cleared. The frame just past the
    // movie's end may be painted: a frame is added for it.
    long paint(long frame, int bit, bool on);
    // Button `bit` on every frame from first to last: set on all of them
    // unless all have it already, then cleared on all.
    long toggle(long first, long last, int bit);
    // `count` frames of `word` before frame `at` (at most the end); the
    // markers from `at` on move down with their frames.
    long insert(long at, long count, uint16_t word = 0);
    // Frames first to last removed; the markers after them move up, and
    // those on them go to the frame that takes their place (one a frame,
    // the first kept).
    long erase(long first, long last);
    // The words of frames first to last.
    std::vector<uint16_t> copy(long first, long last) const;
    // The words put in before frame `at`, moving the markers as insert does.
    long paste(long at, const std::vector<uint16_t>& words);

    // Several edits (a stroke of the mouse) undone as one.
    void begin_group();
    void end_group();

    long undo();
    long redo();
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    // The words were changed another way (recording, a slot): the words
    // before it are one step of undo.
    void record_outside_change(const std::vector<uint16_t>& before);

    // Another branch's words came in: the steps were of the words left.
    void forget_history() {
        undo_.clear();
        redo_.clear();
    }

    static constexpr size_t kMostSteps = 1000;

private:
    // What a step of undo brings back.
    struct Step {
        std::vector<uint16_t> words;
        std::vector<Marker> markers;
    };
    Step now() const { return Step{movie_.words, movie_.markers}; }
    // The word index of a frame, or -1 inside the lead-in.
    static long index_of(long frame);
    long finish(Step before);
    void push_undo(Step before);
    long swap_in(std::vector<Step>& from, std::vector<Step>& to);
    // Markers from frame `at` on move by `by` frames; those that would land
    // before `at` land on it.
    void move_markers(long at, long by);

    Movie& movie_;
    std::vector<Step> undo_, redo_;
    int group_depth_ = 0;
    bool group_changed_ = false;
    Step group_before_;
};

// The first frame where two word lists differ, or kUnchanged.
long first_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);

}  // namespace studio

#endif
