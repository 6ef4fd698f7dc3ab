// The only door to the host. Game code never touches the variadic callback:
// it calls one typed function per console service. Without an installed
// callback every call does nothing and answers 0.
#ifndef TORVANE_HOST_CALLS_H
#define TORVANE_HOST_CALLS_H

#include "torvane.h"

bool host_call_installed();

void host_music(int track, int fade_ms, int extra);
void host_sprite(int n, int x, int y, bool flip_x, bool flip_y = false);
bool host_button(int button);
void host_sound(int n);
void host_palette(int colour, int replacement);
void host_palette_reset();
void host_circle_fill(int x, int y, int radius, int colour);
void host_print(const char* text, int x, int y, int colour);
void host_rect_fill(int x0, int y0, int x1, int y1, int colour);
void host_line(int x0, int y0, int x1, int y1, int colour);
int host_tile_get(int cell_x, int cell_y);
void host_camera(int x, int y);
bool host_tile_flag(int tile, int flag);
void host_map_draw(int cell_x, int cell_y, int screen_x, int screen_y, int w, int h, int layer);

#endif
