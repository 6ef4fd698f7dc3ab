#include "movie.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "facts/playback.h"
#include "playback.h"
#include "playback_file.h"

namespace studio {

namespace {

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t\r\v\f") == std::string::npos; }

int line_of(const char* text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// "# key: value" lines; other '#' lines are comments.
void read_info_line(const std::string& line, MovieInfo& info) {
    const std::string body = trimmed(line.substr(1));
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

}  // namespace

const char* build_name(Build build) { return build == Build::Anchored ? "anchored" : "plain"; }

long Movie::end_frame() const { return kPlaybackLeadFrames + static_cast<long>(words.size()); }

uint16_t Movie::word_for_frame(long frame) const { return playback_word_at(frame, words.data(), words.size()); }

void Movie::cut(long frame) {
    const long keep = frame - kPlaybackLeadFrames;
    if (keep <= 0) {
        words.clear();
    } else if (static_cast<size_t>(keep) < words.size()) {
        words.resize(static_cast<size_t>(keep));
    }
}

void Movie::record(long frame, uint16_t word) {
    if (frame < kPlaybackLeadFrames) return;
    const size_t at = static_cast<size_t>(frame - kPlaybackLeadFrames);
    // A gap would be played with the last word held, so it is filled so.
    const uint16_t held = words.empty() ? 0 : words.back();
    words.resize(at, held);
    words.push_back(word);
}

bool parse_movie(const char* text, size_t size, Movie& out, std::string& error) {
    const tas::PlaybackFile file = tas::parse_playback(text, size);
    Movie movie;
    movie.words = file.words;
    bool in_info = false;
    size_t at = file.usable_bytes;
    while (at < size) {
        const char* end = static_cast<const char*>(memchr(text + at, '\n', size - at));
        const size_t next = end ? static_cast<size_t>(end - text) + 1 : size;
        const std::string line(text + at, next - at - (end ? 1 : 0));
        const std::string body = trimmed(line);
        if (!body.empty() && body[0] == '#') {
            in_info = true;
            read_info_line(body, movie.info);
        } else if (!is_blank(line)) {
            error = "line " + std::to_string(line_of(text, at)) +
                    (in_info ? ": button words after the '#' lines are never played"
                             : ": neither a button word nor a '#' line");
            return false;
        }
        at = next;
    }
    out = std::move(movie);
    return true;
}

bool load_movie(const char* path, Movie& out, std::string& error) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": " + strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        error = std::string(path) + ": cannot be read";
        return false;
    }
    std::string why;
    if (!parse_movie(text.data(), text.size(), out, why)) {
        error = std::string(path) + ":" + why.substr(5);  // "line N: ..." as "path:N: ..."
        return false;
    }
    return true;
}

std::string format_movie(const Movie& movie, Build build, uint64_t final_hash) {
    std::string out;
    tas::format_words(movie.words.data(), movie.words.size(), out);
    char line[128];
    out += "# tarnhold-studio movie\n";
    snprintf(line, sizeof line, "# build: %s\n", build_name(build));
    out += line;
    snprintf(line, sizeof line, "# frames: %ld\n", movie.end_frame());
    out += line;
    snprintf(line, sizeof line, "# rerecords: %ld\n", movie.info.rerecords);
    out += line;
    snprintf(line, sizeof line, "# hash: %016" PRIx64 "\n", final_hash);
    out += line;
    std::string author = movie.info.author;
    for (char& c : author)
        if (c == '\n' || c == '\r') c = ' ';
    out += "# author: " + author + "\n";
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
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    const int saved_errno = errno;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        error = temporary + ": " + strerror(saved_errno ? saved_errno : EIO);
        remove(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + strerror(errno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}

bool on_timeline(const Movie& movie, long frame, const std::vector<uint16_t>& words_before) {
    if (frame < 0 || frame > movie.end_frame()) return false;
    const long expected = frame > kPlaybackLeadFrames ? frame - kPlaybackLeadFrames : 0;
    if (static_cast<long>(words_before.size()) != expected) return false;
    return std::equal(words_before.begin(), words_before.end(), movie.words.begin());
}

}  // namespace studio
