// Room flow: building a room from the map and moving on to the next.
#ifndef TORVANE_ROOMS_H
#define TORVANE_ROOMS_H

void enter_room(int column, int row);
// Leaves a played room (0..29) through its top for the next one.
void advance_room();

#endif
