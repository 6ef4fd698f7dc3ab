// Placeholder: the handlers of this family are written next.
#include "kinds.h"

void player_spawn_setup(GameObject&) {}
void player_spawn_update(GameObject&) {}
void player_spawn_draw(GameObject&) {}
void kill_player(GameObject&) {}
