// How the climber looks, shared by the player and its spawn: the hair chain
// trailing the head and the body, both tinted by the dashes left. Both
// kinds' files include this; neither needs the other's handlers to draw.
#ifndef TORVANE_KINDS_CLIMBER_H
#define TORVANE_KINDS_CLIMBER_H

#include "objects.h"

// Moves the hair one step towards the head and draws it, then the body
// sprite, with colour 8 showing dash_count.
void draw_climber(GameObject& o, int dash_count, bool facing_left);

#endif
