// Input playback: a file of per-frame button words ("%d," again and again)
// read the one way every program reads it. No SDL: the web page plays files
// back with the same code.
#ifndef TORVANE_PLAYBACK_FILE_H
#define TORVANE_PLAYBACK_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "facts/playback.h"

// Reads the next "%d," number; its low 16 bits go to *value. False at end of
// file or at text that is not a number, without consuming it.
bool read_playback_number(FILE* file, uint16_t* value);

// The lead-in every playback starts with: jump alone in frame 0, nothing in
// frames 1 to 79. True for those frames, with word set; false from frame 80
// on, where the file's words drive.
bool lead_in_word(long frame, uint16_t& word);

// The word of frame n (0-based) of a playback whose words are all at hand:
// the lead-in's, then words[n - 80], the last word held after the end (0
// when there are none).
uint16_t playback_word_at(long frame, const uint16_t* words, size_t count);

// Where a playback stands. Once the file stops giving numbers it is not
// read again, and the last word it gave stays held.
struct PlaybackCursor {
    FILE* file = nullptr;  // null plays the lead-in, then holds 0
    int frame = 0;         // the next unpaused frame
    bool ended = false;
    uint16_t last = 0;
};

// The buttons of the next unpaused frame: jump alone in frame 0, nothing
// until the lead-in ends, then one word of the file per frame.
uint16_t playback_next(PlaybackCursor& cursor);

// Opens the playback file named on the command line into cursor, or prints
// why not.
bool playback_open(PlaybackCursor& cursor, const char* path);

#endif
