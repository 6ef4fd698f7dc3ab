// Object kinds by their number in the kind table; the number is what an
// object record's kind field holds in the saved state.
#ifndef TORVANE_FACTS_OBJECT_KINDS_H
#define TORVANE_FACTS_OBJECT_KINDS_H

#include <stdint.h>

enum ObjectKind : int32_t {
    PLAYER = 0,
    PLAYER_SPAWN = 1,
    SPRING = 2,
    BALLOON = 3,
    SMOKE = 4,
    PLATFORM = 5,
    FALL_FLOOR = 6,
    FRUIT = 7,
    FLY_FRUIT = 8,
    FAKE_WALL = 9,
    KEY = 10,
    CHEST = 11,
    LIFEUP = 12,
    MESSAGE = 13,
    BIG_CHEST = 14,
    ORB = 15,
    FLAG = 16,
    ROOM_TITLE = 17,
    KIND_COUNT = 18
};

// A BIG_CHEST record's state field: closed until a player stands in front
// of it, opening while the rays rise, open once its orb is out.
enum BigChestState : int32_t { BIG_CHEST_CLOSED = 0, BIG_CHEST_OPENING = 1, BIG_CHEST_OPEN = 2 };

#endif
