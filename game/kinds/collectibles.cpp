// Placeholder: the handlers of this family are written next.
#include "kinds.h"

void fruit_setup(GameObject&) {}
void fruit_update(GameObject&) {}
void fly_fruit_setup(GameObject&) {}
void fly_fruit_update(GameObject&) {}
void fly_fruit_draw(GameObject&) {}
void fake_wall_update(GameObject&) {}
void fake_wall_draw(GameObject&) {}
void key_update(GameObject&) {}
void chest_setup(GameObject&) {}
void chest_update(GameObject&) {}
void lifeup_setup(GameObject&) {}
void lifeup_update(GameObject&) {}
void lifeup_draw(GameObject&) {}
