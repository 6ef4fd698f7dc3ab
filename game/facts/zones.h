// The mountain's zones: which rooms each covers and what the map converter
// dresses their rooms with, so a player tells them apart at a glance. The
// flag table fixes which cells are solid, ice, background or drawn with the
// terrain; a zone's look is which of those cells it uses and where.
#ifndef TORVANE_FACTS_ZONES_H
#define TORVANE_FACTS_ZONES_H

#include <stdint.h>

#include "rooms.h"
#include "tiles.h"

// Scenery cells the dressing places (see assets/TILES.md for the art).
constexpr uint8_t kTilePineCrown = 60;  // stands on kTilePineFoot
constexpr uint8_t kTilePineFoot = 87;   // alone: a low fir
constexpr uint8_t kTileHangingVine = 79;
constexpr uint8_t kTileHangingRoots = 88;
constexpr uint8_t kTileFallenBlock = 74;
constexpr uint8_t kTileRubble = 75;
constexpr uint8_t kTileRuneStone = 94;
constexpr uint8_t kTileIcicles = 93;
constexpr uint8_t kTileIceCrystals = 104;
constexpr uint8_t kTileSnowDrift = 95;
constexpr uint8_t kTileCairn = 90;
constexpr uint8_t kTileDistantPeak = 92;
constexpr uint8_t kTileBackWallCrack = 41, kTileBackWallPale = 42, kTileBackWallLedge = 56;
constexpr uint8_t kTileBackWallHollow = 57, kTileBackWallMoss = 58, kTileBackWallCrystal = 16;

enum class Zone : uint8_t { Foothills, RockFaces, OldSite, IceCaves, Ridge, Title };
constexpr int kZoneCount = 5;  // the climbed zones; the title has none

struct ZoneLook {
    const char* name;
    int first_room, last_room;
    // The back wall (':') of its rooms: the first piece most, the others by place.
    uint8_t back_wall[4];
    // What stands on top of its rock (one cell in `ground_one_in`, by place; 0 = none).
    uint8_t on_ground[4];
    int ground_one_in;
    // What hangs under its rock and ice (one cell in `hanging_one_in`; 0 = none).
    uint8_t hanging;
    int hanging_one_in;
    // A row of distant peaks in the open sky behind the room.
    bool distant_peaks;
};

inline constexpr ZoneLook kZoneLooks[kZoneCount] = {
    {"wooded foothills", 0, 5, {kTileBackWall, kTileBackWallMoss, kTileBackWallMoss, kTileBackWallCrack},
     {kTileGrass, kTilePineFoot, kTileGrass, kTileFirstPlant}, 2, kTileHangingVine, 3, false},
    {"bare rock faces", 6, 10, {kTileBackWall, kTileBackWallCrack, kTileBackWallPale, kTileBackWallHollow},
     {kTileRubble, kTileRubble, kTileFallenBlock, 0}, 3, 0, 0, false},
    {"the old site", 11, 15, {kTileBackWallLedge, kTileBackWallLedge, kTileBackWall, kTileBackWallPale},
     {kTileFallenBlock, kTileRuneStone, kTileRubble, kTileRubble}, 4, kTileHangingRoots, 4, false},
    {"ice caves", 16, 23, {kTileBackWall, kTileBackWallCrystal, kTileBackWallHollow, kTileBackWallCrystal},
     {kTileIceCrystals, 0, kTileIceCrystals, 0}, 3, kTileIcicles, 2, false},
    {"high snow ridge", 24, kSummitRoom, {kTileBackWall, kTileBackWallPale, kTileBackWall, kTileBackWallCrack},
     {kTileSnowDrift, kTileSnowDrift, kTileCairn, kTileSnowDrift}, 2, 0, 0, true},
};

constexpr Zone zone_of_room(int room) {
    for (int z = 0; z < kZoneCount; ++z)
        if (room >= kZoneLooks[z].first_room && room <= kZoneLooks[z].last_room) return static_cast<Zone>(z);
    return Zone::Title;
}

static_assert(zone_of_room(0) == Zone::Foothills && zone_of_room(kSummitRoom) == Zone::Ridge &&
                  zone_of_room(kTitleRoom) == Zone::Title,
              "every climbed room and the summit lie in a zone, the title in none");

#endif
