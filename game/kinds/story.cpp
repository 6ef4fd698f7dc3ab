// Placeholder: the handlers of this family are written next.
#include "kinds.h"

void message_draw(GameObject&) {}
void big_chest_setup(GameObject&) {}
void big_chest_draw(GameObject&) {}
void orb_setup(GameObject&) {}
void orb_draw(GameObject&) {}
void flag_setup(GameObject&) {}
void flag_draw(GameObject&) {}
void room_title_setup(GameObject&) {}
void room_title_draw(GameObject&) {}
