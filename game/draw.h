// Drawing helpers the kinds share.
#ifndef TORVANE_DRAW_H
#define TORVANE_DRAW_H

#include <stddef.h>

#include "objects.h"

// The kind's draw handler, or the object's sprite when it has none.
void render_object(GameObject& object);
// The play time in a black box whose top left corner is (x, y).
void draw_clock(int x, int y);
// printf-style: %i, %d and %.Ni of int, %s, %%. Writes at most size - 1
// characters and always terminates; returns the untruncated length.
int format_text(char* buffer, size_t size, const char* format, ...);

#endif
