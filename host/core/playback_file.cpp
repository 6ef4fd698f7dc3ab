/*
 * Parses a playback file as signed decimal numbers separated by whitespace or commas, keeping each
 * one as a 16-bit button word, and hands them out one per frame after a fixed lead-in.
 * playback_next reads from the file through a PlaybackCursor, while playback_word_at answers the
 * same sequence from words already in memory.
 */
#include "playback_file.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <string.h>

bool read_playback_number(FILE* file, uint16_t* value) {
    int ch;
    do {
        ch = fgetc(file);
    } while (ch != EOF && isspace(ch));
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = fgetc(file);
    }
    // Text that is not a number ends the read, and its character is pushed back for the caller.
    if (ch == EOF || !isdigit(ch)) {
        if (ch != EOF) ungetc(ch, file);
        return false;
    }
    // Only the low 16 bits are kept, so any length of digits is fine.
    uint16_t word = 0;
    while (ch != EOF && isdigit(ch)) {
        // Unsigned arithmetic wraps, so "70000" keeps 70000 - 65536 = 4464.
        word = static_cast<uint16_t>(word * 10u + static_cast<unsigned>(ch - '0'));
        ch = fgetc(file);
    }
    // One trailing comma is consumed; any other terminator stays for the next read, which skips
    // whitespace.
    if (ch != ',' && ch != EOF) ungetc(ch, file);
    *value = negative ? static_cast<uint16_t>(0u - word) : word;
    return true;
}

bool lead_in_word(long frame, uint16_t& word) {
    if (frame >= kPlaybackLeadFrames) return false;
    word = frame <= 0 ? kPlaybackFirstButtons : 0;
    return true;
}

uint16_t playback_word_at(long frame, const uint16_t* words, size_t count) {
    uint16_t word;
    if (lead_in_word(frame, word)) return word;
    if (count == 0) return 0;
    // Here frame is at least kPlaybackLeadFrames, so the difference is not negative.
    const unsigned long i = static_cast<unsigned long>(frame - kPlaybackLeadFrames);
    return i < count ? words[i] : words[count - 1];
}

uint16_t playback_next(PlaybackCursor& cursor) {
    const int n = cursor.frame;
    // The counter stops at INT_MAX instead of overflowing, so the frame stays past the lead-in.
    if (cursor.frame < INT_MAX) cursor.frame += 1;
    uint16_t lead;
    if (lead_in_word(n, lead)) return lead;
    if (!cursor.ended && cursor.file) {
        uint16_t word;
        if (read_playback_number(cursor.file, &word)) {
            cursor.last = word;
        } else {
            cursor.ended = true;
        }
    }
    return cursor.last;
}

bool playback_open(PlaybackCursor& cursor, const char* path) {
    cursor.file = fopen(path, "r");
    if (!cursor.file) {
        printf("couldn't open TAS file '%s': %s\n", path, strerror(errno));
        fflush(stdout);
        return false;
    }
    return true;
}
