/*
 * Formats and draws the host's notice and pause box with fill_rect and draw_text. show_notice arms
 * the timer, and draw_notice counts it down once per call.
 */
#include "overlay.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "console.h"

void show_notice(Notice& notice, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(notice.text, kNoticeSize, format, args);
    va_end(args);
    notice.text[kNoticeSize - 1] = '\0';
    printf("%s\n", notice.text);
    fflush(stdout);
    notice.timer = kNoticeFrames;
}

// Timers 30 down to 11 give row 120; timers 10 down to 1 give rows 121 to 130, sliding the text
// off the 128-pixel picture.
int notice_row(int timer) { return timer >= 11 ? 120 : 131 - timer; }

// Both overlays draw straight into the picture: no camera, whatever the
// draw palette holds now.
void draw_notice(Console& c, Notice& notice) {
    if (notice.timer <= 0) return;
    const int row = notice_row(notice.timer);
    notice.timer -= 1;
    const int n = static_cast<int>(strlen(notice.text));
    // Each glyph is 4 pixels wide, so n characters need 4n. The colour-6 border is one pixel wider
    // all round than the colour-0 box inside it.
    fill_rect(c, 2, row - 2, 4 * n + 3, 9, 6);
    fill_rect(c, 3, row - 1, 4 * n + 1, 7, 0);
    draw_text(c, notice.text, 4, row, 7);
}

void draw_pause_box(Console& c) {
    fill_rect(c, 51, 7, 27, 9, 6);
    fill_rect(c, 52, 8, 25, 7, 0);
    draw_text(c, "paused", 53, 9, 7);
}
