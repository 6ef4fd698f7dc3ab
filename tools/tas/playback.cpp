#include "playback.h"

#include "playback_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace tas {

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads every number the host would read, with the host's own reader, then
// looks at what is left.
PlaybackFile parse_stream(FILE* file) {
    PlaybackFile out;
    uint16_t word;
    while (read_playback_number(file, &word)) out.words.push_back(word);
    const long usable = ftell(file);
    out.usable_bytes = usable > 0 ? static_cast<size_t>(usable) : 0;
    int c;
    size_t rest = 0;
    while ((c = fgetc(file)) != EOF) {
        ++rest;
        if (!is_space(c) && !out.stopped_early) {
            out.stopped_early = true;
            out.notes_follow = c == '#';
        }
    }
    out.total_bytes = out.usable_bytes + rest;
    if (!out.words.empty() && rest == 0 && out.usable_bytes > 0 && fseek(file, -1, SEEK_END) == 0)
        out.needs_separator = is_digit(fgetc(file));
    return out;
}

}  // namespace

PlaybackFile parse_playback(const char* text, size_t size) {
    if (size == 0) return PlaybackFile{};
    FILE* file = fmemopen(const_cast<char*>(text), size, "rb");
    if (file == nullptr) return PlaybackFile{};
    PlaybackFile out = parse_stream(file);
    fclose(file);
    return out;
}

bool load_playback(const char* path, PlaybackFile& out, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open '") + path + "': " + strerror(errno);
        return false;
    }
    // A directory opens but cannot be read.
    errno = 0;
    const int first = fgetc(file);
    if (first == EOF && ferror(file)) {
        error = std::string("cannot read '") + path + "': " + strerror(errno);
        fclose(file);
        return false;
    }
    if (first != EOF) ungetc(first, file);
    out = parse_stream(file);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        error = std::string("cannot read '") + path + "'";
        return false;
    }
    return true;
}

uint16_t playback_word(const PlaybackFile& file, long frame) {
    return playback_word_at(frame, file.words.data(), file.words.size());
}

void format_words(const uint16_t* words, size_t count, std::string& out) {
    char buf[16];
    for (size_t i = 0; i < count; ++i) {
        snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(words[i]));
        out += buf;
        if (i % 16 == 15 || i + 1 == count) out += '\n';
    }
}

}  // namespace tas
