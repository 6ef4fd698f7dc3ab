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
    if (file.bad_word_line > 0) {
        error = "line " + std::to_string(file.bad_word_line) + ": '" + file.bad_word +
                "' is not a button word (0 to 63, the six buttons)";
        return false;
    }
    Movie movie;
    movie.words = file.words;
    bool in_info = false;
    size_t at = file.usable_bytes;
    while (at < size) {
        const char* end = static_cast<const char*>(memchr(text + at, '\n', size - at));
        const size_t next = end ? static_cast<size_t>(end - text) + 1 : size;
        const std::string line(text + at, next - at - (end ? 1 : 0));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == '#') {
            in_info = true;
            tas::read_trailer_line(line, movie.info);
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
    MovieInfo info = movie.info;
    info.build = build_name(build);
    info.frames = movie.end_frame();
    info.hash = tas::hash_text(final_hash);
    return out + tas::format_trailer(info);
}

bool on_timeline(const Movie& movie, long frame, const std::vector<uint16_t>& words_before) {
    if (frame < 0 || frame > movie.end_frame()) return false;
    const long expected = frame > kPlaybackLeadFrames ? frame - kPlaybackLeadFrames : 0;
    if (static_cast<long>(words_before.size()) != expected) return false;
    return std::equal(words_before.begin(), words_before.end(), movie.words.begin());
}

}  // namespace studio
