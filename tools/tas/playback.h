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
};

// Parses file text with the host's own reader: optional white space, an
// optional sign and digits, then a comma if one comes next; the low 16 bits
// of each number are kept.
PlaybackFile parse_playback(const char* text, size_t size);

// Reads and parses a file; false with a message when it cannot be read.
bool load_playback(const char* path, PlaybackFile& out, std::string& error);

// The button word the host uses in frame n (0-based) of a playback run.
// After the last word the last value stays.
uint16_t playback_word(const PlaybackFile& file, long frame);

// Appends words in the file's own format: "w," each, 16 to a line.
void format_words(const uint16_t* words, size_t count, std::string& out);

}  // namespace tas

#endif
