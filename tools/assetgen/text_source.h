// Small helpers shared by the readers of the asset sources: lines with
// comments stripped, "key=value" words, note names and error positions.
#ifndef TORVANE_ASSETGEN_TEXT_SOURCE_H
#define TORVANE_ASSETGEN_TEXT_SOURCE_H

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

// Thrown by every reader; the text already names the file and line.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The characters that separate words: split_words breaks at each of them,
// and a line made only of them is blank.
constexpr const char* kBlanks = " \t\r\f\v";

struct SourceLine {
    int number;        // 1-based
    std::string text;  // without the comment and trailing blanks
};

// Reads a whole file; throws SourceError when it cannot be read.
std::string read_file(const std::string& path);

// The file's lines with "#" comments removed (a "#" that starts a word), blank
// lines dropped and trailing blanks cut, so every line has a first word.
// Lines keep their leading blanks.
std::vector<SourceLine> source_lines(const std::string& path, bool strip_comments = true);

std::vector<std::string> split_words(const std::string& text);

[[noreturn]] void fail_at(const std::string& path, int line, const std::string& message);

// "a=1 b=c5..e5" → {a: "1", b: "c5..e5"}; words without "=" are refused.
std::map<std::string, std::string> parse_settings(const std::vector<std::string>& words,
                                                  size_t first, const std::string& path,
                                                  int line);

double parse_number(const std::string& text, const std::string& path, int line);
// A whole number from lo to hi; anything else fails with "'<what> <text>' is
// not lo to hi" (what is a word like "cell").
int parse_whole_number(const std::string& text, int lo, int hi, const std::string& what, const std::string& path,
                       int line);

// A note name such as "a4", "f#3" or "eb5" gives its MIDI number (a4 = 69);
// -1 when the text is not a note name.
int note_number(const std::string& text);
double note_hz(int midi_note);

// A pitch in a setting: a note name or a number of hertz.
double parse_pitch(const std::string& text, const std::string& path, int line);

}  // namespace assetgen

#endif
