// The kind table and the pool: creation takes the lowest free slot, removal
// closes the gap, so slot order is always creation order.
#include "objects.h"

#include <stdio.h>
#include <string.h>

#include "facts/tiles.h"
#include "kinds/kinds.h"
#include "state.h"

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
    static constexpr KindInfo kNoKind = {"", -1, nullptr, nullptr, nullptr, false};
    return kind >= 0 && kind < KIND_COUNT ? kKindTable[kind] : kNoKind;
}

namespace {

// The summit and the title have no fruit flag; nothing gated is made there.
bool room_fruit_taken() {
    const int room = room_number();
    return room >= 0 && room < kRoomsPlayed && fruit_taken[room];
}

GameObject* lowest_free_slot() {
    for (GameObject& slot : object_pool)
        if (!slot.active) return &slot;
    return nullptr;
}

}  // namespace

GameObject* create_object(ObjectKind kind, fixed16 x, fixed16 y) {
    const KindInfo& info = kKindTable[kind];
    if (info.fruit_gated && room_fruit_taken()) return nullptr;
    GameObject* slot = lowest_free_slot();
    if (!slot) {
        fputs("exhausted object memory..\n", stdout);
        return nullptr;
    }
    GameObject& o = *slot;
    // Only the common members are set; each set-up writes the kind members
    // it uses, the rest keep what the slot last held.
    o.active = 1;
    o.id = next_object_id;
    next_object_id = static_cast<int16_t>(static_cast<uint16_t>(next_object_id) + 1u);
    o.kind = kind;
    o.touchable = 1;
    o.stops_at_solids = 1;
    o.sprite = fx_from_int(info.tile);
    o.flip_x = 0;
    o.flip_y = 0;
    o.x = x;
    o.y = y;
    o.hitbox_x = 0;
    o.hitbox_y = 0;
    o.hitbox_w = 8;
    o.hitbox_h = 8;
    o.speed_x = kFxZero;
    o.speed_y = kFxZero;
    o.remainder_x = kFxZero;
    o.remainder_y = kFxZero;
    if (info.setup) info.setup(o);
    return &o;
}

void remove_object(GameObject& object) {
    // Only pool records can be removed; anything else (the dying player's
    // copy outside the pool) is left alone rather than shifting memory.
    int slot = 0;
    while (slot < kPoolSlots && &object_pool[slot] != &object) ++slot;
    if (slot == kPoolSlots) return;
    for (int i = slot; i + 1 < kPoolSlots; ++i)
        memcpy(&object_pool[i], &object_pool[i + 1], kObjectMovedBytes);
    object_pool[kPoolSlots - 1].active = 0;
}

void reset_hair(GameObject& object, fixed16 x, fixed16 y) {
    static constexpr int32_t kRadius[kHairNodes] = {2, 2, 1, 1, 1};
    for (int i = 0; i < kHairNodes; ++i) {
        HairNode& node = object.hair[i];
        node.x = x;
        node.y = y;
        node.radius = fx_from_int(kRadius[i]);
        node.is_last = i == kHairNodes - 1;
    }
}
