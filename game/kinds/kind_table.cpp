// The kind table: the one place that binds each kind to its map tile and
// handlers. Nothing includes this file's side; the pool reads the table
// through objects.h.
#include "facts/tiles.h"
#include "kinds.h"
#include "objects.h"

// Row i describes kind number i, because kind_info indexes the table by kind, so rows must follow
// the order of the kind numbers. A tile of -1 means no map tile stands for that kind, and a null
// handler means that step does nothing for it.
const KindInfo kKindTable[KIND_COUNT] = {
    {"PLAYER", -1, player_setup, player_update, player_draw, false},
    {"PLAYER_SPAWN", kTileSpawn, player_spawn_setup, player_spawn_update, player_spawn_draw, false},
    {"SPRING", kTileSpring, spring_setup, spring_update, nullptr, false},
    {"BALLOON", kTileBalloon, balloon_setup, balloon_update, balloon_draw, false},
    {"SMOKE", -1, smoke_setup, smoke_update, nullptr, false},
    {"PLATFORM", -1, platform_setup, platform_update, platform_draw, false},
    {"FALL_FLOOR", kTileFallFloor, fall_floor_setup, fall_floor_update, fall_floor_draw, false},
    {"FRUIT", kTileFruit, fruit_setup, fruit_update, nullptr, true},
    {"FLY_FRUIT", kTileFlyFruit, fly_fruit_setup, fly_fruit_update, fly_fruit_draw, true},
    {"FAKE_WALL", kTileFakeWall, nullptr, fake_wall_update, fake_wall_draw, true},
    {"KEY", kTileKey, nullptr, key_update, nullptr, true},
    {"CHEST", kTileChest, chest_setup, chest_update, nullptr, true},
    {"LIFEUP", -1, lifeup_setup, lifeup_update, lifeup_draw, false},
    {"MESSAGE", kTileMessage, nullptr, nullptr, message_draw, false},
    {"BIG_CHEST", kTileBigChest, big_chest_setup, nullptr, big_chest_draw, false},
    {"ORB", -1, orb_setup, nullptr, orb_draw, false},
    {"FLAG", kTileFlag, flag_setup, nullptr, flag_draw, false},
    {"ROOM_TITLE", -1, room_title_setup, nullptr, room_title_draw, false},
};

const KindInfo& kind_info(int32_t kind) {
    // Negative kinds and kinds at or above KIND_COUNT get this empty row, with no name, a tile of
    // -1 and no handlers, so the lookup never reads outside the table.
    static constexpr KindInfo kNoKind = {"", -1, nullptr, nullptr, nullptr, false};
    return kind >= 0 && kind < KIND_COUNT ? kKindTable[kind] : kNoKind;
}
