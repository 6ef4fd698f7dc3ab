// Tile queries, area tests, object overlap and per-frame motion. Positions
// are room pixels; every truncation here decides where an object stops.
#ifndef TORVANE_COLLISION_H
#define TORVANE_COLLISION_H

#include "objects.h"

#include "facts/tiles.h"

int room_tile(int cell_col, int cell_row);
bool area_has_flag(int x, int y, int w, int h, int flag);
bool blocked_at(const GameObject& object, fixed16 ox, fixed16 oy);
bool ice_contact(const GameObject& object, fixed16 ox, fixed16 oy);
GameObject* find_overlap(const GameObject& object, ObjectKind kind, fixed16 ox, fixed16 oy);
bool spike_contact(fixed16 x, fixed16 y, fixed16 w, fixed16 h, fixed16 speed_x, fixed16 speed_y);
void apply_speed(GameObject& object);

#endif
