#include "playback.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace tas {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PlaybackFile parse_playback(const char* text, size_t size) {
    PlaybackFile out;
    out.total_bytes = size;
    size_t pos = 0;
    for (;;) {
        size_t p = pos;
        while (p < size && is_space(text[p])) ++p;
        bool negative = false;
        if (p < size && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        if (p >= size || !is_digit(text[p])) break;
        // Magnitude saturates just past the long range, as strtol does.
        const uint64_t limit = negative ? (1ull << 63) : (1ull << 63) - 1;
        uint64_t magnitude = 0;
        while (p < size && is_digit(text[p])) {
            const uint64_t digit = static_cast<uint64_t>(text[p] - '0');
            magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
            ++p;
        }
        const uint64_t value = negative ? 0ull - magnitude : magnitude;
        out.words.push_back(static_cast<uint16_t>(value & 0xFFFFu));
        if (p < size && text[p] == ',') ++p;
        pos = p;
        out.usable_bytes = pos;
    }
    size_t rest = pos;
    while (rest < size && is_space(text[rest])) ++rest;
    out.stopped_early = rest < size;
    out.needs_separator = !out.words.empty() && out.usable_bytes == size && is_digit(text[size - 1]);
    return out;
}

bool load_playback(const char* path, PlaybackFile& out, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open '") + path + "': " + strerror(errno);
        return false;
    }
    std::string text;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool failed = ferror(file) != 0;
    const int saved_errno = errno;
    fclose(file);
    if (failed) {
        error = std::string("cannot read '") + path + "': " + strerror(saved_errno);
        return false;
    }
    out = parse_playback(text.data(), text.size());
    return true;
}

uint16_t playback_word(const PlaybackFile& file, long frame) {
    if (frame <= 0) return kLeadInPress;
    if (frame < kLeadInFrames) return 0;
    if (file.words.empty()) return 0;
    const unsigned long i = static_cast<unsigned long>(frame - kLeadInFrames);
    return i < file.words.size() ? file.words[i] : file.words.back();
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
