/*
 * Builds two RGB inspection images from the sprite and font sheets. The contact sheet shows every
 * cell with a label, plus sample text; the preview shows a made-up room, a terrain test patch, and
 * the climber and object sprites on the game's skies. Drawing goes through Console, a 128 x 128
 * grid of palette indices with a 16-entry colour remap, and put_console then enlarges a console
 * region by kScale into the image through the standard palette. Sheet pixels of value 0 count as
 * transparent and are skipped everywhere.
 */
#include "preview.h"

#include <cstring>
#include <string>

#include "facts/tiles.h"


namespace assetgen {

namespace {

// Each console pixel becomes a 4 x 4 block in the image.
constexpr int kScale = 4;
constexpr Rgb kBackdrop = {24, 24, 32};  // stands for transparency on the sheets
constexpr Rgb kLabel = {150, 150, 165};

// A console-sized picture of palette indices, drawn like the host draws.
struct Console {
    // Indexed [y][x]; holds colours after the palette remap.
    uint8_t px[128][128] = {};
    // Maps a drawing colour to the stored one; reset_palette makes it the identity.
    uint8_t palette[16];

    Console() { reset_palette(); }
    void reset_palette() {
        for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint8_t>(i);
    }
    void set(int x, int y, int c) {
        // Points off the console are dropped and colours are masked to 0..15 before the lookup, so
        // any int is accepted.
        if (x >= 0 && y >= 0 && x < 128 && y < 128) px[y][x] = palette[c & 15];
    }
    void rect(int x0, int y0, int x1, int y1, int c) {
        // Both corners are inclusive, so rect(0, 0, 127, 127, c) fills the whole console.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    void cell(const Sheet& sheet, int n, int x, int y, bool flip = false, int colour = 0) {
        for (int j = 0; j < kCellSize; ++j)
            for (int i = 0; i < kCellSize; ++i) {
                // flip reads the cell's columns right to left, mirroring it.
                int v = sheet.cell_pixel(n, flip ? kCellSize - 1 - i : i, j);
                // A nonzero colour paints every opaque pixel that one colour, which is how print
                // draws text.
                if (v) set(x + i, y + j, colour ? colour : v);
            }
    }
    // A 16 x 16 piece: `first` and its right neighbour over the two below.
    void quad(const Sheet& sheet, int first, int x, int y) {
        cell(sheet, first, x, y);
        cell(sheet, first + 1, x + 8, y);
        // Adding kCellsPerRow moves to the cell directly below on the sheet.
        cell(sheet, first + kCellsPerRow, x, y + 8);
        cell(sheet, first + kCellsPerRow + 1, x + 8, y + 8);
    }
    void print(const Sheet& font, const std::string& text, int x, int y, int colour) {
        for (size_t i = 0; i < text.size(); ++i)
            cell(font, text[i] & 127, x + 4 * static_cast<int>(i), y, false, colour);
    }
    // The host's small circles: radius 1 a plus, radius 2 a rounded square.
    void circle(int cx, int cy, int r, int c) {
        if (r <= 1) {
            // Radius 1 gives a 3 x 3 cross; larger radii give the union of a 5 x 3 and a 3 x 5
            // rectangle, a 5 x 5 square without corners.
            rect(cx - 1, cy, cx + 1, cy, c);
            rect(cx, cy - 1, cx, cy + 1, c);
        } else {
            rect(cx - 2, cy - 1, cx + 2, cy + 1, c);
            rect(cx - 1, cy - 2, cx + 1, cy + 2, c);
        }
    }
};

// w and h select the top-left part of the console to copy, e.g. 128 x 56 becomes a 512 x 224
// block.
void put_console(RgbImage& image, const Console& console, int ox, int oy, int w = 128, int h = 128) {
    for (int y = 0; y < h * kScale; ++y)
        for (int x = 0; x < w * kScale; ++x) image.set(ox + x, oy + y, kStandardPalette[console.px[y / kScale][x / kScale]]);
}

// A sheet cell at 4x, transparency shown as the backdrop.
void put_cell(RgbImage& image, const Sheet& sheet, int n, int ox, int oy, Rgb backdrop) {
    for (int y = 0; y < kCellSize * kScale; ++y)
        for (int x = 0; x < kCellSize * kScale; ++x) {
            // Dividing by kScale repeats each sheet pixel over a 4 x 4 block.
            int v = sheet.cell_pixel(n, x / kScale, y / kScale);
            image.set(ox + x, oy + y, v ? kStandardPalette[v] : backdrop);
        }
}

// Labels in the game's own font, at 2x.
void put_text(RgbImage& image, const Sheet& font, const std::string& text, int ox, int oy, Rgb colour) {
    // Each 4-pixel-wide glyph is doubled and advances 8 image pixels.
    for (size_t i = 0; i < text.size(); ++i)
        for (int y = 0; y < kCellSize * 2; ++y)
            for (int x = 0; x < 4 * 2; ++x)
                if (font.cell_pixel(text[i] & 127, x / 2, y / 2))
                    image.set(ox + 8 * static_cast<int>(i) + x, oy + y, colour);
}

// The sheet as a grid of labelled cells; returns the height used. The font's
// dark glyphs are shown on a pale backdrop, the sprites on a dark one.
int put_sheet_grid(RgbImage& image, const Sheet& sheet, const Sheet& font, int oy, bool label_as_char) {
    // A pale backdrop for the font sheet, the dark one for sprites.
    const Rgb backdrop = label_as_char ? Rgb{200, 200, 210} : kBackdrop;
    // Each cell's scaled width plus 4 pixels of gap, and its scaled height plus 16 for the label
    // above it.
    const int pitch_x = kCellSize * kScale + 4, pitch_y = kCellSize * kScale + 16;
    for (int n = 0; n < kCellCount; ++n) {
        int x = 8 + (n % kCellsPerRow) * pitch_x, y = oy + (n / kCellsPerRow) * pitch_y;
        // Font cells are labelled with their character only for codes 33..126; space and control
        // codes get no label.
        std::string label = label_as_char ? (n > 32 && n < 127 ? std::string(1, static_cast<char>(n)) : "")
                                          : std::to_string(n);
        put_text(image, font, label, x, y, kLabel);
        put_cell(image, sheet, n, x, y + 12, backdrop);
    }
    return (kCellCount / kCellsPerRow) * pitch_y;
}

// Terrain piece for a solid/empty sketch, by the neighbour mask.
int terrain_tile(const char* const* sketch, int rows, int x, int y, char solid, const uint8_t (&pieces)[16]) {
    auto at = [&](int cx, int cy) {
        // Positions outside the sketch, including past the end of a short row, count as solid, so
        // terrain at the edges runs on.
        if (cx < 0 || cy < 0 || cy >= rows || cx >= static_cast<int>(std::strlen(sketch[cy]))) return true;
        // A breakable wall (W) is drawn as rock, so the ground runs on into it.
        return sketch[cy][cx] == solid || (solid == '#' && sketch[cy][cx] == 'W');
    };
    // Bits are up 1, right 2, down 4, left 8; e.g. solid above and to the left only gives 9, so
    // pieces[9].
    int mask = (at(x, y - 1) ? 1 : 0) | (at(x + 1, y) ? 2 : 0) | (at(x, y + 1) ? 4 : 0) | (at(x - 1, y) ? 8 : 0);
    return pieces[mask];
}

// A made-up room using every kind of piece, to judge the art in context.
const char* const kScene[16] = {
    "####vvvv####..##",
    "#wwwQwww...e.FF#",
    "#wwKww..O..A...#",
    "#ww.n....k.BB..#",
    "#w..T....####..#",
    "#w..I.gsy#ii#..#",
    "#...I()###ii#<.#",
    "#...L###.#XX#..#",
    "#..###.#.....=.#",
    "#..#ww.........#",
    "#..#wwCDMlRP.ZZ#",
    "#..#ww#########>",
    "#^^###WW#...#..#",
    "######WW#J@h..f#",
    "########ii##^^##",
    "################",
};

// Maps a scene character to a sprite cell, with 0 meaning nothing drawn.
int scene_tile(int i, int j) {
    const char k = kScene[j][i];
    switch (k) {
    case '#': return terrain_tile(kScene, 16, i, j, '#', kGroundPiece);
    case 'i': return terrain_tile(kScene, 16, i, j, 'i', kIcePiece);
    // Wall cells are picked by (i * 7 + j * 5) % 6, so neighbours vary without randomness; e.g. i
    // 1, j 1 gives 12 % 6 = 0, cell 40.
    case 'w': { static const int kWall[6] = {40, 40, 41, 42, 56, 58}; return kWall[(i * 7 + j * 5) % 6]; }
    case 'Q': return 16;
    case 'K': return 88;
    case 'n': return 103;
    case 'h': return 104;
    case 'A': return 60;
    case 'B': return 87;
    case 'v': return 27;
    case '^': return 17;
    case '<': return 59;
    case '>': return 43;
    case 'e': return 79;
    case 'F': return 89;
    case 'T': return 70;
    case 'I': return 71;
    case 'L': return 73;
    case '(': return 76;
    case ')': return 77;
    case 'g': return 44;
    case 's': return 61;
    case 'y': return 63;
    case 'u': return 62;
    case 'X': return 93;
    case 'M': return 86;
    case 'l': return 91;
    case 'R': return 94;
    case 'P': return 92;
    case 'C': return 90;
    case 'D': return 95;
    default: return 0;
    }
}

void draw_scene(Console& c, const Sheet& sprites) {
    c.rect(0, 0, 127, 127, 0);
    // This band starts off the console; set clips the part left of column 0.
    c.rect(-10, 20, 50, 30, 1);
    c.rect(60, 70, 120, 76, 1);
    // Tiles counted as behind are drawn in the first pass and the rest in the second, so
    // foreground tiles overlap the backdrop walls.
    for (int layer : {4, 2})
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                const int t = scene_tile(i, j);
                const bool behind = (t >= 40 && t <= 42) || (t >= 56 && t <= 58) || t == 16 || t == 88 || t == 103 || t == 104;
                if (t && behind == (layer == 4)) c.cell(sprites, t, 8 * i, 8 * j);
            }
    // The objects, in their resting look.
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const int x = 8 * i, y = 8 * j;
            switch (kScene[j][i]) {
            case 'O': c.cell(sprites, 13, x, y + 6); c.cell(sprites, 22, x, y); break;
            case 'k': c.cell(sprites, 9, x, y); break;
            case 'Z': c.cell(sprites, 23, x, y); break;
            case '=': c.cell(sprites, 11, x - 4, y - 1); c.cell(sprites, 12, x + 4, y - 1); break;
            case 'J': c.cell(sprites, 18, x, y); break;
            case '@': c.cell(sprites, 1, x, y); break;
            case 'f': c.cell(sprites, 26, x, y); break;
            case 'W':
                // A W block is drawn once as a 16 x 16 quad from its top-left cell, found as a W
                // with no W to its left or above.
                if (i > 0 && j > 0 && kScene[j][i - 1] != 'W' && kScene[j - 1][i] != 'W') c.quad(sprites, 64, x, y);
                break;
            default: break;
            }
        }
}

// Seven poses, cells 1 to 7, placed 17 pixels apart.
void draw_climber_row(Console& c, const Sheet& sprites, int y, int hair, bool flip) {
    for (int pose = 1; pose <= 7; ++pose) {
        int x = 6 + (pose - 1) * 17;
        // Hair is drawn in colour 8 and remapped per row; the palette is reset after each pose so
        // later drawing uses the identity again.
        c.palette[8] = static_cast<uint8_t>(hair);
        int ax = x + (flip ? 6 : 2);
        // The hair chain as it settles when the climber stands still.
        static const int kRadius[5] = {2, 2, 1, 1, 1};
        // Circles go from the tail (k 4) to the head (k 0), so the larger head circles end on top.
        // For k 4 unflipped the circle sits at ax - 2, y + 5 with radius 1.
        for (int k = 4; k >= 0; --k) c.circle(ax + (flip ? k : -k) / 2, y + 3 + (k + 1) / 2, kRadius[k], 8);
        c.cell(sprites, pose, x, y, flip);
        c.reset_palette();
    }
}

void draw_climbers(Console& p, const Sheet& sprites, int upper_sky, int lower_sky) {
    p.rect(0, 0, 127, 127, upper_sky);
    p.rect(0, 64, 127, 127, lower_sky);
    // One hair colour for each of the four rows.
    const int hairs[4] = {8, 12, 7, 11};
    for (int k = 0; k < 4; ++k) {
        draw_climber_row(p, sprites, 4 + k * 15, hairs[k], false);
        // The lower half repeats the rows facing the other way, on the lower sky.
        draw_climber_row(p, sprites, 68 + k * 15, hairs[k], true);
    }
}

void draw_objects(Console& o, const Sheet& sprites, int upper_sky, int lower_sky) {
    o.rect(0, 0, 127, 127, upper_sky);
    o.rect(0, 64, 127, 127, lower_sky);
    for (int half = 0; half < 2; ++half) {
        int y = half * 64;
        int x = 4;
        // A row of 14 single cells, 9 pixels apart.
        for (int n : {8, 9, 10, 18, 19, 20, 23, 24, 25, 26, 29, 30, 31, 102}) {
            o.cell(sprites, n, x, y + 4);
            x += 9;
        }
        o.cell(sprites, 22, 4, y + 16);
        o.cell(sprites, 13, 4, y + 22);
        o.cell(sprites, 22, 14, y + 16);
        o.cell(sprites, 14, 14, y + 22);
        o.cell(sprites, 22, 24, y + 16);
        o.cell(sprites, 15, 24, y + 22);
        for (int w = 0; w < 3; ++w) {
            int fx = 44 + w * 22;
            // The left cell of each group is mirrored, so the pair faces outward around cell 28.
            o.cell(sprites, 45 + w, fx - 6, y + 16, true);
            o.cell(sprites, 28, fx, y + 18);
            o.cell(sprites, 45 + w, fx + 6, y + 16);
        }
        o.cell(sprites, 11, 4, y + 34);
        o.cell(sprites, 12, 12, y + 34);
        for (int f = 0; f < 3; ++f) o.cell(sprites, 118 + f, 26 + f * 10, y + 34);
        o.quad(sprites, 96, 60, y + 32);
        o.cell(sprites, 112, 80, y + 40);
        o.cell(sprites, 113, 88, y + 40);
        o.quad(sprites, 64, 100, y + 32);
        for (int i = 0; i < 7; ++i) {
            o.cell(sprites, 105 + i, 4 + 8 * i, y + 46);
            o.cell(sprites, 121 + i, 4 + 8 * i, y + 54);
        }
        o.cell(sprites, 86, 72, y + 52);
        static const int kSpikes[4] = {17, 27, 43, 59};
        for (int s = 0; s < 4; ++s) o.cell(sprites, kSpikes[s], 84 + 9 * s, y + 52);
    }
}

}  // namespace

RgbImage make_contact_sheet(const Sheet& sprites, const Sheet& font) {
    // Matches the height that put_sheet_grid returns for one sheet.
    const int grid_height = (kCellCount / kCellsPerRow) * (kCellSize * kScale + 16);
    // Height holds both grids, margins, and 4 * 56 image rows for the 56-row text console.
    RgbImage image(16 * (kCellSize * kScale + 4) + 12, 2 * grid_height + 40 + 4 * 56, {12, 12, 16});
    int y = 8;
    y += put_sheet_grid(image, sprites, font, y, false) + 8;
    y += put_sheet_grid(image, font, font, y, true) + 8;

    // Texts as the game prints them.
    Console c;
    // Only rows 0..55 are drawn, matching the 56 rows copied out below.
    c.rect(0, 0, 127, 55, 13);
    c.rect(2, 2, 80, 14, 0);
    c.print(font, "old site", 4, 4, 7);
    c.print(font, "3000 m", 40, 4, 7);
    c.print(font, "x+c", 68, 4, 5);
    c.rect(84, 2, 125, 14, 0);
    c.print(font, "12:34:56", 86, 4, 7);
    c.print(font, "deaths:7 x14", 86 - 40, 22, 7);
    const char* lines[3] = {"-- torvane mountain --", "this memorial to those", " perished on the climb"};
    for (int l = 0; l < 3; ++l)
        for (int i = 0; lines[l][i]; ++i) {
            int cx = 8 + 5 * i, cy = 32 + 7 * l;
            // A space at the start of a line gets no box; spaces elsewhere get an empty box.
            if (lines[l][i] == ' ' && i == 0) continue;
            // Each character sits on its own colour-7 box, 5 pixels apart horizontally and 7 rows
            // apart vertically.
            c.rect(cx - 2, cy - 2, cx + 7, cy + 6, 7);
            c.print(font, std::string(1, lines[l][i]), cx, cy, 0);
        }
    put_console(image, c, 8, y, 128, 56);
    return image;
}

RgbImage make_preview(const Sheet& sprites) {
    // Two consoles across and three down, each enlarged to 512 x 512, with margins.
    RgbImage image(2 * 128 * kScale + 24, 3 * 128 * kScale + 40, {12, 12, 16});
    Console c;
    draw_scene(c, sprites);
    put_console(image, c, 8, 8);

    // A test patch of terrain: every neighbour mask of the solid ground and ice.
    static const char* const kSketch[] = {
        "................",
        ".#..###...##....",
        "....###..####...",
        ".##.#.#..#..#.#.",
        "....###..####.#.",
        "..#.......##..#.",
        "..#..#........#.",
        "..#.###.########",
        "....#.#.########",
        "#...###.###..###",
        "#.......###..###",
        "#..iiii..#######",
        "...iiii.........",
        ".i.i..i..iii.i..",
        "...iiii.......i.",
        "################",
    };
    Console t;
    t.rect(0, 0, 127, 127, 0);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            if (kSketch[j][i] == '.' && j >= 5 && j < 11 && i < 8) t.cell(sprites, 40 + (i * 7 + j * 3) % 3, 8 * i, 8 * j);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            if (kSketch[j][i] == '#') t.cell(sprites, terrain_tile(kSketch, 16, i, j, '#', kGroundPiece), 8 * i, 8 * j);
            if (kSketch[j][i] == 'i') t.cell(sprites, terrain_tile(kSketch, 16, i, j, 'i', kIcePiece), 8 * i, 8 * j);
        }
    put_console(image, t, 16 + 128 * kScale, 8);

    // The climbers and the objects on the four skies the game shows: black
    // and its dark blue clouds before the orb, purple and its pink clouds
    // after it.
    const int skies[2][2] = {{0, 2}, {1, 14}};
    for (int row = 0; row < 2; ++row) {
        Console p;
        draw_climbers(p, sprites, skies[row][0], skies[row][1]);
        // Each sky row goes below the scene row, one enlarged console height plus 8 pixels further
        // down.
        put_console(image, p, 8, 16 + (row + 1) * (128 * kScale + 8));
        Console o;
        draw_objects(o, sprites, skies[row][0], skies[row][1]);
        put_console(image, o, 16 + 128 * kScale, 16 + (row + 1) * (128 * kScale + 8));
    }
    return image;
}

}  // namespace assetgen
