/*
 * Reads, edits and writes movie files. `parse_movie` takes the button words from the playback
 * reader, then walks each line after them. It gives every '#' line to the trailer reader and to
 * `read_studio_line`, which rebuilds the markers, branches and branch name. `format_movie` writes
 * them back in an order that reader accepts: each branch's marker and word lines follow its branch
 * line. Markers stay sorted by frame because `set_marker` inserts by binary search, and
 * `next_marker` and `compare_branches` rely on that order.
 */
#include "movie.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "facts/buttons.h"
#include "facts/playback.h"
#include "playback.h"
#include "playback_file.h"

namespace studio {

namespace {

// True for an empty line too, so a trailing empty line after the last newline is not an error.
bool is_blank(const std::string& line) { return line.find_first_not_of(" \t\r\v\f") == std::string::npos; }

int line_of(const char* text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

}  // namespace

// Example: "\t a\nb " becomes "a b"; text of spaces only becomes "".
std::string one_line(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

namespace {

// "FRAME TEXT" (a marker) or "COUNT NAME" (a branch): a whole number, a
// space, the rest.
bool number_and_text(const std::string& value, long* number, std::string* text) {
    // errno is cleared first because strtol only sets it on overflow, so a stale value would
    // reject good input.
    char* end = nullptr;
    errno = 0;
    const long n = strtol(value.c_str(), &end, 10);
    // Digits must end at a space or the end of the value: "120 start" gives 120 and "start",
    // "12abc" and "-3 x" are refused. A bare number yields empty text, which the callers reject.
    if (end == value.c_str() || errno != 0 || n < 0 || (*end != ' ' && *end != '\0')) return false;
    *number = n;
    *text = one_line(end);
    return true;
}

// A branch's words as "2*14,18,0*3": a run of one word written once with
// its count.
void format_runs(const std::vector<uint16_t>& words, std::string& out) {
    // After every 32 runs a new "# branch-words:" line starts; `read_runs` appends, so the lines
    // add up to one list again.
    constexpr size_t kRunsPerLine = 32;
    size_t runs = 0;
    // Each pass takes a maximal run [i, j) of equal words: {2,2,14,18,0,0,0} becomes
    // "2*2,14,18,0*3".
    for (size_t i = 0; i < words.size();) {
        size_t j = i;
        while (j < words.size() && words[j] == words[i]) ++j;
        if (runs % kRunsPerLine == 0) out += runs == 0 ? "# branch-words: " : "\n# branch-words: ";
        else out += ',';
        out += std::to_string(words[i]);
        if (j - i > 1) out += "*" + std::to_string(j - i);
        ++runs;
        i = j;
    }
    // A branch with no words writes no branch-words line and reads back with an empty list.
    if (runs > 0) out += '\n';
}

// Appends to `words` without clearing, so several branch-words lines for one branch join in order;
// an empty value adds nothing and succeeds.
bool read_runs(const std::string& value, std::vector<uint16_t>& words) {
    size_t at = 0;
    while (at < value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        const std::string item = value.substr(at, end - at);
        unsigned word = 0;
        unsigned long count = 1;
        int used = 0;
        if (sscanf(item.c_str(), "%u%n", &word, &used) != 1 || word > kGameButtonBits) return false;
        // When the number fills the item, item[used] is the string's terminating '\0', so a lone
        // word keeps a count of 1.
        if (item[used] == '*') {
            int more = 0;
            // The count is capped so that a single item cannot make the insert below grow the list
            // without bound.
            if (sscanf(item.c_str() + used + 1, "%lu%n", &count, &more) != 1 || count == 0 || count > 10000000UL)
                return false;
            used += 1 + more;
        }
        // The item must be used up exactly ("3x" fails), and a sign is refused because %u would
        // accept "-1" as a huge unsigned value.
        if (static_cast<size_t>(used) != item.size() || item[0] == '-' || item[0] == '+') return false;
        words.insert(words.end(), count, static_cast<uint16_t>(word));
        at = end + 1;
    }
    return true;
}

// The studio's own '#' lines: markers and branches. False, with a reason,
// for such a line that cannot be read (so that writing the movie back would
// lose it); true for every other line.
bool read_studio_line(const std::string& line, Movie& movie, std::string& why) {
    // Lines with no colon, and keys other than the four below, pass as true; they are left to the
    // trailer reader that sees the same line.
    const std::string body = one_line(line.substr(line.find('#') + 1));
    const size_t colon = body.find(':');
    if (colon == std::string::npos) return true;
    const std::string key = one_line(body.substr(0, colon));
    const std::string value = one_line(body.substr(colon + 1));
    long number = 0;
    std::string text;
    if (key == "marker" || key == "branch-marker") {
        // branch-marker and branch-words lines attach to the last branch read, so they are only
        // valid after a branch line, as `format_movie` writes them.
        if (key == "branch-marker" && movie.branches.empty()) {
            why = "a branch-marker line before any branch line";
            return false;
        }
        if (!number_and_text(value, &number, &text) || text.empty()) {
            why = "a marker is a frame and a line of text";
            return false;
        }
        // Goes through `set_marker`, so markers read out of order end up sorted, and a second
        // marker on the same frame replaces the first.
        set_marker(key == "marker" ? movie.markers : movie.branches.back().markers, number, text);
    } else if (key == "branch") {
        if (!number_and_text(value, &number, &text) || text.empty()) {
            why = "a branch line is its rerecords and its name";
            return false;
        }
        Branch b;
        b.name = text;
        b.rerecords = number;
        movie.branches.push_back(std::move(b));
    } else if (key == "branch-words") {
        if (movie.branches.empty()) {
            why = "a branch-words line before any branch line";
            return false;
        }
        if (!read_runs(value, movie.branches.back().words)) {
            why = "branch words are button words (0 to 63), a run of one as WORD*COUNT, between commas";
            return false;
        }
    } else if (key == "branch-name") {
        if (value.empty()) {
            why = "a branch-name line names the branch the words are";
            return false;
        }
        // Repeated branch-name lines leave the last one.
        movie.branch_name = value;
    }
    return true;
}

}  // namespace

// The binary search requires `markers` sorted by frame with at most one per frame, which this
// function keeps on every insert. Text that trims to nothing (only spaces or line breaks) removes
// the marker; the same text again changes nothing and returns false. Example: with markers at 100
// and 200, setting 150 inserts between them.
bool set_marker(std::vector<Marker>& markers, long frame, const std::string& text) {
    const std::string line = one_line(text);
    auto it = std::lower_bound(markers.begin(), markers.end(), frame,
                               [](const Marker& m, long f) { return m.frame < f; });
    const bool there = it != markers.end() && it->frame == frame;
    if (line.empty()) {
        if (!there) return false;
        markers.erase(it);
        return true;
    }
    if (there) {
        if (it->text == line) return false;
        it->text = line;
        return true;
    }
    markers.insert(it, Marker{frame, line});
    return true;
}

const Marker* marker_at(const std::vector<Marker>& markers, long frame) {
    for (const Marker& m : markers)
        if (m.frame == frame) return &m;
    return nullptr;
}

// Relies on the sorted order: forward returns the first frame past `frame`, backward keeps
// overwriting so the last one below wins. With markers 100, 200, 300 from frame 200: forward gives
// 300, back gives 100. Direction 0 always gives -1.
long next_marker(const std::vector<Marker>& markers, long frame, int direction) {
    long found = -1;
    for (const Marker& m : markers) {
        if (direction > 0 && m.frame > frame) return m.frame;
        if (direction < 0 && m.frame < frame) found = m.frame;
    }
    return found;
}

Branch current_branch(const Movie& movie) {
    Branch b;
    b.name = movie.branch_name;
    b.words = movie.words;
    b.rerecords = movie.info.rerecords;
    b.markers = movie.markers;
    return b;
}

// The chosen branch is moved out before its slot is overwritten, and `current_branch` reads the
// movie before any field is replaced; the other order would lose one of the two. Swapping the same
// index twice restores the movie.
bool swap_branch(Movie& movie, size_t index) {
    if (index >= movie.branches.size()) return false;
    Branch chosen = std::move(movie.branches[index]);
    movie.branches[index] = current_branch(movie);
    movie.words = std::move(chosen.words);
    movie.info.rerecords = chosen.rerecords;
    movie.markers = std::move(chosen.markers);
    movie.branch_name = std::move(chosen.name);
    return true;
}

// Row 0 is the movie's own branch and row i is branches[i-1]. Texts are gathered in first-seen
// order with duplicates dropped. A branch with two markers of one text reports the lower frame, as
// its markers are sorted.
BranchTable compare_branches(const Movie& movie) {
    BranchTable table;
    std::vector<Branch> all{current_branch(movie)};
    all.insert(all.end(), movie.branches.begin(), movie.branches.end());
    for (const Branch& b : all)
        for (const Marker& m : b.markers)
            if (std::find(table.marker_texts.begin(), table.marker_texts.end(), m.text) == table.marker_texts.end())
                table.marker_texts.push_back(m.text);
    for (const Branch& b : all) {
        BranchComparison row;
        row.name = b.name;
        row.end_frame = kPlaybackLeadFrames + static_cast<long>(b.words.size());
        row.rerecords = b.rerecords;
        for (const std::string& text : table.marker_texts) {
            long at = -1;
            for (const Marker& theirs : b.markers)
                if (theirs.text == text) {
                    at = theirs.frame;
                    break;
                }
            row.at_marker.push_back(at);
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Any value other than Anchored reads as "plain".
const char* build_name(Build build) { return build == Build::Anchored ? "anchored" : "plain"; }

long Movie::end_frame() const { return kPlaybackLeadFrames + static_cast<long>(words.size()); }

uint16_t Movie::word_for_frame(long frame) const { return playback_word_at(frame, words.data(), words.size()); }

// keep is the count of words before `frame`; a frame in the lead-in clears them all, and a frame
// past the end changes nothing. Example: cut(kPlaybackLeadFrames + 3) keeps three words.
void Movie::cut(long frame) {
    const long keep = frame - kPlaybackLeadFrames;
    if (keep <= 0) {
        words.clear();
    } else if (static_cast<size_t>(keep) < words.size()) {
        words.resize(static_cast<size_t>(keep));
    }
}

// resize either drops the words from this frame on (recording earlier than the end) or pads a gap
// with the held word. Example: with 5 words, recording at lead + 8 copies words[4] into slots 5 to
// 7 and puts the new word in slot 8.
void Movie::record(long frame, uint16_t word) {
    if (frame < kPlaybackLeadFrames) return;
    const size_t at = static_cast<size_t>(frame - kPlaybackLeadFrames);
    // A gap would be played with the last word held, so it is filled so.
    const uint16_t held = words.empty() ? 0 : words.back();
    words.resize(at, held);
    words.push_back(word);
}

bool parse_movie(const char* text, size_t size, Movie& out, std::string& error) {
    // The playback reader stops at `usable_bytes`; everything from there on must be '#' lines or
    // blank, or writing the movie back would lose it.
    const tas::PlaybackFile file = tas::parse_playback(text, size);
    if (file.bad_word_line > 0) {
        error = "line " + std::to_string(file.bad_word_line) + ": '" + file.bad_word +
                "' is not a button word (0 to 63, the six buttons)";
        return false;
    }
    // Built in a local and moved into `out` only on success, so a failed parse leaves `out` as it
    // was.
    Movie movie;
    movie.words = file.words;
    bool in_info = false;
    size_t at = file.usable_bytes;
    while (at < size) {
        const char* end = static_cast<const char*>(memchr(text + at, '\n', size - at));
        const size_t next = end ? static_cast<size_t>(end - text) + 1 : size;
        // The line drops its '\n' but keeps any '\r', which the checks below skip as whitespace.
        const std::string line(text + at, next - at - (end ? 1 : 0));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == '#') {
            in_info = true;
            tas::read_trailer_line(line, movie.info);
            std::string why;
            if (!read_studio_line(line, movie, why)) {
                error = "line " + std::to_string(line_of(text, at)) + ": " + why;
                return false;
            }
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

// The whole file is read into memory in 64 KiB chunks, in binary mode so that '\r' reaches the
// parser unchanged.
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
        // Every message from `parse_movie` begins "line ", and dropping those five characters
        // gives "path:N: ...".
        error = std::string(path) + ":" + why.substr(5);  // "line N: ..." as "path:N: ..."
        return false;
    }
    return true;
}

// The stored info is copied and its build, frame count and hash replaced, so the movie itself is
// not changed.
std::string format_movie(const Movie& movie, Build build, uint64_t final_hash) {
    std::string out;
    tas::format_words(movie.words.data(), movie.words.size(), out);
    MovieInfo info = movie.info;
    info.build = build_name(build);
    info.frames = movie.end_frame();
    info.hash = tas::hash_text(final_hash);
    out += tas::format_trailer(info);
    // A movie with no branches and the first branch name writes no branch-name line; reading it
    // back keeps the default name.
    if (!movie.branches.empty() || movie.branch_name != kFirstBranchName)
        out += "# branch-name: " + one_line(movie.branch_name) + "\n";
    for (const Marker& m : movie.markers) out += "# marker: " + std::to_string(m.frame) + " " + one_line(m.text) + "\n";
    for (const Branch& b : movie.branches) {
        out += "# branch: " + std::to_string(b.rerecords) + " " + one_line(b.name) + "\n";
        for (const Marker& m : b.markers)
            out += "# branch-marker: " + std::to_string(m.frame) + " " + one_line(m.text) + "\n";
        format_runs(b.words, out);
    }
    return out;
}

// The words before `frame` number frame - kPlaybackLeadFrames, or none inside the lead-in, and
// must match the movie's first words. Frame lead + 5 needs 5 words equal to words[0..4]. Because
// the frame is at most end_frame, the count never exceeds the movie's words.
bool on_timeline(const Movie& movie, long frame, const std::vector<uint16_t>& words_before) {
    if (frame < 0 || frame > movie.end_frame()) return false;
    const long expected = frame > kPlaybackLeadFrames ? frame - kPlaybackLeadFrames : 0;
    if (static_cast<long>(words_before.size()) != expected) return false;
    return std::equal(words_before.begin(), words_before.end(), movie.words.begin());
}

}  // namespace studio
