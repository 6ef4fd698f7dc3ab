// The piano roll: the movie's frames as rows, the six buttons as columns,
// beside the panel. It marks the current frame, the selected frames, the
// lead-in (fixed) and the frames whose states the greenzone keeps, and says
// which frame and button a point of it is.
#ifndef STUDIO_ROLL_H
#define STUDIO_ROLL_H

#include <stdint.h>

#include <functional>

#include "console.h"

namespace studio {

// Two consoles stacked, 128 x 128 console pixels each at two window pixels
// a console pixel: 256 x 512 window pixels.
constexpr int kRollWidth = 256;
constexpr int kRollScale = 2;
constexpr int kRollRowHeight = 6;  // console pixels
constexpr int kRollRowsPerConsole = kConsoleSize / kRollRowHeight;
// Frame rows shown: every row of both consoles but the header.
constexpr int kRollFrameRows = 2 * kRollRowsPerConsole - 1;
// Console pixels: the greenzone mark, the frame number, then six cells.
constexpr int kRollCellsLeft = 30;
constexpr int kRollCellWidth = 14;
constexpr int kRollMarkerLeft = kRollCellsLeft + 6 * kRollCellWidth + 2;

struct RollView {
    long top = 0;          // frame of the first row
    long cursor = 0;       // the frame whose word runs next
    long end = 0;          // frames the movie drives (lead-in included)
    long lead_in = 80;     // frames before this take no words
    long select_first = -1, select_last = -1;  // -1: nothing selected
    std::function<uint16_t(long)> word_at;
    std::function<bool(long)> kept;    // the greenzone holds this frame's state
    std::function<bool(long)> marked;  // a marker is on this frame
};

// Where a point of the roll is: its frame row (or -1 on the header), and
// the button column (0 to 5) or -1 on the frame number.
struct RollPoint {
    long frame = -1;
    int button = -1;
    bool inside = false;
};
RollPoint roll_point(const RollView& view, int x, int y);

// The first row to show so the cursor stays in view, scrolling only when it
// nears an edge.
long roll_follow(long top, long cursor);

void draw_roll(Console& top, Console& bottom, const RollView& view);

}  // namespace studio

#endif
