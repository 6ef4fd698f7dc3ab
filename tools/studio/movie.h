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

struct Movie {
    std::vector<uint16_t> words;  // the words of frames 80, 81, ...
    MovieInfo info;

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

// Words, then '#' lines. Refuses text the host would not read as one (text
// that is neither a number nor a '#' line, or words after the '#' lines),
// and a number that is not a word of the six buttons,
// so that writing the movie back never loses anything; the message names
// the line.
bool parse_movie(const char* text, size_t size, Movie& out, std::string& error);
// Reads a movie file; a message naming the file on failure.
bool load_movie(const char* path, Movie& out, std::string& error);

// The file text: the words, 16 to a line, then the metadata lines with the
// frame count, the build, the rerecords and the given final hash.
std::string format_movie(const Movie& movie, Build build, uint64_t final_hash);

using tas::write_file_atomically;

// A state saved at frame n with these words before it belongs to the
// movie's timeline when the movie reaches frame n along the same words.
bool on_timeline(const Movie& movie, long frame, const std::vector<uint16_t>& words_before);

}  // namespace studio

#endif
