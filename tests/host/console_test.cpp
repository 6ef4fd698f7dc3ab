// The console's drawing and tile services, drawn on a 512 x 512 software
// surface and read back as palette digits.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "console.h"
#include "map_data.h"
#include "picture_support.h"
#include "torvane.h"

namespace {

// Sprite cells used below (all others empty):
//   1: column k holds colour k + 1 (tells columns apart)
//   2: row m holds colour m + 1 (tells rows apart)
//   3: colour 8 with a transparent hole at (1, 1)
//   4: index 0x1F everywhere, a value above 15
int sprite_pixel(int x, int y) {
    // The sheet holds 16 cells of 8 pixels per row. So cell = (y / 8) × 16 + x / 8, and pixel (9,
    // 0) is column 1 of cell 1, which has colour 2.
    const int cell = (y / 8) * 16 + x / 8, k = x % 8, m = y % 8;
    switch (cell) {
        case 1: return k + 1;
        case 2: return m + 1;
        case 3: return (k == 1 && m == 1) ? 0 : 8;
        case 4: return 0x1F;
        default: return 0;
    }
}

// Every glyph g: pixel (0, 0) in colour 9 and (1, 0) in colour 2.
int font_pixel(int x, int y) {
    // Only the top row of each glyph has pixels, so text shows on exactly one console row.
    if (y % 8 != 0) return 0;
    return x % 8 == 0 ? 9 : (x % 8 == 1 ? 2 : 0);
}

class ConsoleDrawing : public ::testing::Test {
protected:
    // 128 × 64 sheets hold 16 × 8 = 128 cells. Installing the console makes host_call draw on
    // t_.c, so it must come before any host_call.
    void SetUp() override {
        t_.set_sheets(make_sheet(128, 64, sprite_pixel), make_sheet(128, 64, font_pixel));
        console_install(&t_.c);
    }
    // Uninstalling keeps later tests from drawing on a console that no longer exists.
    void TearDown() override { console_install(nullptr); }
    std::string at(int x, int y, int w, int h) const { return region(t_.c.picture, x, y, w, h); }
    std::string whole() const { return at(0, 0, 128, 128); }
    // This is the same format that region returns for the whole picture: 128 rows of '.', with no
    // trailing newline.
    std::string blank() const {
        std::string out;
        for (int j = 0; j < 128; ++j) out += std::string(128, '.') + (j < 127 ? "\n" : "");
        return out;
    }
    Console& c() { return t_.c; }
    TestConsole t_;
};

struct SpriteEdgeCase {
    const char* what;
    int n, x, y, flip;
    // The region to read back, given as x, y, width and height.
    int rx, ry, rw, rh;  // region to read
    const char* expected;
};

// Tracing the left edge: cell 1 at x = -3 shows its columns 3 to 7 at 0 to 4, so it reads "45678".
// Mirrored, screen x gets column 7 - (x + 3), so screen 0 gets column 4, which is colour 5.
// Vertical clipping never flips rows.
TEST_F(ConsoleDrawing, SpritesClipAtEveryEdgeKeepingTheirSourcePixels) {
    const SpriteEdgeCase cases[] = {
        {"left edge", 1, -3, 10, 0, 0, 10, 6, 1, "45678."},
        {"left edge mirrored", 1, -3, 10, 1, 0, 10, 6, 1, "54321."},
        {"right edge", 1, 123, 10, 0, 122, 10, 6, 1, ".12345"},
        {"right edge mirrored", 1, 123, 10, 1, 122, 10, 6, 1, ".87654"},
        {"top edge", 2, 10, -5, 0, 10, 0, 1, 4, "6\n7\n8\n."},
        {"top edge mirrored", 2, 10, -5, 1, 10, 0, 1, 4, "6\n7\n8\n."},
        {"bottom edge", 2, 10, 125, 0, 10, 124, 1, 4, ".\n1\n2\n3"},
        {"corner mirrored", 1, -6, -6, 1, 0, 0, 3, 3, "21.\n21.\n..."},
        {"bottom right corner", 1, 126, 126, 0, 125, 125, 3, 3, "...\n.12\n.12"},
        {"transparent hole", 3, 0, 0, 0, 0, 0, 3, 3, "888\n8.8\n888"},
        {"mirrored hole", 3, 5, 0, 1, 10, 0, 3, 3, "888\n8.8\n888"},
    };
    for (const auto& k : cases) {
        clear_picture(c().picture);
        // The arguments are cell, x, y, width, height, horizontal flip and vertical flip.
        host_call(HOSTCALL_SPRITE, k.n, k.x, k.y, 1, 1, k.flip, 0);
        EXPECT_EQ(at(k.rx, k.ry, k.rw, k.rh), k.expected) << k.what;
    }
}

TEST_F(ConsoleDrawing, SpriteIgnoresSizeAndVerticalFlip) {
    // A size of 2 × 2 and a vertical flip still draw one unflipped 8 × 8 cell, with rows 1 to 8
    // top to bottom.
    host_call(HOSTCALL_SPRITE, 2, 20, 20, 2, 2, 0, 1);
    EXPECT_EQ(at(19, 19, 10, 10),
              "..........\n"
              ".11111111.\n"
              ".22222222.\n"
              ".33333333.\n"
              ".44444444.\n"
              ".55555555.\n"
              ".66666666.\n"
              ".77777777.\n"
              ".88888888.\n"
              "..........");
}

TEST_F(ConsoleDrawing, SpritesOutsideTheSheetOrWithoutOneDrawNothing) {
    // Only cells 0 to 127 exist, so every number outside that range draws nothing, whether
    // mirrored or not.
    for (int n : {-1, -16, INT_MIN, 128, 129, 1000, INT_MAX}) {
        host_call(HOSTCALL_SPRITE, n, 10, 10, 1, 1, 0, 0);
        host_call(HOSTCALL_SPRITE, n, 10, 10, 1, 1, 1, 0);
    }
    for (int x : {INT_MIN, INT_MAX, -8, 128}) host_call(HOSTCALL_SPRITE, 1, x, x, 1, 1, 1, 0);
    EXPECT_EQ(whole(), blank());

    // Without sheets, sprites, the map and text all draw nothing, and none of them fails.
    t_.set_sheets(nullptr, nullptr);
    host_call(HOSTCALL_SPRITE, 1, 10, 10, 1, 1, 0, 0);
    host_call(HOSTCALL_MAP_DRAW, 0, 0, 0, 0, 16, 16, 0);
    host_call(HOSTCALL_PRINT, "abc", 10, 10, 7);
    EXPECT_EQ(whole(), blank());
    // Shapes need no sheet.
    host_call(HOSTCALL_RECT_FILL, 1, 1, 1, 1, 7);
    EXPECT_EQ(at(0, 0, 3, 2), "...\n.7.");
}

TEST_F(ConsoleDrawing, EveryConsolePixelIsAFourByFourBlock) {
    host_call(HOSTCALL_SPRITE, 1, 0, 0, 1, 1, 0, 0);
    const uint8_t* p = c().picture.pixels;
    // Console pixel (2, 0) holds colour 3: window pixels 8..11 of rows 0..3.
    const ConsoleColour& three = standard_palette[3];
    for (int y = 0; y < 4; ++y) {
        for (int x = 8; x < 12; ++x) {
            const uint8_t* px = p + y * c().picture.pitch + x * 4;
            EXPECT_EQ(px[0], three.r);
            EXPECT_EQ(px[1], three.g);
            EXPECT_EQ(px[2], three.b);
            EXPECT_EQ(px[3], 255) << "opaque";
        }
    }
    // Each console pixel covers 4 × 4 window pixels, so console x = 2 starts at window byte 8 × 4
    // of each row.
    EXPECT_EQ(at(0, 0, 9, 1), "12345678.");
}

TEST_F(ConsoleDrawing, ColoursOutsideTheRangeUseTheirLowFourBits) {
    struct {
        int colour;
        char drawn;
    } cases[] = {{16, '0'}, {-1, 'f'}, {-16, '0'}, {-9, '7'}, {0x105, '5'}, {INT_MIN, '0'}, {INT_MAX, 'f'}};
    // Only the low four bits of a colour count. -1 gives 15 ('f'), -9 has low bits 0111 and gives
    // 7, and 0x105 gives 5.
    for (const auto& k : cases) {
        // A filled rectangle takes both corners inclusive, then the colour.
        host_call(HOSTCALL_RECT_FILL, 4, 4, 4, 4, k.colour);
        EXPECT_EQ(console_pixel(c().picture, 4, 4), k.drawn) << k.colour;
        host_call(HOSTCALL_LINE, 0, 6, 2, 6, k.colour);
        EXPECT_EQ(console_pixel(c().picture, 0, 6), k.drawn) << k.colour;
        // A circle of radius 0 is a small plus, so its centre pixel is always painted.
        host_call(HOSTCALL_CIRCLE_FILL, 10, 10, 0, k.colour);
        EXPECT_EQ(console_pixel(c().picture, 10, 10), k.drawn) << k.colour;
    }
}

TEST_F(ConsoleDrawing, SheetValuesAboveFifteenDrawTheirLowFourBits) {
    host_call(HOSTCALL_SPRITE, 4, 0, 0, 1, 1, 0, 0);
    // Sheet index 0x1F draws colour 0xF.
    EXPECT_EQ(at(0, 0, 8, 1), "ffffffff");
}

TEST_F(ConsoleDrawing, TextAdvancesFourPixelsAndTakesItsColourModulo16) {
    struct {
        int colour;
        const char* expected;
    } cases[] = {
        {0, "92..92..92"},
        {16, "92..92..92"},
        {7, "77..77..77"},
        {23, "77..77..77"},
        {-9, "77..77..77"},
    };
    for (const auto& k : cases) {
        clear_picture(c().picture);
        // Each glyph starts 4 pixels after the last, and '\n' is drawn as a glyph too: glyphs at
        // 10, 14 and 18. Colours 0 and 16 keep the sheet's 9 and 2, while any other colour
        // replaces both pixels.
        host_call(HOSTCALL_PRINT, "ab\n", 10, 20, k.colour);
        EXPECT_EQ(at(10, 20, 10, 1), k.expected) << k.colour;
    }
}

TEST_F(ConsoleDrawing, TextBytesAbove127DrawTheGlyphOfTheirLowSevenBits) {
    // Glyph 0 of the fixture font is empty on row 1; use a font where each
    // glyph marks its own code on column 0 so the glyph drawn can be told.
    t_.set_sheets(t_.sheets.sprites, make_sheet(128, 64, [](int x, int y) {
        // Glyph g marks (g % 15) + 1 on its top-left pixel, so glyph 127 shows colour 8.
        const int glyph = (y / 8) * 16 + x / 8;
        return (x % 8 == 0 && y % 8 == 0) ? (glyph % 15) + 1 : 0;
    }));
    const char text[] = {static_cast<char>(0x81), static_cast<char>(0xFF), 'A', 0};
    host_call(HOSTCALL_PRINT, text, 0, 0, 0);
    // 0x81 -> glyph 1 (colour 2), 0xFF -> glyph 127 (colour 8), 'A' 65 -> colour 6.
    EXPECT_EQ(at(0, 0, 9, 1), "2...8...6");
}

TEST_F(ConsoleDrawing, TextClipsAndEmptyTextDrawsNothing) {
    host_call(HOSTCALL_PRINT, "", 10, 10, 7);
    host_call(HOSTCALL_PRINT, "abc", 10, 128, 7);
    host_call(HOSTCALL_PRINT, "abc", 10, -8, 7);
    host_call(HOSTCALL_PRINT, "abc", INT_MIN, 0, 7);
    EXPECT_EQ(whole(), blank());
    // The glyph at -5 is hidden. The one at -1 shows only its pixel at 0, and the one at 3 shows
    // pixels 3 and 4.
    host_call(HOSTCALL_PRINT, "abc", -5, 3, 7);  // glyphs at -5, -1, 3
    // Glyphs land at 125, 129 and 133, so only pixels 125 and 126 are inside the picture.
    host_call(HOSTCALL_PRINT, "abc", 125, 5, 7);
    EXPECT_EQ(at(0, 3, 6, 1), "7..77.");
    EXPECT_EQ(at(124, 5, 4, 1), ".77.");
}

TEST_F(ConsoleDrawing, RectanglesCoverBothEndsAndNeverSwapCorners) {
    host_call(HOSTCALL_RECT_FILL, 5, 5, 5, 5, 8);
    // When the first corner lies past the second on either axis, nothing is drawn, so only the
    // single 8 stays.
    host_call(HOSTCALL_RECT_FILL, 6, 5, 5, 5, 9);
    host_call(HOSTCALL_RECT_FILL, 5, 6, 5, 5, 9);
    EXPECT_EQ(at(4, 4, 3, 3), "...\n.8.\n...");
    // x 125 to 140 is held to 125 to 127, and y -3 to 1 is held to 0 to 1.
    host_call(HOSTCALL_RECT_FILL, 125, -3, 140, 1, 3);
    EXPECT_EQ(at(124, 0, 4, 3), ".333\n.333\n....");
    // The extreme corners fill the whole picture without overflowing.
    host_call(HOSTCALL_RECT_FILL, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 12);
    EXPECT_EQ(at(0, 0, 2, 2), "cc\ncc");
    EXPECT_EQ(at(126, 126, 2, 2), "cc\ncc");
}

struct CircleCase {
    int r;
    const char* expected;  // 9 x 9 around the centre
};

TEST_F(ConsoleDrawing, CirclesHaveTheirExactShapes) {
    const char* plus =
        ".........\n"
        ".........\n"
        ".........\n"
        "....a....\n"
        "...aaa...\n"
        "....a....\n"
        ".........\n"
        ".........\n"
        ".........";
    // Any radius of 1 or less, negative too, draws the plus. Radii 2 and 3 are exact solid shapes.
    const CircleCase cases[] = {
        {-5, plus},
        {0, plus},
        {1, plus},
        {2,
         ".........\n"
         ".........\n"
         "...aaa...\n"
         "..aaaaa..\n"
         "..aaaaa..\n"
         "..aaaaa..\n"
         "...aaa...\n"
         ".........\n"
         "........."},
        {3,
         ".........\n"
         "...aaa...\n"
         "..aaaaa..\n"
         ".aaaaaaa.\n"
         ".aaaaaaa.\n"
         ".aaaaaaa.\n"
         "..aaaaa..\n"
         "...aaa...\n"
         "........."},
        // From radius 4 the rows are lines, each without its left end pixel.
        {4,
         "....aa...\n"
         "..aaaaaa.\n"
         "..aaaaaa.\n"
         ".aaaaaaaa\n"
         ".aaaaaaaa\n"
         ".aaaaaaaa\n"
         "..aaaaaa.\n"
         "..aaaaaa.\n"
         "....aa..."},
    };
    for (const auto& k : cases) {
        clear_picture(c().picture);
        host_call(HOSTCALL_CIRCLE_FILL, 20, 20, k.r, 10);
        EXPECT_EQ(at(16, 16, 9, 9), k.expected) << "radius " << k.r;
        const std::string around = at(15, 15, 11, 11), inside = at(16, 16, 9, 9);
        // Counting the 11 × 11 ring against the 9 × 9 square shows that nothing is drawn beyond
        // the square.
        EXPECT_EQ(std::count(around.begin(), around.end(), 'a'), std::count(inside.begin(), inside.end(), 'a'))
            << "radius " << k.r << " reaches outside its square";
    }
}

TEST_F(ConsoleDrawing, CirclesClipAtTheEdgeAndHugeOnesFinish) {
    host_call(HOSTCALL_CIRCLE_FILL, 0, 0, 2, 5);
    EXPECT_EQ(at(0, 0, 4, 4), "555.\n555.\n55..\n....");
    clear_picture(c().picture);
    host_call(HOSTCALL_CIRCLE_FILL, 127, 127, 3, 5);
    EXPECT_EQ(at(124, 124, 4, 4), "..55\n.555\n5555\n5555");
    // Its lines are held to 0..511: every row is painted from column 511
    // towards column 0, which as each line's end is left out.
    clear_picture(c().picture);
    host_call(HOSTCALL_CIRCLE_FILL, 64, 64, INT_MAX, 5);
    for (int y = 0; y < 128; ++y) {
        ASSERT_EQ(at(0, y, 1, 1), ".") << y;
        ASSERT_EQ(at(1, y, 127, 1), std::string(127, '5')) << y;
    }
    const std::pair<int, int> centres[] = {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {64, INT_MAX}, {-300, 600}};
    // These far-off centres with the largest radius only have to return.
    for (const auto& centre : centres) host_call(HOSTCALL_CIRCLE_FILL, centre.first, centre.second, INT_MAX, 5);
}

// The big circle round by round as its rules describe it: two diameters,
// then four lines a round. Slow for big radii, so only used on small ones.
void circle_round_by_round(Console& c, int cx, int cy, int r, int colour) {
    // First the two diameters are drawn, each missing its second end. Then each round draws four
    // horizontal lines from right to left, so their left ends are left out.
    draw_line(c, cx, cy - r, cx, cy + r, colour);
    draw_line(c, cx + r, cy, cx - r, cy, colour);
    // f is the midpoint decision value and ddx, ddy are its increments. j drops by one each time f
    // turns non-negative, and the loop stops once i reaches j.
    int f = 1 - r, ddx = 1, ddy = -2 * r, j = r, i = 1;
    for (;;) {
        if (f >= 0) {
            j -= 1;
            ddy += 2;
            f += ddy;
        }
        ddx += 2;
        f += ddx;
        draw_line(c, cx + i, cy + j, cx - i, cy + j, colour);
        draw_line(c, cx + i, cy - j, cx - i, cy - j, colour);
        draw_line(c, cx + j, cy + i, cx - j, cy + i, colour);
        draw_line(c, cx + j, cy - i, cx - j, cy - i, colour);
        if (i >= j) break;
        i += 1;
    }
}

TEST_F(ConsoleDrawing, BigCirclesPaintWhatTheirRoundsDraw) {
    struct Case {
        int x, y, r;
    };
    // The cases mix small radii with centres far off the picture and radii up to 3100, so the fast
    // host is checked against every round.
    const Case cases[] = {
        {64, 64, 4},      {64, 64, 45},       {20, 100, 23},     {-50, 64, 100},   {64, -300, 390},
        {127, 200, 150},  {-2, 170, 181},     {600, -600, 900},  {0, 0, 64},       {200, 64, 80},
        {64, 600, 540},   {-700, -700, 1000}, {64, 3000, 2950},  {-3000, 60, 3100}, {130, -5, 781},
    };
    for (const Case& k : cases) {
        clear_picture(c().picture);
        circle_round_by_round(c(), k.x, k.y, k.r, 6);
        const std::string expected = whole();
        clear_picture(c().picture);
        host_call(HOSTCALL_CIRCLE_FILL, k.x, k.y, k.r, 6);
        EXPECT_EQ(whole(), expected) << k.x << ", " << k.y << " radius " << k.r;
    }
}

// A circle far bigger than the picture whose edge crosses it: its rows
// still follow the circle its rounds trace, and the work is bounded by the
// picture (a round-by-round walk would take hundreds of millions of rounds).
TEST(BigCircleRows, HugeCirclesCrossingThePictureCostLittle) {
    struct Case {
        int64_t y, r;
    };
    const Case cases[] = {{170868682, 604687103}, {64, 2000000000}, {64 + 2000000000LL, 2000000010}};
    for (const Case& k : cases) {
        // Each row in half_width holds the painted half width, or -1 where the circle does not
        // reach. rounds_evaluated counts the work done.
        const CircleRows rows = big_circle_rows(k.y, k.r);
        EXPECT_LT(rows.rounds_evaluated, 50000) << k.y;
        for (int y = 1; y < 128; ++y) {
            const int64_t dy = y > k.y ? y - k.y : k.y - y;
            if (dy > k.r) {
                EXPECT_EQ(rows.half_width[y], -1) << "row " << y;
                continue;
            }
            // The rounds decide each row at its half-pixel: the top row is
            // some square root of r wide, not a point.
            const double traced = sqrt(static_cast<double>(k.r * k.r - dy * dy + dy));
            // The tolerance of 1.5 allows for the rounds' integer steps.
            EXPECT_NEAR(static_cast<double>(rows.half_width[y]), traced, 1.5) << "row " << y;
        }
    }
}

TEST_F(ConsoleDrawing, LinesLeaveOutTheirSecondEnd) {
    // A line to its own start draws nothing. The vertical line from 10 to 13 paints 10, 11 and 12,
    // and the line from 3 to 0 paints 3, 2 and 1.
    host_call(HOSTCALL_LINE, 10, 10, 10, 10, 7);
    EXPECT_EQ(whole(), blank());
    host_call(HOSTCALL_LINE, 10, 10, 10, 13, 7);
    EXPECT_EQ(at(10, 9, 1, 5), ".\n7\n7\n7\n.");
    host_call(HOSTCALL_LINE, 3, 5, 0, 5, 8);
    EXPECT_EQ(at(0, 5, 5, 1), ".888.");
    clear_picture(c().picture);
    // The slanted line paints (0, 0), (1, 0), (2, 1) and (3, 1), leaving out (4, 2).
    host_call(HOSTCALL_LINE, 0, 0, 4, 2, 9);
    EXPECT_EQ(at(0, 0, 5, 3), "99...\n..99.\n.....");
}

TEST_F(ConsoleDrawing, LineEndsAreClampedTo511NotToThePicture) {
    // (-5, 0) is drawn from (0, 0): the slope changes.
    host_call(HOSTCALL_LINE, -5, 0, 5, 10, 7);
    const std::string clamped = whole();
    clear_picture(c().picture);
    host_call(HOSTCALL_LINE, 0, 0, 5, 10, 7);
    EXPECT_EQ(whole(), clamped);
    EXPECT_EQ(console_pixel(c().picture, 0, 0), '7');

    clear_picture(c().picture);
    host_call(HOSTCALL_LINE, 120, 3, 600, 3, 7);  // to (511, 3)
    // 130 is held nowhere near 511 and stays; the end at 120 is left out, so 121 to 127 show.
    host_call(HOSTCALL_LINE, 130, 5, 120, 5, 8);  // starts off the picture
    // INT_MIN becomes 0 and INT_MAX becomes 511, so the whole row is painted.
    host_call(HOSTCALL_LINE, INT_MIN, 7, INT_MAX, 7, 9);
    EXPECT_EQ(at(119, 3, 9, 1), ".77777777");
    EXPECT_EQ(at(119, 5, 9, 1), "..8888888");
    EXPECT_EQ(at(0, 7, 3, 1), "999");
    EXPECT_EQ(console_pixel(c().picture, 127, 7), '9');
}

TEST_F(ConsoleDrawing, PaletteRemapsLaterDrawingAndResets) {
    host_call(HOSTCALL_SPRITE, 3, 0, 0, 1, 1, 0, 0);
    // Palette a, b makes colour a draw as b from then on. It acts at draw time.
    host_call(HOSTCALL_PALETTE, 8, 12);
    host_call(HOSTCALL_SPRITE, 3, 10, 0, 1, 1, 0, 0);
    EXPECT_EQ(at(0, 0, 2, 1), "88") << "the picture already drawn keeps its colours";
    EXPECT_EQ(at(10, 0, 2, 1), "cc");
    // Out-of-range numbers change nothing.
    host_call(HOSTCALL_PALETTE, 16, 3);
    host_call(HOSTCALL_PALETTE, -1, 3);
    host_call(HOSTCALL_PALETTE, 8, -1);
    host_call(HOSTCALL_PALETTE, 8, 16);
    host_call(HOSTCALL_SPRITE, 3, 20, 0, 1, 1, 0, 0);
    EXPECT_EQ(at(20, 0, 1, 1), "c");
    host_call(HOSTCALL_PALETTE_RESET);
    host_call(HOSTCALL_SPRITE, 3, 30, 0, 1, 1, 0, 0);
    EXPECT_EQ(at(30, 0, 1, 1), "8");
    // Remapping reaches shapes too.
    host_call(HOSTCALL_PALETTE, 0, 7);
    // A colour-0 rectangle now draws 7.
    host_call(HOSTCALL_RECT_FILL, 40, 0, 40, 0, 0);
    EXPECT_EQ(at(40, 0, 1, 1), "7");
}

TEST_F(ConsoleDrawing, CameraMovesEveryDrawingCallWhileScreenShakeIsOn) {
    host_call(HOSTCALL_CAMERA, 3, -2);
    // The camera offset is subtracted from positions: (10, 10) with camera (3, -2) lands at (7,
    // 12).
    host_call(HOSTCALL_SPRITE, 3, 10, 10, 1, 1, 0, 0);
    EXPECT_EQ(at(6, 11, 3, 2), "...\n.88");
    clear_picture(c().picture);
    host_call(HOSTCALL_RECT_FILL, 10, 10, 10, 10, 5);
    host_call(HOSTCALL_LINE, 10, 20, 12, 20, 5);
    host_call(HOSTCALL_PRINT, "a", 10, 30, 7);
    host_call(HOSTCALL_CIRCLE_FILL, 10, 40, 0, 5);
    EXPECT_EQ(console_pixel(c().picture, 7, 12), '5');
    // The line from 10 to 12 lands at 7 to 9 and leaves out 9.
    EXPECT_EQ(at(7, 22, 3, 1), "55.");
    EXPECT_EQ(at(7, 32, 2, 1), "77");
    // The circle's plus is centred at (7, 42).
    EXPECT_EQ(at(6, 42, 3, 1), "555");
}

TEST_F(ConsoleDrawing, WithScreenShakeOffTheCameraStaysAtTheOrigin) {
    c().screenshake_enabled = false;
    host_call(HOSTCALL_CAMERA, 3, -2);
    host_call(HOSTCALL_SPRITE, 3, 10, 10, 1, 1, 0, 0);
    EXPECT_EQ(at(10, 10, 2, 1), "88");
    EXPECT_EQ(c().camera_x, 0);
    EXPECT_EQ(c().camera_y, 0);

    // Switching it off with the camera moved: the very next call of any
    // kind brings the camera back.
    c().screenshake_enabled = true;
    host_call(HOSTCALL_CAMERA, 5, 5);
    c().screenshake_enabled = false;
    EXPECT_EQ(c().camera_x, 5);
    // A tile read is enough to bring the camera back.
    host_call(HOSTCALL_TILE_GET, 0, 0);
    EXPECT_EQ(c().camera_x, 0);
    EXPECT_EQ(c().camera_y, 0);
}

// A map where each tile's cell is a solid square of its own colour.
class MapDrawing : public ConsoleDrawing {
protected:
    void SetUp() override {
        ConsoleDrawing::SetUp();
        // Each cell used gets a solid colour, 1 to 6 in map order. The notes give each cell's flag
        // byte from the console's table.
        t_.set_sheets(make_sheet(128, 64, [](int x, int y) {
            switch ((y / 8) * 16 + x / 8) {
                case 0: return 1;
                case 16: return 2;   // flag byte 4
                case 66: return 3;   // 19
                case 32: return 4;   // 3
                case 27: return 5;   // 2
                case 1: return 6;    // 0
                default: return 0;
            }
        }), t_.sheets.font);
        memset(map_, 0, sizeof map_);
        const int row[] = {0, 16, 66, 32, 27, 1};
        // The six tiles are placed at map row 3, columns 10 to 15.
        for (int i = 0; i < 6; ++i) map_[3 * kMapColumns + 10 + i] = static_cast<uint8_t>(row[i]);
        c().tile_map = map_;
    }
    // One digit per 8 x 8 cell of the drawn row.
    std::string cells(int y) const {
        std::string out;
        // Each cell is sampled at its middle column, x = 8i + 4.
        for (int i = 0; i < 6; ++i) out += console_pixel(c_const().picture, 8 * i + 4, y);
        return out;
    }
    const Console& c_const() const { return t_.c; }
    uint8_t map_[kMapBytes];
};

TEST_F(MapDrawing, LayersDrawTheTilesTheirTestPasses) {
    struct {
        int layer;
        const char* expected;
    } cases[] = {
        {0, "123456"},  // every tile, the empty one too
        {4, ".23..."},  // flag byte exactly 4, or bit 4 set
        {2, "..345."},  // bit 1
        {1, "..34.."},  // bit 0
        {8, "......"},  // bit 7: no tile has it
        {9, "......"},
        {-3, "......"},
    };
    for (const auto& k : cases) {
        clear_picture(c().picture);
        // The arguments are map column, map row, screen x, screen y, width and height in cells,
        // then the layer.
        host_call(HOSTCALL_MAP_DRAW, 10, 3, 0, 0, 6, 1, k.layer);
        EXPECT_EQ(cells(4), k.expected) << "layer " << k.layer;
    }
}

TEST_F(MapDrawing, MapIsPlacedByCellAndScreenPositionAndCamera) {
    host_call(HOSTCALL_CAMERA, -2, 1);
    host_call(HOSTCALL_MAP_DRAW, 11, 3, 5, 7, 2, 1, 0);
    // Cells 11 and 12 start at screen (5, 7) minus the camera, which is (7, 6). So x 7 to 22 is
    // painted.
    EXPECT_EQ(at(6, 7, 18, 2), ".2222222233333333.\n.2222222233333333.");
    clear_picture(c().picture);
    // A width of zero or a negative height draws nothing.
    host_call(HOSTCALL_MAP_DRAW, 10, 3, 0, 0, 0, 5, 0);
    host_call(HOSTCALL_MAP_DRAW, 10, 3, 0, 0, 5, -1, 0);
    EXPECT_EQ(whole(), blank());
}

TEST_F(MapDrawing, CellsOutsideTheMapReadAsEmpty) {
    // Columns 126..129 of row 63..64: two cells inside, the rest outside,
    // which draw as tile 0 on the all-tiles layer.
    map_[63 * kMapColumns + 126] = 16;
    map_[63 * kMapColumns + 127] = 66;
    host_call(HOSTCALL_MAP_DRAW, 126, 63, 0, 0, 4, 2, 0);
    EXPECT_EQ(cells(4).substr(0, 4), "2311");
    EXPECT_EQ(console_pixel(c().picture, 4, 12), '1');
    clear_picture(c().picture);
    // Every cell here is outside the map, reads as tile 0 with flag 0, and so fails layers 4 and
    // 2.
    host_call(HOSTCALL_MAP_DRAW, -5, -5, 0, 0, 3, 3, 4);
    host_call(HOSTCALL_MAP_DRAW, INT_MIN, INT_MAX, 0, 0, 16, 16, 2);
    EXPECT_EQ(whole(), blank());
    // A huge width visits only what can reach the picture.
    host_call(HOSTCALL_MAP_DRAW, 0, 0, 0, 0, INT_MAX, INT_MAX, 0);
    EXPECT_EQ(console_pixel(c().picture, 127, 127), '1');
}

TEST(ConsoleTiles, TileGetReadsTheMapAndAnswersZeroOutsideIt) {
    Console c;
    console_init(c, PixelBuffer{});
    // console_init installs the mountain map, stored row-major with 128 columns, so cell (x, y) is
    // entry y × 128 + x.
    EXPECT_EQ(console_tile_get(c, 1, 12), kMountainMap[12 * 128 + 1]);
    EXPECT_EQ(console_tile_get(c, 127, 63), kMountainMap[8191]);
    for (auto cell : {std::pair<int, int>{-1, 0}, {128, 0}, {0, 64}, {0, -1}, {INT_MIN, INT_MAX}, {INT_MAX, 1}})
        EXPECT_EQ(console_tile_get(c, cell.first, cell.second), 0) << cell.first << "," << cell.second;
}

TEST(ConsoleTiles, TileFlagTestsOneBitOfTilesUpTo127) {
    Console c;
    console_init(c, PixelBuffer{});
    // Tile 66 has flag 19, which sets bits 0, 1 and 4, so bit 2 reads 0.
    EXPECT_EQ(console_tile_flag(c, 66, 0), 1);
    EXPECT_EQ(console_tile_flag(c, 66, 4), 1);
    EXPECT_EQ(console_tile_flag(c, 66, 2), 0);
    EXPECT_EQ(console_tile_flag(c, 66, 32), 1) << "flag numbers count modulo 32";
    EXPECT_EQ(console_tile_flag(c, 66, -28), 1) << "-28 is 4 modulo 32";
    // Tile 16 has flag 4, which is bit 2.
    EXPECT_EQ(console_tile_flag(c, 16, 2), 1);
    for (int f = 0; f < 8; ++f) {
        // Tiles outside 0 to 127 answer 0 for every flag.
        EXPECT_EQ(console_tile_flag(c, 128, f), 0);
        EXPECT_EQ(console_tile_flag(c, -1, f), 0);
        EXPECT_EQ(console_tile_flag(c, INT_MIN, f), 0);
    }
}

// The console's own flag table, row by row from tile 0. Which cells are
// solid, ice, background or drawn with the terrain is the console's, not the
// art's: decoration moves to cells the table draws, never the other way.
TEST(ConsoleTiles, FlagTableIsTheConsolesByteForByte) {
    const uint8_t consoles[128] = {
        0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
        4, 2, 0,  0,  0,  0,  0, 0, 0, 0, 0, 2, 0, 0, 0, 0,  //
        3, 3, 3,  3,  3,  3,  3, 3, 4, 4, 4, 2, 2, 0, 0, 0,  //
        3, 3, 3,  3,  3,  3,  3, 3, 4, 4, 4, 2, 2, 2, 2, 2,  //
        0, 0, 19, 19, 19, 19, 2, 2, 3, 2, 2, 2, 2, 2, 0, 2,  //
        0, 0, 19, 19, 19, 19, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2,  //
        0, 0, 19, 19, 19, 19, 0, 4, 4, 2, 2, 2, 2, 2, 2, 2,  //
        0, 0, 19, 19, 19, 19, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2,  //
    };
    for (int t = 0; t < 128; ++t) EXPECT_EQ(tile_flag_table[t], consoles[t]) << "tile " << t;
}

TEST(ConsoleTiles, LayerTestsMatchTheShippedFlagTable) {
    Console c;
    console_init(c, PixelBuffer{});
    auto drawn = [&](int layer) {
        std::vector<int> tiles;
        for (int t = 0; t < 128; ++t)
            if (layer_draws(c, layer, t)) tiles.push_back(t);
        return tiles;
    };
    // These are exactly the tiles whose flag byte is 4 or 19.
    const std::vector<int> layer4 = {16,  40,  41, 42, 56, 57, 58, 66,  67,  68,  69,  82,  83,  84,
                                     85,  88,  98, 99, 100, 101, 103, 104, 114, 115, 116, 117};
    EXPECT_EQ(drawn(4), layer4);
    EXPECT_TRUE(drawn(8).empty());
    EXPECT_EQ(drawn(0).size(), 128u);
    // Every tile drawn on layer 2 has bit 1 set in its flag.
    for (int t : drawn(2)) {
        const int f = tile_flag_table[t];
        EXPECT_TRUE(f == 2 || f == 3 || f == 19) << t;
    }
    // Tile 17 has flag 2 and tile 16 has flag 4.
    EXPECT_TRUE(layer_draws(c, 2, 17));
    EXPECT_FALSE(layer_draws(c, 2, 16));
    EXPECT_FALSE(layer_draws(c, 4, 200)) << "tiles beyond the table have no flags";
}

TEST_F(ConsoleDrawing, NonDrawingCodesGoToTheServicesAndUnknownCodesAnswerZero) {
    struct Heard {
        int sound = 0, track = 0, fade = 0, asked = 0;
    } heard;
    // Each service gets the owner pointer back as its first argument, so the calls are recorded in
    // heard.
    c().services.owner = &heard;
    c().services.button = [](void* owner, int b) {
        static_cast<Heard*>(owner)->asked = b;
        return b == 4 ? 1 : 0;
    };
    c().services.sound = [](void* owner, int n) {
        static_cast<Heard*>(owner)->sound = n;
        return 0;
    };
    c().services.music = [](void* owner, int track, int fade) {
        static_cast<Heard*>(owner)->track = track;
        static_cast<Heard*>(owner)->fade = fade;
    };
    EXPECT_EQ(host_call(HOSTCALL_BUTTON, 4), 1);
    EXPECT_EQ(heard.asked, 4);
    EXPECT_EQ(host_call(HOSTCALL_BUTTON, 5), 0);
    EXPECT_EQ(host_call(HOSTCALL_SOUND, 38), 0);
    EXPECT_EQ(heard.sound, 38);
    // Music answers 0 and passes only the track and fade on, so the third argument, 7, is dropped.
    EXPECT_EQ(host_call(HOSTCALL_MUSIC, 10, 500, 7), 0);
    EXPECT_EQ(heard.track, 10);
    EXPECT_EQ(heard.fade, 500);
    // Codes 14 and -1 belong to no service and answer 0 without drawing.
    EXPECT_EQ(host_call(14, 1, 2, 3), 0);
    EXPECT_EQ(host_call(-1, 1, 2, 3), 0);
    EXPECT_EQ(whole(), blank());

    Console bare;
    console_init(bare, PixelBuffer{});
    console_install(&bare);
    // A console with no services and no picture answers 0 to everything.
    EXPECT_EQ(host_call(HOSTCALL_BUTTON, 4), 0);
    EXPECT_EQ(host_call(HOSTCALL_SOUND, 1), 0);
    EXPECT_EQ(host_call(HOSTCALL_SPRITE, 1, 0, 0, 1, 1, 0, 0), 0) << "no picture: nothing to draw on";
}

TEST(ConsolePicture, A128PixelPictureHoldsOneWindowPixelPerConsolePixel) {
    Console c;
    SDL_Surface* small = make_screen_image(128);
    console_init(c, surface_pixels(small));
    clear_picture(small);
    console_install(&c);
    host_call(HOSTCALL_RECT_FILL, 2, 3, 4, 3, 9);
    // With a 128-pixel picture, x 2 to 4 of row 3 map one-to-one.
    EXPECT_EQ(region(small, 1, 3, 5, 1), ".999.");
    console_install(nullptr);
    SDL_FreeSurface(small);
}

}  // namespace
