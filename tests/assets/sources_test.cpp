// The readers of the asset sources and the rules the shipped art must keep:
// the empty cell, the climber's hair, where spikes sit, terrain pieces that
// join without seams, the font's box, and music loops without a seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "facts/palette.h"
#include "facts/tiles.h"
#include "music.h"
#include "sheet.h"
#include "sounds.h"
#include "text_source.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

const std::string kAssets = TORVANE_ASSET_DIR;

// A scratch file holding `text`, removed with the object.
struct ScratchFile {
    std::string path;
    ScratchFile(const std::string& name, const std::string& text) {
        fs::path dir = fs::temp_directory_path() / ("torvane-asset-sources-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / name).string();
        std::ofstream(path) << text;
    }
    ~ScratchFile() { fs::remove(path); }
};

// The message of the SourceError that `read` throws, or "" when none.
template <typename Read>
std::string error_of(Read read) {
    try {
        read();
    } catch (const SourceError& e) {
        return e.what();
    }
    return "";
}

const SpriteSheet& shipped_sprites() {
    static SpriteSheet sheet = read_sprite_sources(kAssets + "/sprites");
    return sheet;
}

bool cell_is_empty(const Sheet& sheet, int cell) {
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
            if (sheet.cell_pixel(cell, x, y)) return false;
    return true;
}

struct BadSource {
    const char* what;
    const char* text;
    const char* message;  // a part of the expected error, file and line included
};

}  // namespace

TEST(AssetReaders, RefuseFaultySpriteSourcesNamingFileAndLine) {
    const BadSource cases[] = {
        {"short row", "cell 26 fruit\n........\n.......\n", "bad.txt:3: a row of 'fruit' must be 8 pixels wide"},
        {"unknown pixel", "cell 26 fruit\n...g....\n", "bad.txt:2: 'g' is not a pixel"},
        {"no name", "cell 26\n", "bad.txt:1: a picture needs a name"},
        {"too few rows", "cell 26 fruit\n........\n", "bad.txt:1: 'fruit' has too few rows"},
        {"off the sheet", "block 15 2x1 platform\n", "bad.txt:1: the block runs off the sheet"},
        {"no such cell", "cell 128 past the end\n", "bad.txt:1: cell number '128' is not 0 to 127"},
        {"drawn twice",
         "cell 5 a\n........\n........\n........\n........\n........\n........\n........\n........\n"
         "block 4 2x1 b\n",
         "bad.txt:10: cell 5 is already drawn as 'a'"},
    };
    for (const BadSource& c : cases) {
        ScratchFile file("bad.txt", c.text);
        SpriteSheet sheet;
        EXPECT_NE(error_of([&] { read_sprite_source(file.path, sheet); }).find(c.message), std::string::npos)
            << c.what << ": " << error_of([&] { SpriteSheet s; read_sprite_source(file.path, s); });
    }
}

TEST(AssetReaders, RefuseFaultyFontSoundAndScoreSources) {
    ScratchFile font("font.txt", "ink 1\nchars a\n      XXXX\n      ...\n      ...\n      ...\n      ...\n");
    EXPECT_NE(error_of([&] { read_font_source(font.path); }).find("font.txt:3: glyph rows are 3 pixels wide"),
              std::string::npos);
    ScratchFile sparse("font.txt", "ink 1\nchars a\n      X..\n      ...\n      ...\n      ...\n      ...\n");
    EXPECT_NE(error_of([&] { read_font_source(sparse.path); }).find("character '!' has no glyph"), std::string::npos);

    ScratchFile clicking("sounds.txt", "sound 1 jump\n  tone wave=square len=0.1 attack=0\n");
    EXPECT_NE(error_of([&] { read_sound_table(clicking.path); }).find("sounds.txt:2: attack must be above 0"),
              std::string::npos);
    ScratchFile unloaded("sounds.txt", "sound 10 nothing plays it\n");
    EXPECT_NE(error_of([&] { read_sound_table(unloaded.path); }).find("sound 10 is not one the game loads"),
              std::string::npos);
    ScratchFile short_table("sounds.txt", "sound 0 death\n  tone len=0.1\n");
    EXPECT_NE(error_of([&] { read_sound_table(short_table.path); }).find("sound 1 is missing"), std::string::npos);
    ScratchFile unknown("sounds.txt", "sound 0 death\n  tone len=0.1 loudness=3\n");
    EXPECT_NE(error_of([&] { read_sound_table(unknown.path); }).find("unknown setting 'loudness'"), std::string::npos);

    const char* head = "track 0 test\ninstrument lead wave=square\ninstrument bass wave=triangle\n";
    ScratchFile ragged("score.txt", std::string(head) + "pattern A\n  lead | c4 . . . |\n  bass | c2 . . |\nplay A\n");
    EXPECT_NE(error_of([&] { read_score(ragged.path); }).find("score.txt:6: this part has 3 steps, the pattern 4"),
              std::string::npos);
    ScratchFile bad_note("score.txt", std::string(head) + "pattern A\n  lead | h4 . . . |\nplay A\n");
    EXPECT_NE(error_of([&] { read_score(bad_note.path); }).find("'h4' is not a note"), std::string::npos);
    ScratchFile no_pattern("score.txt", std::string(head) + "pattern A\n  lead | c4 . . . |\nplay A B\n");
    EXPECT_NE(error_of([&] { read_score(no_pattern.path); }).find("no pattern 'B' above"), std::string::npos);
}

// Lines made only of characters that separate words (form feed, vertical
// tab, a stray carriage return) are blank to every reader, wherever they are.
TEST(AssetReaders, LinesOfOtherBlanksAreBlank) {
    const char* const blank_lines[] = {"\f\n", "\r\r\n", "\v\n", " \t\f\v\r\n"};
    for (const char* blank : blank_lines) {
        SCOPED_TRACE(::testing::PrintToString(std::string(blank)));
        ScratchFile alone("blank.txt", blank);
        EXPECT_TRUE(source_lines(alone.path).empty());
        SpriteSheet sheet;
        EXPECT_EQ(error_of([&] { read_sprite_source(alone.path, sheet); }), "");
        EXPECT_NE(error_of([&] { read_font_source(alone.path); }).find("has no glyph"), std::string::npos);
        EXPECT_NE(error_of([&] { read_sound_table(alone.path); }).find("is missing"), std::string::npos);
        EXPECT_NE(error_of([&] { read_score(alone.path); }).find("no 'track' line"), std::string::npos);

        std::string rows = "cell 26 fruit\n";
        for (int i = 0; i < 8; ++i) rows += std::string("........\n") + (i == 3 ? blank : "");
        ScratchFile inside("sprite.txt", rows);
        SpriteSheet drawn;
        EXPECT_EQ(error_of([&] { read_sprite_source(inside.path, drawn); }), "");
        EXPECT_EQ(drawn.names[26], "fruit");
    }
}

// Numbers far outside what a field takes are refused with the file and
// line before they are turned into whole numbers.
TEST(AssetReaders, RefuseNumbersOutOfRange) {
    struct Case {
        const char* text;
        std::function<void(const std::string&)> read;
        const char* message;
    };
    const auto sprites = [](const std::string& p) { SpriteSheet s; read_sprite_source(p, s); };
    const auto sounds = [](const std::string& p) { read_sound_table(p); };
    const auto score = [](const std::string& p) { read_score(p); };
    const Case cases[] = {
        {"block 120 2147483647x1 x\n", sprites, "bad.txt:1: block width '2147483647' is not 1 to 16"},
        {"block 0 1x99999999999 x\n", sprites, "bad.txt:1: block height '99999999999' is not 1 to 8"},
        {"block 0 2x2x2 x\n", sprites, "bad.txt:1: '2x2' is not a number"},
        {"block 7 x2 x\n", sprites, "bad.txt:1: block size 'x2' is not like 2x2"},
        {"block 120 9x1 x\n", sprites, "bad.txt:1: the block runs off the sheet"},
        {"cell 1e20 x\n", sprites, "bad.txt:1: cell number '1e20' is not 0 to 127"},
        {"cell -1e20 x\n", sprites, "bad.txt:1: cell number '-1e20' is not 0 to 127"},
        {"sound 1e20 x\n", sounds, "bad.txt:1: sound '1e20' is not 0 to 63"},
        {"sound 2.5 x\n", sounds, "bad.txt:1: sound '2.5' is not 0 to 63"},
        {"track 77777777777777730 x\n", score, "bad.txt:1: track '77777777777777730' is not 0 to 99"},
        {"track 0 x\nsteps 1e20\n", score, "bad.txt:2: steps '1e20' is not 1 to 8"},
        {"track 0 x\nsteps 2.5\n", score, "bad.txt:2: steps '2.5' is not 1 to 8"},
    };
    for (const Case& c : cases) {
        ScratchFile file("bad.txt", c.text);
        const std::string error = error_of([&] { c.read(file.path); });
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(AssetReaders, NoteNamesGiveTheirPitch) {
    EXPECT_EQ(note_number("a4"), 69);
    EXPECT_EQ(note_number("c4"), 60);
    EXPECT_EQ(note_number("f#3"), 54);
    EXPECT_EQ(note_number("eb5"), 75);
    EXPECT_EQ(note_number("b0"), 23);
    EXPECT_EQ(note_number("h4"), -1);
    EXPECT_EQ(note_number("c"), -1);
    EXPECT_NEAR(note_hz(69), 440.0, 1e-9);
    EXPECT_NEAR(note_hz(81), 880.0, 1e-9);
}

TEST(ShippedArt, EmptyCellDrawsNothingAndEveryRoleCellIsDrawn) {
    const SpriteSheet& sprites = shipped_sprites();
    EXPECT_TRUE(cell_is_empty(sprites.sheet, 0)) << "map cells holding 0 must stay empty";
    // No map layer draws cells 21 and 78 (flag byte 0) and no object uses them.
    const std::set<int> unreachable = {21, 78};
    for (int cell : unreachable) EXPECT_TRUE(cell_is_empty(sprites.sheet, cell)) << "cell " << cell;
    for (int cell = 1; cell < kCellCount; ++cell) {
        if (unreachable.count(cell)) continue;
        EXPECT_FALSE(cell_is_empty(sprites.sheet, cell)) << "cell " << cell;
        EXPECT_FALSE(sprites.names[cell].empty()) << "cell " << cell;
    }
}

// Seen edge-on a key one pixel wide reads as a thin line; every frame of
// its spin keeps a body two pixels wide on every row it fills.
TEST(ShippedArt, KeyStaysTwoPixelsWideOnEverySpinFrame) {
    const Sheet& sheet = shipped_sprites().sheet;
    for (int frame : {8, 9, 10}) {
        int left = kCellSize, right = -1;
        for (int y = 0; y < kCellSize; ++y) {
            int row = 0;
            for (int x = 0; x < kCellSize; ++x)
                if (sheet.cell_pixel(frame, x, y)) {
                    ++row;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            if (row > 0) {
                EXPECT_GE(row, 2) << "key frame " << frame << " row " << y;
            }
        }
        EXPECT_GE(right - left + 1, 2) << "key frame " << frame;
    }
}

// What the backdrop is drawn in: the sky's fills and clouds (0, 1, 2, 14)
// and any colour as close to one of them as the dark grey is (RGB distance
// under 64), since a block in it melts into the wall behind.
bool reads_as_backdrop(int colour) {
    if (colour == 0) return true;  // transparent: the backdrop itself shows
    for (int sky : {0, 1, 2, 14}) {
        const PaletteRgb a = kStandardColours[colour], b = kStandardColours[sky];
        const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
        if (dr * dr + dg * dg + db * db < 64 * 64) return true;
    }
    return false;
}

// A crumbling block must stand out from the sky and the back wall behind
// it: at most a quarter of its cell in their colours or see-through while
// it stands or crumbles, and none of its drawn pixels when nearly gone.
TEST(ShippedArt, CrumblingBlocksStandOutFromTheBackdrop) {
    const Sheet& sheet = shipped_sprites().sheet;
    for (int frame : {23, 24, 25}) {
        int backdrop = 0, drawn_in_backdrop_colours = 0;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const int c = sheet.cell_pixel(frame, x, y);
                backdrop += reads_as_backdrop(c);
                drawn_in_backdrop_colours += c != 0 && reads_as_backdrop(c);
            }
        if (frame != 25) {
            EXPECT_LE(backdrop * 4, kCellSize * kCellSize) << "block frame " << frame;
        }
        EXPECT_EQ(drawn_in_backdrop_colours, 0) << "block frame " << frame;
    }
}

TEST(ShippedArt, ClimberHasHairOnItsHeadOnlyInEveryPose) {
    const Sheet& sheet = shipped_sprites().sheet;
    for (int pose = 1; pose <= 7; ++pose) {
        int hair = 0;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x)
                if (sheet.cell_pixel(pose, x, y) == 8) {
                    ++hair;
                    // Colour 8 follows the dash count: anything below the
                    // head in it would flash with the hair.
                    EXPECT_LE(y, 4) << "pose " << pose << " has colour 8 at row " << y;
                }
        EXPECT_GE(hair, 6) << "pose " << pose;
    }
}

TEST(ShippedArt, SpikesSitOnTheSideWhereTheyKill) {
    const Sheet& sheet = shipped_sprites().sheet;
    struct Side {
        int cell;
        bool (*inside)(int x, int y);
    };
    const Side sides[] = {
        {17, [](int, int y) { return y >= 4; }},
        {27, [](int, int y) { return y <= 3; }},
        {43, [](int x, int) { return x <= 3; }},
        {59, [](int x, int) { return x >= 4; }},
    };
    for (const Side& side : sides) {
        int drawn_at_wall = 0;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                if (!sheet.cell_pixel(side.cell, x, y)) continue;
                EXPECT_TRUE(side.inside(x, y)) << "spike " << side.cell << " pixel at " << x << "," << y;
                // The deadly strip (two pixels by the wall) must be covered.
                bool at_wall = (side.cell == 17 && y >= 6) || (side.cell == 27 && y <= 1) ||
                               (side.cell == 43 && x <= 1) || (side.cell == 59 && x >= 6);
                drawn_at_wall += at_wall;
            }
        EXPECT_GE(drawn_at_wall, 8) << "spike " << side.cell;
    }
}

// A terrain piece equals the inside piece except within three pixels of an
// open side, and along an open side it matches the straight piece for that
// side (except within two pixels of another open side, at the corners).
// That is what lets any two pieces the mask puts side by side join.
void expect_seamless_family(const Sheet& sheet, const int (&tile_for_mask)[16], const char* family) {
    const int inside = tile_for_mask[15];
    const int straight[4] = {tile_for_mask[15 & ~1], tile_for_mask[15 & ~2], tile_for_mask[15 & ~4],
                             tile_for_mask[15 & ~8]};  // open up, right, down, left
    for (int mask = 0; mask < 16; ++mask) {
        const int tile = tile_for_mask[mask];
        const bool open[4] = {!(mask & 1), !(mask & 2), !(mask & 4), !(mask & 8)};
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const int dist[4] = {y, 7 - x, 7 - y, x};  // to the up, right, down and left sides
                int near = -1, near_count = 0;
                for (int s = 0; s < 4; ++s)
                    if (open[s] && dist[s] < 3) {
                        near = s;
                        ++near_count;
                    }
                const int got = sheet.cell_pixel(tile, x, y);
                if (near_count == 0) {
                    EXPECT_EQ(got, sheet.cell_pixel(inside, x, y)) << family << " mask " << mask << " at " << x << "," << y;
                } else if (near_count == 1) {
                    bool by_corner = false;
                    for (int s = 0; s < 4; ++s)
                        if (s != near && open[s] && dist[s] < 2 + 3) by_corner = true;
                    if (!by_corner) {
                        EXPECT_EQ(got, sheet.cell_pixel(straight[near], x, y))
                            << family << " mask " << mask << " at " << x << "," << y;
                    }
                }
            }
    }
}

TEST(ShippedArt, TerrainPiecesJoinWithoutSeams) {
    const Sheet& sheet = shipped_sprites().sheet;
    int rock[16], ice[16];
    for (int mask = 0; mask < 16; ++mask) {
        rock[mask] = kGroundPiece[mask];
        ice[mask] = kIcePiece[mask];
    }
    expect_seamless_family(sheet, rock, "rock");
    expect_seamless_family(sheet, ice, "ice");
}

TEST(ShippedArt, FontGlyphsFitTheirBoxInOneDarkInk) {
    const Sheet font = read_font_source(kAssets + "/font.txt");
    for (int c = 0; c < 128; ++c) {
        int ink = 0;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const int v = font.cell_pixel(c, x, y);
                if (!v) continue;
                ++ink;
                // Text printed in colour 0 shows this index: the memorial
                // sign needs dark letters on its white band.
                EXPECT_EQ(v, 1) << "glyph " << c;
                EXPECT_TRUE(x < kGlyphWidth && y < kGlyphHeight) << "glyph " << c << " leaves its 3 x 5 box";
            }
        const bool printable = c > 32 && c < 127;
        EXPECT_EQ(ink > 0, printable) << "glyph " << c;
    }
}

TEST(ShippedArt, SourcesAreReadableText) {
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = read_file(entry.path().string());
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 9 || (static_cast<unsigned char>(c) > 13 && static_cast<unsigned char>(c) < 32);
        })) << entry.path() << " is not plain text";
    }
}

// The same music played twice in one loop: what a listener hears when the
// track comes round.
Score played_twice(const Score& score) {
    Score twice = score;
    const double loop_seconds = static_cast<double>(score.frames) / kMusicRate;
    for (const Tone& note : score.notes) {
        twice.notes.push_back(note);
        twice.notes.back().start += loop_seconds;
    }
    twice.frames = 2 * score.frames;
    return twice;
}

// Both passes of the doubled loop equal the single loop: nothing is lost or
// added where the track comes round, echo and ringing notes included.
void expect_seamless(const Score& score) {
    const std::vector<float> once = render_score(score);
    const std::vector<float> twice = render_score(played_twice(score));
    ASSERT_EQ(twice.size(), 2 * once.size());
    float worst = 0.0f;
    for (size_t i = 0; i < once.size(); ++i) {
        worst = std::max(worst, std::fabs(twice[i] - once[i]));
        worst = std::max(worst, std::fabs(twice[i + once.size()] - once[i]));
    }
    EXPECT_LT(worst, 1e-3f) << score.name;
}

TEST(MusicLoops, NotesRingingAtTheEndCarryOverToTheStart) {
    ScratchFile file("score.txt",
                     "track 0 test\ntempo 120\nsteps 1\necho 0.3 0.5 0.5\n"
                     "instrument bell wave=sine vol=0.5 attack=0.01 release=0.8\n"
                     "pattern A\n  bell | - - - a4 |\nplay A\n");
    const Score score = read_score(file.path);
    ASSERT_EQ(score.frames, 2 * kMusicRate);  // four beats at 120
    const std::vector<float> samples = render_score(score);
    // The last beat's note is released at the loop's end; its release sounds
    // at the start of the next pass, where no note begins.
    float early = 0.0f;
    for (int i = 0; i < kMusicRate / 10; ++i) early = std::max(early, std::fabs(samples[static_cast<size_t>(i)]));
    EXPECT_GT(early, 0.05f);
    expect_seamless(score);
}

TEST(MusicLoops, ShippedTracksComeRoundWithoutASeamAndLastTheirTime) {
    for (const Score& score : read_scores(kAssets + "/music")) {
        const double seconds = static_cast<double>(score.frames) / kMusicRate;
        EXPECT_GE(seconds, 30.0) << score.name;
        EXPECT_LE(seconds, 90.0) << score.name;
        expect_seamless(score);
    }
}

// The notes that start in one four-bar phrase of a score, each as its sound,
// pitch and place in the phrase, in order: two phrases with equal lists
// sound the same.
std::vector<std::string> phrase_notes(const Score& score, int phrase) {
    const double phrase_seconds = 16 * 60.0 / score.tempo;
    std::vector<std::string> notes;
    for (const Tone& note : score.notes) {
        const double at = note.start / phrase_seconds - phrase;
        if (at < -1e-6 || at >= 1.0 - 1e-6) continue;
        const long step = std::lround(at * 16 * score.steps_per_beat);
        char text[160];
        std::snprintf(text, sizeof text, "%d %.3f %.4f %.1f %.1f %ld %.4f", static_cast<int>(note.wave), note.duty,
                      note.volume, note.freq_from, note.freq_to, step, note.hold);
        notes.push_back(text);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The bass of a phrase: bar by bar, the lowest steady note that starts in
// the bar (drums glide, so they are left out), -1 for a bar without one.
std::vector<int> phrase_bass(const Score& score, int phrase) {
    std::vector<int> bass(4, -1);
    const double bar_seconds = 4 * 60.0 / score.tempo;
    for (const Tone& note : score.notes) {
        const double at = note.start / bar_seconds - 4.0 * phrase;
        if (at < -1e-6 || at >= 4.0 - 1e-6 || note.wave == Wave::Noise || note.freq_from != note.freq_to) continue;
        const int bar = std::min(3, static_cast<int>(at + 1e-6));
        const int midi = static_cast<int>(std::lround(69.0 + 12.0 * std::log2(note.freq_from / 440.0)));
        if (bass[static_cast<size_t>(bar)] < 0 || midi < bass[static_cast<size_t>(bar)]) bass[static_cast<size_t>(bar)] = midi;
    }
    return bass;
}

// A loop is heard going round: no four-bar phrase may play three times in a
// row, counting across the point where the track starts again, and a track
// needs a second section on other chords (told by its bass), not only the
// same chords with another tune.
TEST(MusicForm, ShippedTracksVaryTheirPhrasesAndHaveContrastingSections) {
    for (const Score& score : read_scores(kAssets + "/music")) {
        const double phrase_frames = 16 * 60.0 / score.tempo * kMusicRate;
        const int phrases = static_cast<int>(std::lround(static_cast<double>(score.frames) / phrase_frames));
        ASSERT_GE(phrases, 3) << score.name;
        EXPECT_NEAR(static_cast<double>(score.frames), phrases * phrase_frames, 2.0)
            << score.name << ": the loop is not a whole number of four-bar phrases";
        std::vector<std::vector<std::string>> notes;
        std::set<std::vector<int>> bass_lines;
        for (int p = 0; p < phrases; ++p) {
            notes.push_back(phrase_notes(score, p));
            bass_lines.insert(phrase_bass(score, p));
        }
        for (int p = 0; p < phrases; ++p) {
            const int next = (p + 1) % phrases, after = (p + 2) % phrases;
            EXPECT_FALSE(notes[p] == notes[next] && notes[p] == notes[after])
                << score.name << ": phrase " << p + 1 << " plays three times in a row";
        }
        EXPECT_GE(bass_lines.size(), 2u) << score.name << ": every phrase walks the same bass";
    }
}
