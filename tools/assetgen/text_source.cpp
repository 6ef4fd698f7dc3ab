/*
 * Reads a source file into numbered, trimmed lines and parses the small pieces those lines hold:
 * whitespace-separated words, key=value settings, numbers, bounded whole numbers, and pitches
 * given as note names or hertz. Every failure goes through fail_at, which throws SourceError with
 * "path:line:" in front. The parse helpers can therefore return plain values and never a status.
 */
#include "text_source.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace assetgen {

std::string read_file(const std::string& path) {
    // Binary mode keeps the bytes as they are, so a "\r" from CRLF endings stays in the text until
    // source_lines cuts it as a trailing blank.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<SourceLine> source_lines(const std::string& path, bool strip_comments) {
    std::istringstream in(read_file(path));
    std::vector<SourceLine> lines;
    std::string text;
    // Counted before blank lines are skipped, so each kept line carries its real line number in
    // the file.
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (strip_comments) {
            // A comment starts with "#" at the start of a word, so "f#4" stays.
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '#' && (i == 0 || std::strchr(kBlanks, text[i - 1]))) {
                    text.erase(i);
                    break;
                }
            }
        }
        // npos means the line held only blanks or only a comment, so it is dropped.
        const size_t last = text.find_last_not_of(kBlanks);
        if (last == std::string::npos) continue;
        text.erase(last + 1);
        lines.push_back({number, text});
    }
    return lines;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

void fail_at(const std::string& path, int line, const std::string& message) {
    throw SourceError(path + ":" + std::to_string(line) + ": " + message);
}

std::map<std::string, std::string> parse_settings(const std::vector<std::string>& words,
                                                  size_t first, const std::string& path,
                                                  int line) {
    std::map<std::string, std::string> settings;
    for (size_t i = first; i < words.size(); ++i) {
        // The first "=" splits the word, so "a=b=c" gives key "a" and value "b=c". A word that
        // starts or ends with "=" is refused, just like one without any "=".
        size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == words[i].size())
            fail_at(path, line, "expected key=value, found '" + words[i] + "'");
        std::string key = words[i].substr(0, eq);
        if (settings.count(key)) fail_at(path, line, "'" + key + "' given twice");
        settings[key] = words[i].substr(eq + 1);
    }
    return settings;
}

double parse_number(const std::string& text, const std::string& path, int line) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // On an empty string strtod reads nothing but still leaves end on the terminator, so the empty
    // test is needed. Trailing text such as "3x" is refused, and so are inf and nan.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        fail_at(path, line, "'" + text + "' is not a number");
    return value;
}

int parse_whole_number(const std::string& text, int lo, int hi, const std::string& what, const std::string& path,
                       int line) {
    // Compared as a double before any conversion, so 1e20 is refused, not cut.
    const double value = parse_number(text, path, line);
    if (!(value >= lo && value <= hi) || value != std::floor(value))
        fail_at(path, line, what + " '" + text + "' is not " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(value);
}

int note_number(const std::string& text) {
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    // The letter gives the semitone within the octave, an optional sharp or flat shifts it by one,
    // and one octave digit from 0 to 8 must end the text. For example "f#3" gives 5+1 + (3+1)*12 =
    // 54, and "eb5" gives 4-1 + 6*12 = 75.
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return -1;
    int semitone = kSteps[text[0] - 'a'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b' && i + 1 < text.size()) {
        --semitone;
        ++i;
    }
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') return -1;
    return (text[i] - '0' + 1) * 12 + semitone;
}

// Each 12 steps double the frequency, so note 81 gives 880 Hz.
double note_hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

double parse_pitch(const std::string& text, const std::string& path, int line) {
    int note = note_number(text);
    // A note name is tried first; anything else must be a positive number of hertz.
    if (note >= 0) return note_hz(note);
    double hz = parse_number(text, path, line);
    if (hz <= 0) fail_at(path, line, "a pitch must be above 0 Hz");
    return hz;
}

}  // namespace assetgen
