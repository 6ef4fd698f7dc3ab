// The shipped mountain: the first room as the console defines it, and the
// rules every room must keep for the game to hold and play it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "facts/zones.h"
#include "map_data.h"

namespace {

// Tile 1 marks where the player appears, and each played room must hold exactly one of it.
constexpr int kSpawnTile = 1;
constexpr int kFlagTile = 118;
// Rooms 30 and 31 lie outside the parameterised checks, which cover rooms 0 to 29, so the summit
// and the title screen get their own tests below.
constexpr int kSummit = 30;
constexpr int kTitle = 31;

// The map is 128 cells wide and holds 8 rooms of 16 by 16 per band. For example, room 11, x 3, y 5
// lands at ((1 * 16) + 5) * 128 + 3 * 16 + 3 = 2739. x and y must stay within 0..15, or the read
// spills into a neighbouring room.
int room_tile(int room, int x, int y) { return kMountainMap[((room / 8) * 16 + y) * 128 + (room % 8) * 16 + x]; }

bool solid(int tile) { return (tile_flag_table[tile] & kFlagSolid) != 0; }

// Tiles that make an object when a room is entered.
bool makes_object(int tile) {
    switch (tile) {
        case 1: case 8: case 11: case 12: case 18: case 20: case 22: case 23:
        case 26: case 28: case 64: case 86: case 96: case 118:
            return true;
        default:
            return false;
    }
}

// The fruit's four guises (the chest stands for the key-and-chest pair).
bool is_fruit_guise(int tile) { return tile == 26 || tile == 28 || tile == 64 || tile == 20; }

// Scans all 256 cells of the room and counts those equal to tile.
int count_tiles(int room, int tile) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) n += room_tile(room, x, y) == tile;
    return n;
}

TEST(Mountain, FirstRoomIsTheConsolesRoomZero) {
    // Room 0 sits at the map's top-left corner, so its cell (x, y) is byte y * 128 + x. Rows are
    // written here as y and columns as x.
    const uint8_t expected[16][16] = {
        {35, 49, 37, 37, 72, 37, 37, 50, 50, 50, 50, 50, 51, 0, 0, 36},
        {37, 35, 49, 50, 50, 50, 51, 41, 0, 0, 40, 41, 0, 0, 0, 36},
        {37, 37, 35, 32, 16, 40, 56, 0, 0, 0, 42, 0, 0, 0, 61, 36},
        {50, 50, 51, 40, 40, 40, 41, 0, 0, 0, 0, 0, 63, 32, 32, 36},
        {35, 64, 40, 56, 40, 41, 58, 40, 57, 0, 0, 0, 52, 53, 34, 37},
        {38, 58, 40, 40, 40, 16, 40, 41, 0, 0, 0, 0, 0, 0, 49, 37},
        {37, 34, 53, 53, 54, 40, 40, 0, 0, 0, 0, 0, 0, 58, 40, 36},
        {37, 51, 56, 40, 40, 41, 0, 0, 0, 0, 0, 0, 0, 40, 56, 36},
        {38, 0, 0, 42, 40, 0, 0, 0, 0, 58, 40, 58, 40, 40, 40, 36},
        {51, 0, 0, 0, 40, 103, 88, 0, 0, 40, 16, 40, 40, 52, 34, 37},
        {0, 0, 0, 58, 40, 40, 56, 62, 58, 40, 40, 40, 56, 40, 36, 37},
        {0, 0, 0, 40, 56, 40, 40, 33, 35, 40, 0, 0, 42, 40, 36, 37},
        {0, 1, 58, 33, 35, 40, 42, 49, 51, 41, 0, 17, 17, 17, 36, 37},
        {34, 34, 34, 37, 38, 41, 0, 33, 35, 17, 17, 33, 34, 34, 37, 37},
        {37, 72, 37, 37, 38, 17, 17, 36, 37, 34, 34, 37, 37, 37, 72, 37},
        {37, 37, 37, 37, 37, 34, 34, 37, 37, 37, 37, 37, 37, 37, 37, 37},
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(kMountainMap[y * 128 + x], expected[y][x]) << "cell " << x << "," << y;
}

TEST(Mountain, EveryTileIsASheetCell) {
    // Every map byte must be below kTileCount, because the other tests index tile_flag_table with
    // map bytes.
    for (int i = 0; i < kMapBytes; ++i) ASSERT_LT(kMountainMap[i], kTileCount) << "byte " << i;
}

// The parameter is a room index, from 0 to 29.
class PlayedRoom : public ::testing::TestWithParam<int> {};

TEST_P(PlayedRoom, HasOneSpawnStandingOnGround) {
    const int room = GetParam();
    // This is an ASSERT, so the loop below only runs once exactly one spawn is known to exist.
    ASSERT_EQ(count_tiles(room, kSpawnTile), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (room_tile(room, x, y) == kSpawnTile) {
                // The y < 15 guard keeps the y + 1 read inside the room and out of the band below.
                ASSERT_LT(y, 15) << "the spawn needs ground below it inside the room";
                EXPECT_TRUE(solid(room_tile(room, x, y + 1))) << "spawn at " << x << "," << y << " has no ground";
            }
}

TEST_P(PlayedRoom, FitsThePoolWithItsTitle) {
    const int room = GetParam();
    // The title takes one slot, so a room with 29 object tiles makes 30 and passes, while 30
    // object tiles makes 31 and fails.
    int objects = 1;  // the room title
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) objects += makes_object(room_tile(room, x, y));
    EXPECT_LE(objects, 30);
}

TEST_P(PlayedRoom, HoldsAtMostOneFruitAndKeysOnlyWithChests) {
    const int room = GetParam();
    int fruit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) fruit += is_fruit_guise(room_tile(room, x, y));
    // The chest, tile 20, is one of the guises but the key, tile 8, is not, so a key-and-chest
    // pair counts as a single fruit.
    EXPECT_LE(fruit, 1);
    EXPECT_EQ(count_tiles(room, 8), count_tiles(room, 20)) << "a key and its chest come together";
    EXPECT_LE(count_tiles(room, 8), 1);
}

TEST_P(PlayedRoom, HasAnOpeningInItsTopEdge) {
    const int room = GetParam();
    bool open = false;
    // One non-solid cell anywhere in row 0 is enough for the room to count as open.
    for (int x = 0; x < 16; ++x) open = open || !solid(room_tile(room, x, 0));
    EXPECT_TRUE(open);
}

// Range(0, 30) yields rooms 0 to 29, leaving out rooms 30 and 31.
INSTANTIATE_TEST_SUITE_P(Rooms, PlayedRoom, ::testing::Range(0, 30));

// A tile that no map layer draws shows nothing: every cell a room fills
// is either drawn (background, terrain) or makes an object.
TEST(Mountain, EveryPlacedTileIsDrawnOrMakesAnObject) {
    // This check covers all 32 rooms, the summit and the title included.
    for (int room = 0; room < 32; ++room)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int t = room_tile(room, x, y);
                if (t == 0 || makes_object(t)) continue;
                const int f = tile_flag_table[t];
                // The flag must be exactly 4, or have bit 2 or bit 16 set. A flag of 4 combined
                // with other bits passes only if one of those two bits is also set.
                EXPECT_TRUE(f == 4 || (f & 2) || (f & 16))
                    << "room " << room << " cell " << x << "," << y << " holds tile " << t << ", which is never drawn";
            }
}

// Every room of a zone, room 0 aside (kept tile for tile), shows the
// zone's own dressing, and any two zones' scenery (the share of each piece
// among all the scenery cells they show) overlaps by at most a half: a
// player tells the zones apart at a glance.
TEST(Mountain, EachZoneDressesItsRoomsInItsOwnScenery) {
    // Counts are kept as doubles so the shares below divide without truncation.
    double count[kZoneCount][kTileCount] = {};
    double total[kZoneCount] = {};
    for (int room = 0; room <= kSummitRoom; ++room) {
        const int zone = static_cast<int>(zone_of_room(room));
        const ZoneLook& look = kZoneLooks[zone];
        bool own = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int t = room_tile(room, x, y);
                const int f = tile_flag_table[t];
                // Spikes are left out of the scenery even when their flag is 2 or 4.
                const bool spike = t == 17 || t == 27 || t == 43 || t == 59;
                // Only flags of exactly 2 or 4 count as scenery; object tiles are left out.
                if ((f == 2 || f == 4) && !spike && !makes_object(t)) {
                    count[zone][t] += 1;
                    total[zone] += 1;
                }
                // A 0 slot in on_ground never matches, so an empty on_ground slot cannot make any
                // cell count as the zone's own.
                for (uint8_t d : look.on_ground) own = own || (d != 0 && t == d);
                own = own || (look.hanging != 0 && t == look.hanging) || (look.distant_peaks && t == kTileDistantPeak);
            }
        // Room 0 is exempt because it is checked tile for tile above.
        if (room != 0) {
            EXPECT_TRUE(own) << "room " << room << " shows nothing of " << look.name;
        }
    }
    for (int a = 0; a < kZoneCount; ++a)
        for (int b = a + 1; b < kZoneCount; ++b) {
            double overlap = 0;
            for (int t = 0; t < kTileCount; ++t)
                overlap += std::min(count[a][t] / total[a], count[b][t] / total[b]);
            EXPECT_LE(overlap, 0.5) << kZoneLooks[a].name << " and " << kZoneLooks[b].name;
        }
}

TEST(Mountain, SummitHasASpawnAndAFlagUnderOpenSky) {
    EXPECT_EQ(count_tiles(kSummit, kSpawnTile), 1);
    EXPECT_EQ(count_tiles(kSummit, kFlagTile), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (room_tile(kSummit, x, y) != kFlagTile) continue;
            // The y < 15 guard keeps the ground read at y + 1 inside the summit room.
            ASSERT_LT(y, 15);
            EXPECT_TRUE(solid(room_tile(kSummit, x, y + 1))) << "the flag stands on ground";
            // Every row above the flag in its column must be tile 0, up to the top edge.
            for (int above = 0; above < y; ++above)
                EXPECT_EQ(room_tile(kSummit, x, above), 0) << "sky above the flag, row " << above;
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int t = room_tile(kSummit, x, y);
            // Tile 8, the key, is barred here along with the four fruit guises.
            EXPECT_FALSE(t == 26 || t == 28 || t == 64 || t == 8 || t == 20) << "no fruit at the summit";
        }
}

TEST(Mountain, TitleScreenShowsTheWholeLogoClearOfItsTexts) {
    // The -1 values stay until a 105 is found. When there are several, the last one in scan order
    // wins.
    int logo_x = -1, logo_y = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int t = room_tile(kTitle, x, y);
            EXPECT_FALSE(makes_object(t)) << "cell " << x << "," << y;
            if (t == 105) logo_x = x, logo_y = y;
        }
    ASSERT_GE(logo_x, 0) << "no logo";
    // The logo is 7 cells wide and 2 rows high, so logo_x ≤ 9 and logo_y ≤ 14 keep every read
    // below inside the room.
    ASSERT_LE(logo_x, 9);
    ASSERT_LE(logo_y, 14);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(room_tile(kTitle, logo_x + i, logo_y), 105 + i);
        // The second row of the logo is the first row's tile plus 16, giving tiles 121 to 127.
        EXPECT_EQ(room_tile(kTitle, logo_x + i, logo_y + 1), 121 + i);
        EXPECT_TRUE(tile_flag_table[105 + i] & 2) << "the logo is drawn with the terrain";
    }
    // "x+c" is printed on pixel rows 80..87, the credits on 96..107.
    EXPECT_LT(logo_y + 1, 10);
    for (int y = 10; y <= 13; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(room_tile(kTitle, x, y), 0) << "cell " << x << "," << y;
}

// Where each one-of-a-kind object stands, or -1, -1.
void find_tile(int tile, int& room, int& x, int& y, int& count) {
    // On return, count holds how many cells hold the tile, and room, x and y hold the last match
    // found. They stay at -1 when there is no match.
    count = 0;
    room = x = y = -1;
    for (int r = 0; r < 32; ++r)
        for (int cy = 0; cy < 16; ++cy)
            for (int cx = 0; cx < 16; ++cx)
                if (room_tile(r, cx, cy) == tile) {
                    ++count;
                    room = r, x = cx, y = cy;
                }
}

TEST(Mountain, MemorialStandsInTheOldSiteBesideTheArrival) {
    int room, x, y, count;
    // Tile 86 must appear once in the whole map, and in room 11.
    find_tile(86, room, x, y, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(room, 11);
    // The spawn of room 11: on the same floor, a few steps away.
    int sx = -100, sy = -100;
    for (int cy = 0; cy < 16; ++cy)
        for (int cx = 0; cx < 16; ++cx)
            if (room_tile(11, cx, cy) == kSpawnTile) sx = cx, sy = cy;
    EXPECT_EQ(sy, y);
    EXPECT_LE(abs(sx - x), 3);
    EXPECT_TRUE(solid(room_tile(11, x, y + 1)));
}

TEST(Mountain, OneBigChestOnGroundBetweenRoomsFifteenAndTwentyTwo) {
    int room, x, y, count;
    // Tile 96 must appear once. Its other three cells, (x+1, y), (x, y+1) and (x+1, y+1), must be
    // free, and both cells of row y + 2 beneath it must be solid. The guards x < 15 and y < 14
    // keep those reads inside the room.
    find_tile(96, room, x, y, count);
    ASSERT_EQ(count, 1);
    EXPECT_GE(room, 15);
    EXPECT_LE(room, 22);
    ASSERT_LT(x, 15);
    ASSERT_LT(y, 14);
    EXPECT_FALSE(solid(room_tile(room, x + 1, y)));
    EXPECT_FALSE(solid(room_tile(room, x, y + 1)));
    EXPECT_FALSE(solid(room_tile(room, x + 1, y + 1)));
    EXPECT_TRUE(solid(room_tile(room, x, y + 2)));
    EXPECT_TRUE(solid(room_tile(room, x + 1, y + 2)));
}

TEST(Mountain, EveryGuiseOfTheFruitAppearsAtLeastTwice) {
    int plain = 0, keyed = 0, walls = 0, flying = 0;
    for (int room = 0; room < 30; ++room) {
        // These count rooms holding each guise, not tiles, so two of one guise in the same room
        // still count once.
        plain += count_tiles(room, 26) > 0;
        keyed += count_tiles(room, 20) > 0;
        walls += count_tiles(room, 64) > 0;
        flying += count_tiles(room, 28) > 0;
        // A breakable wall's other three quarters must be free to break into.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                if (room_tile(room, x, y) == 64) {
                    EXPECT_FALSE(solid(room_tile(room, x + 1, y))) << room;
                    EXPECT_FALSE(solid(room_tile(room, x, y + 1))) << room;
                    EXPECT_FALSE(solid(room_tile(room, x + 1, y + 1))) << room;
                }
    }
    EXPECT_GE(plain, 2);
    EXPECT_GE(keyed, 2);
    EXPECT_GE(walls, 2);
    EXPECT_GE(flying, 2);
}

}  // namespace
