/*
 * Turns the text sources into pixel sheets. The sprite reader walks each file as a header line
 * followed by that picture's rows. It records the picture's name in every cell the picture covers
 * and writes palette indices into the SpriteSheet it is given. read_sprite_sources feeds every
 * file of a directory into one SpriteSheet, so a cell claimed by an earlier file is refused in a
 * later one. The font reader stores each glyph in the cell whose number is the character's code,
 * and any malformed line stops reading through fail_at with the file and line number.
 */
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "text_source.h"

namespace assetgen {

namespace {

// Maps one source character to a palette index from 0 to 15; any other character gives -1, which
// every caller treats as an error.
int pixel_index(char c) {
    if (c == '.') return 0;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Cells are counted across a row of 16 and then down.
int parse_cell(const std::string& word, const std::string& path, int line) {
    return parse_whole_number(word, 0, kCellCount - 1, "cell number", path, line);
}

// "WxH" with each side a whole number of cells from 1 to the sheet's side.
void parse_block_size(const std::string& word, int& across, int& down, const std::string& path, int line) {
    // The 'x' must have text on both sides, so '2x', 'x2' and '2' are refused before any number is
    // read.
    const size_t x = word.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == word.size())
        fail_at(path, line, "block size '" + word + "' is not like 2x2");
    across = parse_whole_number(word.substr(0, x), 1, kCellsPerRow, "block width", path, line);
    // The height is bounded by the sheet's 8 rows of cells (128 / 16).
    down = parse_whole_number(word.substr(x + 1), 1, kCellCount / kCellsPerRow, "block height", path, line);
}

// Rejoins the words from `first` on with single spaces, so a name may hold several words; starting
// past the end gives an empty string.
std::string join_from(const std::vector<std::string>& words, size_t first) {
    std::string text;
    for (size_t i = first; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

}  // namespace

void read_sprite_source(const std::string& path, SpriteSheet& out) {
    std::vector<SourceLine> lines = source_lines(path);
    // `at` is shared by the header and row loops: each picture uses its header plus exactly down *
    // 8 following lines, and the next line after them must be another header.
    size_t at = 0;
    while (at < lines.size()) {
        const SourceLine& header = lines[at++];
        std::vector<std::string> words = split_words(header.text);
        int first = 0, across = 1, down = 1;
        size_t name_from = 2;
        if (words[0] == "cell" && words.size() >= 2) {
            first = parse_cell(words[1], path, header.number);
        } else if (words[0] == "block" && words.size() >= 3) {
            first = parse_cell(words[1], path, header.number);
            parse_block_size(words[2], across, down, path, header.number);
            name_from = 3;
        } else {
            fail_at(path, header.number, "expected 'cell N name' or 'block N WxH name'");
        }
        // Keeps the block inside the sheet both ways. Starting at cell 15, the last column, leaves
        // 16 - 15 = 1 cell across, so a 2x2 block there fails; starting at cell 112, the last row,
        // leaves 8 - 7 = 1 cell down.
        if (across > kCellsPerRow - first % kCellsPerRow || down > kCellCount / kCellsPerRow - first / kCellsPerRow)
            fail_at(path, header.number, "the block runs off the sheet");
        std::string name = join_from(words, name_from);
        if (name.empty()) fail_at(path, header.number, "a picture needs a name saying what it is");

        // Names are claimed before any pixel of the picture is written, so a cell already drawn,
        // in this file or an earlier one, fails first.
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i) {
                // For 'block 64 2x2' this gives cells 64, 65, 80 and 81.
                int cell = first + i + j * kCellsPerRow;
                if (!out.names[cell].empty())
                    fail_at(path, header.number, "cell " + std::to_string(cell) + " is already drawn as '" +
                                                     out.names[cell] + "'");
                out.names[cell] = name;
            }

        const int width = across * kCellSize;
        for (int row = 0; row < down * kCellSize; ++row) {
            if (at >= lines.size()) fail_at(path, header.number, "'" + name + "' has too few rows");
            const SourceLine& line = lines[at++];
            // Leading blanks are dropped so rows may be indented under their header; what is left
            // must be exactly the block's width.
            std::string pixels = line.text.substr(line.text.find_first_not_of(kBlanks));
            if (static_cast<int>(pixels.size()) != width)
                fail_at(path, line.number, "a row of '" + name + "' must be " + std::to_string(width) +
                                               " pixels wide");
            for (int x = 0; x < width; ++x) {
                int index = pixel_index(pixels[x]);
                if (index < 0) fail_at(path, line.number, std::string("'") + pixels[x] + "' is not a pixel (use . 1-9 a-f)");
                // Splits the block's pixel position into a cell and a position inside it: in
                // 'block 64 2x2', x = 9 on row 3 lands in cell 65 at pixel (1, 3).
                int cell = first + x / kCellSize + (row / kCellSize) * kCellsPerRow;
                out.sheet.cell_pixel(cell, x % kCellSize, row % kCellSize) = static_cast<uint8_t>(index);
            }
        }
    }
}

SpriteSheet read_sprite_sources(const std::string& directory) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
    // With an error_code the iterator reports a failure here and iterates nothing, so the check
    // can wait until after the loop.
    if (error) throw SourceError(directory + ": " + error.message());
    // Sorting fixes the reading order, so which file reports a doubly drawn cell does not depend
    // on how the directory lists its entries.
    std::sort(paths.begin(), paths.end());
    SpriteSheet out;
    for (const std::string& path : paths) read_sprite_source(path, out);
    return out;
}

Sheet read_font_source(const std::string& path) {
    std::vector<SourceLine> lines = source_lines(path, false);
    // Only whole lines are comments here: "#" is also a character to draw.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const SourceLine& l) { return l.text[l.text.find_first_not_of(kBlanks)] == '#'; }),
                lines.end());
    Sheet sheet;
    // Indexed by character code; a character counts as drawn once a 'chars' line names it.
    std::array<bool, 128> drawn{};
    // Stays -1 until an 'ink' line sets the index that glyph pixels are written with; a later
    // 'ink' line changes it for the glyphs after it.
    int ink = -1;
    size_t at = 0;
    while (at < lines.size()) {
        const SourceLine& header = lines[at++];
        std::vector<std::string> words = split_words(header.text);
        if (words[0] == "ink" && words.size() == 2) {
            // Anything other than one character becomes '?', which maps to -1, and '.' maps to 0,
            // so the test below refuses both.
            ink = pixel_index(words[1].size() == 1 ? words[1][0] : '?');
            if (ink <= 0) fail_at(path, header.number, "ink must be one index 1-9 or a-f");
            continue;
        }
        if (words[0] != "chars" || words.size() < 2) fail_at(path, header.number, "expected 'ink N' or 'chars ...'");
        if (ink < 0) fail_at(path, header.number, "'ink' must come before the first glyph");
        std::vector<int> codes;
        for (size_t i = 1; i < words.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(words[i][0]);
            if (words[i].size() != 1 || c <= 32 || c >= 127)
                fail_at(path, header.number, "'" + words[i] + "' is not one printable character");
            if (drawn[c]) fail_at(path, header.number, "'" + words[i] + "' is drawn twice");
            drawn[c] = true;
            codes.push_back(c);
        }
        // Each of the next five lines holds one 3-pixel row for every character in the header, in
        // the same order: 'chars A B' is followed by lines like 'X.X XXX'.
        for (int y = 0; y < kGlyphHeight; ++y) {
            if (at >= lines.size()) fail_at(path, header.number, "a glyph row is missing");
            const SourceLine& line = lines[at++];
            std::vector<std::string> rows = split_words(line.text);
            if (rows.size() != codes.size())
                fail_at(path, line.number, "expected " + std::to_string(codes.size()) + " glyph rows on this line");
            for (size_t g = 0; g < codes.size(); ++g) {
                if (rows[g].size() != kGlyphWidth) fail_at(path, line.number, "glyph rows are 3 pixels wide");
                for (int x = 0; x < kGlyphWidth; ++x) {
                    char c = rows[g][x];
                    if (c != 'X' && c != '.') fail_at(path, line.number, "glyph pixels are X or .");
                    // Only 'X' writes; '.' leaves the sheet's zero, and the glyph sits in the
                    // top-left 3 x 5 of its 8 x 8 cell.
                    if (c == 'X') sheet.cell_pixel(codes[g], x, y) = static_cast<uint8_t>(ink);
                }
            }
        }
    }
    // A capital with no drawing of its own copies the whole cell of its small letter, so a lone
    // 'a' also supplies 'A'; a capital drawn in the source is kept.
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (drawn[c] || !drawn[c - 'A' + 'a']) continue;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) sheet.cell_pixel(c, x, y) = sheet.cell_pixel(c - 'A' + 'a', x, y);
        drawn[c] = true;
    }
    // Every code from 33 to 126 must be drawn by now; the space, code 32, can never be named and
    // stays blank.
    for (int c = 33; c < 127; ++c)
        if (!drawn[c]) throw SourceError(path + ": character '" + std::string(1, static_cast<char>(c)) + "' has no glyph");
    return sheet;
}

}  // namespace assetgen
