/*
 * Draws the piano roll across two stacked consoles and maps window points back to its rows and
 * button columns. draw_roll clears both consoles and writes the header, then hands each frame row
 * to draw_row. draw_row reads the RollView for the cursor, the selection, the word's button bits
 * and the kept and marked callbacks. roll_point inverts the same row layout, and roll_follow picks
 * the top frame so the cursor stays clear of the edges.
 */
#include "roll.h"

#include <stdio.h>

namespace studio {

namespace {

constexpr int kBlack = 0, kDarkBlue = 1, kDarkPurple = 2, kDarkGrey = 5, kGrey = 6, kWhite = 7,
              kOrange = 9, kYellow = 10, kGreen = 11, kBlue = 12, kPink = 14;
// Indexed by button bit: bit 0 is drawn blue as L, bit 5 pink as X.
constexpr int kButtonColour[6] = {kBlue, kBlue, kGreen, kGreen, kYellow, kPink};
constexpr const char* kButtonLetter[6] = {"L", "R", "U", "D", "J", "X"};
// Rows kept between the cursor and the roll's edge before it scrolls.
constexpr long kFollowMargin = 4;

void draw_row(Console& c, int y, long frame, const RollView& v) {
    const bool words = frame >= v.lead_in && frame < v.end;
    const bool selected = v.select_first >= 0 && frame >= v.select_first && frame <= v.select_last;
    // The cursor's highlight wins over the selection's.
    if (frame == v.cursor) {
        fill_rect(c, 0, y, kConsoleSize, kRollRowHeight, kDarkPurple);
    } else if (selected) {
        fill_rect(c, 0, y, kConsoleSize, kRollRowHeight, kDarkGrey);
    }
    if (v.kept && v.kept(frame)) fill_rect(c, 0, y, 2, kRollRowHeight - 1, kGreen);
    char number[16];
    snprintf(number, sizeof number, "%6ld", frame);
    draw_text(c, number, 3, y, frame == v.cursor ? kWhite : frame < v.end ? kGrey : kDarkGrey);
    // Past the end and outside the lead-in, word_at is not called and every cell is off; lead-in
    // frames show their word in grey.
    const uint16_t word = frame < v.end || frame < v.lead_in ? v.word_at(frame) : 0;
    for (int b = 0; b < 6; ++b) {
        const int x = kRollCellsLeft + b * kRollCellWidth;
        const bool on = ((word >> b) & 1) != 0 && (words || frame < v.lead_in);
        if (on) {
            fill_rect(c, x, y, kRollCellWidth - 1, kRollRowHeight - 1, words ? kButtonColour[b] : kGrey);
            draw_text(c, kButtonLetter[b], x + 5, y, kBlack);
        } else {
            fill_rect(c, x, y, kRollCellWidth - 1, kRollRowHeight - 1, words ? kDarkBlue : kBlack);
        }
    }
    if (v.marked && v.marked(frame)) fill_rect(c, kRollMarkerLeft, y, 4, kRollRowHeight - 1, kOrange);
}

}  // namespace

RollPoint roll_point(const RollView& view, int x, int y) {
    RollPoint p;
    if (x < 0 || x >= kRollWidth || y < 0 || y >= 2 * kConsoleSize * kRollScale) return p;
    p.inside = true;
    const int console = y / (kConsoleSize * kRollScale);
    // At 128 console pixels, y = 300 is console 1, 44 window pixels in, which is console pixel 22
    // and row 3. That gives index 24 and frame top + 23; the last 2 console pixels (row 21) belong
    // to no row.
    const int row = (y % (kConsoleSize * kRollScale)) / kRollScale / kRollRowHeight;
    if (row >= kRollRowsPerConsole) return p;
    const int index = console * kRollRowsPerConsole + row;
    if (index == 0) return p;  // the header
    p.frame = view.top + index - 1;
    const int cx = x / kRollScale - kRollCellsLeft;
    if (cx >= 0 && cx < 6 * kRollCellWidth) p.button = cx / kRollCellWidth;
    return p;
}

long roll_follow(long top, long cursor) {
    // With 41 rows and a margin of 4, top 0 keeps the cursor anywhere from 4 to 36; a cursor at 40
    // moves top to 40 - 13 = 27.
    if (cursor < top + kFollowMargin || cursor >= top + kRollFrameRows - kFollowMargin) top = cursor - kRollFrameRows / 3;
    return top < 0 ? 0 : top;
}

void draw_roll(Console& top, Console& bottom, const RollView& v) {
    for (Console* c : {&top, &bottom}) fill_rect(*c, 0, 0, kConsoleSize, kConsoleSize, kBlack);
    draw_text(top, " frame", 3, 0, kWhite);
    for (int b = 0; b < 6; ++b) draw_text(top, kButtonLetter[b], kRollCellsLeft + b * kRollCellWidth + 5, 0, kButtonColour[b]);
    for (int i = 0; i < kRollFrameRows; ++i) {
        const int index = i + 1;
        // Index 0 is the header, so the top console shows frames top to top + 19, and the bottom
        // console shows the next 21 from its y 0.
        Console& c = index < kRollRowsPerConsole ? top : bottom;
        draw_row(c, (index % kRollRowsPerConsole) * kRollRowHeight, v.top + i, v);
    }
}

}  // namespace studio
