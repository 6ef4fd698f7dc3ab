// Placeholder: the handlers of this family are written next.
#include "kinds.h"

void spring_setup(GameObject&) {}
void spring_update(GameObject&) {}
void balloon_setup(GameObject&) {}
void balloon_update(GameObject&) {}
void balloon_draw(GameObject&) {}
void smoke_setup(GameObject&) {}
void smoke_update(GameObject&) {}
void platform_setup(GameObject&) {}
void platform_update(GameObject&) {}
void platform_draw(GameObject&) {}
void fall_floor_setup(GameObject&) {}
void fall_floor_update(GameObject&) {}
void fall_floor_draw(GameObject&) {}
void crumble_floor(GameObject&) {}
