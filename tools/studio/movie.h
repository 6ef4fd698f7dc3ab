// A movie is an input playback file: one button word per frame from frame 80
// on, read with the host's own reader, so tarnhold and tarnhold-tas play it
// unchanged. What the studio knows about it (the build, rerecords, frames,
// the final hash, the author) follows the words as '#' lines, where the
// reader has already stopped.
#ifndef STUDIO_MOVIE_H
#define STUDIO_MOVIE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "playback.h"

namespace studio {

enum class Build { Plain, Anchored };

// "plain" or "anchored", as the metadata spells it.
const char* build_name(Build build);

using MovieInfo = tas::MovieTrailer;

// A line of text on a frame, to find it again and to compare branches at.
struct Marker {
    long frame = 0;
    std::string text;
    bool operator==(const Marker& o) const { return frame == o.frame && text == o.text; }
};

// A named copy of a movie's words, with its rerecords and markers, kept in
// the movie file beside the words that play.
struct Branch {
    std::string name;
    std::vector<uint16_t> words;
    long rerecords = 0;
    std::vector<Marker> markers;
};

// The name of the words a movie plays before any branch was made.
constexpr const char* kFirstBranchName = "main";

struct Movie {
    std::vector<uint16_t> words;  // the words of frames 80, 81, ...
    MovieInfo info;
    std::vector<Marker> markers;  // by frame, at most one a frame
    std::vector<Branch> branches;  // the other branches, in the order made
    std::string branch_name = kFirstBranchName;  // the name of the words above

    // Frames the movie drives: the lead-in and one per word.
    long end_frame() const;
    // The word of frame n (0-based) as the host plays the file: jump in
    // frame 0, nothing to frame 79, then the words, the last one held.
    uint16_t word_for_frame(long frame) const;
    // Drops the words of frame n and later; the lead-in is never cut.
    void cut(long frame);
    // The word of frame n becomes word and every later word is dropped.
    // Frames of the lead-in keep their fixed words and record nothing.
    void record(long frame, uint16_t word);
};

// Text as one line of a movie file: line breaks and tabs become spaces,
// the ends are trimmed.
std::string one_line(const std::string& text);

// The marker on frame `frame` becomes `text` (one line); empty text removes
// it. True when something changed.
bool set_marker(std::vector<Marker>& markers, long frame, const std::string& text);
// The marker on frame `frame`, or null.
const Marker* marker_at(const std::vector<Marker>& markers, long frame);
// The frame of the nearest marker after (direction 1) or before (-1)
// `frame`, or -1 when there is none that way.
long next_marker(const std::vector<Marker>& markers, long frame, int direction);

// The branch as it stands in the movie: its name, words, rerecords, markers.
Branch current_branch(const Movie& movie);
// Branch `index` becomes the movie's words, rerecords and markers, and the
// words the movie had take its place in the list under their own name.
// False (nothing changed) for an index not in the list.
bool swap_branch(Movie& movie, size_t index);

// Branches side by side at their markers: the texts of every branch's
// markers (the movie's own first, by frame, then those only other branches
// have), and for each branch (the movie's own first) the frame of its
// marker with each text (-1 when it has none), and its frames in all.
struct BranchComparison {
    std::string name;
    long end_frame = 0;
    long rerecords = 0;
    std::vector<long> at_marker;  // one per text
};
struct BranchTable {
    std::vector<std::string> marker_texts;
    std::vector<BranchComparison> rows;
};
BranchTable compare_branches(const Movie& movie);

// Words, then '#' lines. Refuses text the host would not read as one (text
// that is neither a number nor a '#' line, or words after the '#' lines),
// and a number that is not a word of the six buttons,
// so that writing the movie back never loses anything; the message names
// the line.
bool parse_movie(const char* text, size_t size, Movie& out, std::string& error);
// Reads a movie file; a message naming the file on failure.
bool load_movie(const char* path, Movie& out, std::string& error);

// The file text: the words, 16 to a line, then the metadata lines with the
// frame count, the build, the rerecords and the given final hash, then the
// markers ("# marker: FRAME TEXT") and the other branches ("# branch:
// RERECORDS NAME", its "# branch-marker:" lines and its words on
// "# branch-words:" lines, a run of one word as WORD*COUNT), all '#' lines
// that the playback readers never reach.
std::string format_movie(const Movie& movie, Build build, uint64_t final_hash);

using tas::write_file_atomically;

// A state saved at frame n with these words before it belongs to the
// movie's timeline when the movie reaches frame n along the same words.
bool on_timeline(const Movie& movie, long frame, const std::vector<uint16_t>& words_before);

}  // namespace studio

#endif
