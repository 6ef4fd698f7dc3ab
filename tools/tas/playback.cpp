/*
 * Turns playback text into a PlaybackFile and writes trailers and word lists back out.
 * parse_playback runs the text through the host's reader on an in-memory stream, which splits it
 * into the words read and the rest, then scans the usable part a second time to find the first
 * number that is not a button word. load_playback adds file reading and turns a bad word into an
 * error. The trailer functions read, rebuild or rewrite the '#' lines kept in rest.
 * write_file_atomically and format_words are what a caller needs to save a changed movie.
 */
#include "playback.h"

#include "facts/buttons.h"
#include "playback_file.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace tas {

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads every number the host would read, with the host's own reader, then
// keeps what is left.
PlaybackFile parse_stream(FILE* file) {
    // The stream position where the reader stopped divides the text: everything before it is
    // usable, everything after it goes to rest.
    PlaybackFile out;
    uint16_t word;
    while (read_playback_number(file, &word)) out.words.push_back(word);
    const long usable = ftell(file);
    out.usable_bytes = usable > 0 ? static_cast<size_t>(usable) : 0;
    int c;
    // Only the first non-space byte of the rest decides stopped_early and notes_follow. For
    // "1,2,#x" the rest is "#x", so both are true. For "1,2,\n" both stay false.
    while ((c = fgetc(file)) != EOF) {
        out.rest += static_cast<char>(c);
        if (!is_space(c) && !out.stopped_early) {
            out.stopped_early = true;
            out.notes_follow = c == '#';
        }
    }
    out.total_bytes = out.usable_bytes + out.rest.size();
    // Only when the file ends right where the reader stopped is its last byte checked. "5,7" ends
    // in '7', so appended text needs a separator first. "5,7," ends in ',', so it does not.
    if (!out.words.empty() && out.rest.empty() && out.usable_bytes > 0 && fseek(file, -1, SEEK_END) == 0)
        out.needs_separator = is_digit(fgetc(file));
    return out;
}

// The numbers the reader took are the usable bytes' signs and digits; the
// first that is negative or above the six buttons' 63 is noted.
void find_bad_word(const char* text, PlaybackFile& out) {
    int line = 1;
    size_t i = 0;
    const size_t end = out.usable_bytes;
    // Only the usable bytes are scanned, so numbers in a trailer are never judged. The line count
    // comes from the newlines passed on the way.
    while (i < end) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (!is_digit(c) && c != '-' && c != '+') {
            ++i;
            continue;
        }
        const size_t start = i;
        const bool negative = c == '-';
        if (c == '-' || c == '+') ++i;
        unsigned long value = 0;
        bool nonzero = false;
        while (i < end && is_digit(text[i])) {
            nonzero = nonzero || text[i] != '0';
            // Digits stop adding once the value passes the limit, so a long digit run cannot
            // overflow. For "1000" the value stops at 100, which is already above 63. A sign with
            // no digits after it, or "-0", is not reported, because nothing nonzero follows the
            // minus.
            if (value <= kGameButtonBits) value = value * 10 + static_cast<unsigned long>(text[i] - '0');
            ++i;
        }
        if ((negative && nonzero) || value > kGameButtonBits) {
            out.bad_word_line = line;
            out.bad_word.assign(text + start, i - start);
            // Long words are cut to 21 characters plus "...", so the message stays one readable
            // line.
            if (out.bad_word.size() > 24) out.bad_word = out.bad_word.substr(0, 21) + "...";
            return;
        }
    }
}

// Strips spaces, tabs and carriage returns only. Callers split on '\n' before calling it.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

PlaybackFile parse_playback(const char* text, size_t size) {
    // Empty text, or a stream that cannot be opened, gives an empty PlaybackFile. A caller cannot
    // tell that apart from a file with no words.
    if (size == 0) return PlaybackFile{};
    FILE* file = fmemopen(const_cast<char*>(text), size, "rb");
    if (file == nullptr) return PlaybackFile{};
    PlaybackFile out = parse_stream(file);
    fclose(file);
    // This has to run after parse_stream, because the scan stops at usable_bytes.
    find_bad_word(text, out);
    return out;
}

bool load_playback(const char* path, PlaybackFile& out, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open '") + path + "': " + strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    // errno is cleared first so that a failed read reports its own cause and not one left over
    // from an earlier call. The cause is copied before fclose, which can change errno.
    errno = 0;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
    // A directory opens but cannot be read.
    const bool failed = ferror(file) != 0;
    const int why = errno;
    fclose(file);
    if (failed) {
        error = std::string("cannot read '") + path + "'" + (why ? std::string(": ") + strerror(why) : "");
        return false;
    }
    out = parse_playback(text.data(), text.size());
    // The words are still filled in, but loading counts as failed.
    if (out.bad_word_line > 0) {
        error = bad_word_message(path, out);
        return false;
    }
    return true;
}

std::string bad_word_message(const char* path, const PlaybackFile& file) {
    return std::string(path) + ":" + std::to_string(file.bad_word_line) + ": '" + file.bad_word +
           "' is not a button word (0 to 63, the six buttons); the host would press the buttons of its low 16 bits";
}

void read_trailer_line(const std::string& line, MovieTrailer& info) {
    // The first character (the '#') is dropped. The key ends at the first colon, so a value may
    // contain colons, as in "author: a:b". Unknown keys and lines without a colon change nothing,
    // and a number that does not parse gives 0.
    const std::string body = trimmed(trimmed(line).substr(1));
    const size_t colon = body.find(':');
    if (colon == std::string::npos) return;
    const std::string key = trimmed(body.substr(0, colon));
    const std::string value = trimmed(body.substr(colon + 1));
    if (key == "build") {
        info.build = value;
    } else if (key == "rerecords") {
        info.rerecords = strtol(value.c_str(), nullptr, 10);
    } else if (key == "frames") {
        info.frames = strtol(value.c_str(), nullptr, 10);
    } else if (key == "hash") {
        info.hash = value;
    } else if (key == "author") {
        info.author = value;
    }
}

MovieTrailer read_trailer(const std::string& rest) {
    MovieTrailer t;
    size_t at = 0;
    // Every '#' line anywhere in rest is read, so a key written twice keeps its last value.
    while (at < rest.size()) {
        size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        const std::string line = trimmed(rest.substr(at, end - at));
        if (!line.empty() && line[0] == '#') read_trailer_line(line, t);
        at = end + 1;
    }
    return t;
}

uint16_t playback_word(const PlaybackFile& file, long frame) {
    return playback_word_at(frame, file.words.data(), file.words.size());
}

std::string hash_text(uint64_t hash) {
    char text[17];
    snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

std::string format_trailer(const MovieTrailer& t) {
    std::string author = t.author;
    // Newlines in the author become spaces, so the author cannot start a new trailer line of its
    // own.
    for (char& c : author)
        if (c == '\n' || c == '\r') c = ' ';
    return "# tarnhold-studio movie\n# build: " + t.build + "\n# frames: " + std::to_string(t.frames) +
           "\n# rerecords: " + std::to_string(t.rerecords) + "\n# hash: " + t.hash + "\n# author: " + author + "\n";
}

std::string update_trailer(const std::string& rest, long frames, const std::string& hash) {
    std::string out;
    bool frames_written = false, hash_written = false;
    // Text before the first '#' is dropped. Each line after it is kept and ends with '\n',
    // including a last line that had none.
    size_t at = rest.find('#');
    while (at != std::string::npos && at < rest.size()) {
        size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        std::string line = rest.substr(at, end - at);
        MovieTrailer probe;
        // The -2 marker finds a frames line whatever number it holds, even -1 or one that does not
        // parse. A hash line is found only when its value is not empty.
        probe.frames = -2;
        read_trailer_line(trimmed(line), probe);
        if (probe.frames != -2) {
            line = "# frames: " + std::to_string(frames);
            frames_written = true;
        } else if (!probe.hash.empty()) {
            line = "# hash: " + hash;
            hash_written = true;
        }
        out += line + "\n";
        at = end + 1;
    }
    // For example, "# frames: 10\n# author: x\n" with frames 20 becomes "# frames: 20\n# author:
    // x\n# hash: H\n".
    if (!frames_written) out += "# frames: " + std::to_string(frames) + "\n";
    if (!hash_written) out += "# hash: " + hash + "\n";
    return out;
}

bool write_file_atomically(const std::string& path, const void* data, size_t size, std::string& error) {
    const std::string temporary = path + ".writing";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        error = temporary + ": " + strerror(errno);
        return false;
    }
    bool ok = fwrite(data, 1, size, f) == size;
    // Data is flushed and synced before the rename, so the renamed file already holds every byte.
    // errno is saved before fclose can overwrite it, and EIO stands in when a short write set
    // none.
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    const int saved_errno = errno;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        error = temporary + ": " + strerror(saved_errno ? saved_errno : EIO);
        remove(temporary.c_str());
        return false;
    }
    // The temporary file sits in the same directory as the target, so the rename replaces it in
    // one step. The temporary file is removed on every failure.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + strerror(errno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}

void format_words(const uint16_t* words, size_t count, std::string& out) {
    char buf[16];
    for (size_t i = 0; i < count; ++i) {
        snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(words[i]));
        out += buf;
        // A newline follows every 16th word and the last one. Three words give "1,2,3,\n", and a
        // count of zero appends nothing.
        if (i % 16 == 15 || i + 1 == count) out += '\n';
    }
}

}  // namespace tas
