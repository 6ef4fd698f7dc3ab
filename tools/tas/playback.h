// The input playback file: one button word per frame, read as the host
// reads it ("%d," again and again until a read fails).
#ifndef TAS_PLAYBACK_H
#define TAS_PLAYBACK_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "facts/playback.h"

namespace tas {

struct PlaybackFile {
    std::vector<uint16_t> words;  // low 16 bits of every number read
    size_t usable_bytes = 0;      // bytes up to and including the last number read
    size_t total_bytes = 0;
    // Something other than white space follows the last number read: the
    // host stops reading there and holds its last word.
    bool stopped_early = false;
    // What follows starts with '#': notes after the words, such as a movie's
    // metadata, which the reader is meant to stop before.
    bool notes_follow = false;
    // The last number ends the file with no comma or space after it: text
    // appended must start with a separator.
    bool needs_separator = false;
    // The text after the last number read (a movie's '#' lines, say).
    std::string rest;
    // The first number that is not a word of the six buttons (above 63, or
    // negative), which the host would cut to its low 16 bits: its line
    // (1-based, 0 when every number is a button word) and its text.
    int bad_word_line = 0;
    std::string bad_word;
};

// What a movie's '#' lines after its words say ("# key: value"); other '#'
// lines are comments.
struct MovieTrailer {
    std::string build;  // as written; empty when the file has no such line
    long rerecords = 0;
    long frames = -1;   // as written, lead-in included; -1 when absent
    std::string hash;   // as written, 16 hex digits; empty when absent
    std::string author;
};
void read_trailer_line(const std::string& line, MovieTrailer& out);
MovieTrailer read_trailer(const std::string& rest);
// A trailer's lines as a movie is written with them: the mark line, the
// build, frames, rerecords, hash and author.
std::string format_trailer(const MovieTrailer& t);
// The '#' lines of `rest` (from its first '#') with their frames and hash
// lines now saying `frames` and `hash` (added when missing); every other
// line, author and rerecords included, is kept as it was.
std::string update_trailer(const std::string& rest, long frames, const std::string& hash);
// The hash as a trailer writes it: 16 hex digits.
std::string hash_text(uint64_t hash);

// Writes beside the target, then renames over it, so a reader never sees
// half a file.
bool write_file_atomically(const std::string& path, const void* data, size_t size, std::string& error);

// "FILE:LINE: ..." naming the first number that is not a button word, for
// a file whose bad_word_line is set.
std::string bad_word_message(const char* path, const PlaybackFile& file);

// Parses file text with the host's own reader: optional white space, an
// optional sign and digits, then a comma if one comes next; the low 16 bits
// of each number are kept.
PlaybackFile parse_playback(const char* text, size_t size);

// Reads and parses a file; false with a message when it cannot be read, or
// when a number in it is not a button word (the host would play its low 16
// bits, pressing buttons nobody meant).
bool load_playback(const char* path, PlaybackFile& out, std::string& error);

// The button word the host uses in frame n (0-based) of a playback run.
// After the last word the last value stays.
uint16_t playback_word(const PlaybackFile& file, long frame);

// Appends words in the file's own format: "w," each, 16 to a line.
void format_words(const uint16_t* words, size_t count, std::string& out);

}  // namespace tas

#endif
