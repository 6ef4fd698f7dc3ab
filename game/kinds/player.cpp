// Placeholder: the handlers of this family are written next.
#include "kinds.h"

void player_setup(GameObject&) {}
void player_update(GameObject&) {}
void player_draw(GameObject&) {}
void update_and_draw_hair(GameObject&, bool) {}
