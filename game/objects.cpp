// Placeholder kind table; the pool operations are written next.
#include "objects.h"

#include "kinds/kinds.h"

const KindInfo kKindTable[KIND_COUNT] = {
    {"PLAYER", -1, player_setup, player_update, player_draw, false},
    {"PLAYER_SPAWN", 1, player_spawn_setup, player_spawn_update, player_spawn_draw, false},
    {"SPRING", 18, spring_setup, spring_update, nullptr, false},
    {"BALLOON", 22, balloon_setup, balloon_update, balloon_draw, false},
    {"SMOKE", -1, smoke_setup, smoke_update, nullptr, false},
    {"PLATFORM", -1, platform_setup, platform_update, platform_draw, false},
    {"FALL_FLOOR", 23, fall_floor_setup, fall_floor_update, fall_floor_draw, false},
    {"FRUIT", 26, fruit_setup, fruit_update, nullptr, true},
    {"FLY_FRUIT", 28, fly_fruit_setup, fly_fruit_update, fly_fruit_draw, true},
    {"FAKE_WALL", 64, nullptr, fake_wall_update, fake_wall_draw, true},
    {"KEY", 8, nullptr, key_update, nullptr, true},
    {"CHEST", 20, chest_setup, chest_update, nullptr, true},
    {"LIFEUP", -1, lifeup_setup, lifeup_update, lifeup_draw, false},
    {"MESSAGE", 86, nullptr, nullptr, message_draw, false},
    {"BIG_CHEST", 96, big_chest_setup, nullptr, big_chest_draw, false},
    {"ORB", -1, orb_setup, nullptr, orb_draw, false},
    {"FLAG", 118, flag_setup, nullptr, flag_draw, false},
    {"ROOM_TITLE", -1, room_title_setup, nullptr, room_title_draw, false},
};
