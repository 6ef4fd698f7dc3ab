// The host's own messages over the game's picture: the on-screen notice and
// the pause box.
#ifndef TORVANE_OVERLAY_H
#define TORVANE_OVERLAY_H

struct Console;

constexpr int kNoticeSize = 200;
constexpr int kNoticeFrames = 30;

// The line shown over the picture after a hotkey, and how many more frames
// it stays.
struct Notice {
    char text[kNoticeSize] = "";
    int timer = 0;
};

// Formats the notice (at most 199 characters), prints it as a line on
// standard output and shows it for 30 frames.
void show_notice(Notice& notice, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The row of the notice's text for a timer value: 120 for the first 20
// frames, then one pixel lower each frame.
int notice_row(int timer);

// When a notice is showing: draws it and counts its timer down.
void draw_notice(Console& c, Notice& notice);

// The "paused" box at the top of the picture.
void draw_pause_box(Console& c);

#endif
