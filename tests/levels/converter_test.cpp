// The room source converter: terrain pieces from a solid/empty sketch, the
// room's own legend, and clear refusals of malformed sources.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "facts/zones.h"
#include "map_data.h"
#include "room_source.h"

namespace {

// Every line gets its newline, the last one included, so the parser sees whole lines.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Sixteen rows of sixteen open cells: an empty room that each test then draws into.
std::vector<std::string> open_rows() { return std::vector<std::string>(16, "................"); }

// A source from a header and 16 rows.
std::string source(const std::string& header, const std::vector<std::string>& rows) {
    // With the header "map\n", row y of the grid is line y + 2 of the source; the refusal test's
    // expected line numbers rest on this.
    return header + join(rows);
}

// A 3 x 3 block, a lone block, an ice ledge and terrain touching the room's left and bottom edges,
// to check that each cell's piece depends on which neighbours are solid.
TEST(RoomSource, TerrainPiecesFollowTheirNeighbours) {
    std::vector<std::string> rows = open_rows();
    rows[1] = "..###...........";
    rows[2] = "..###....#......";
    rows[3] = "..###...........";
    rows[5] = "......%%%.......";
    rows[14] = "#...............";
    rows[15] = "##..............";
    RoomTiles room;
    std::string error;
    ASSERT_TRUE(parse_room(source("map\n", rows), "t", 0, room, error)) << error;
    // Rows run top, middle, bottom and columns left, middle, right; 37 is the inside, with solid
    // on all four sides.
    const int block[3][3] = {{32, 33, 34}, {36, 37, 38}, {48, 49, 50}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(room.tile[1 + y][2 + x], block[y][x]) << x << "," << y;
    EXPECT_EQ(room.tile[2][9], 55);  // a lone block
    // Ice has its own pieces: a ledge of three.
    EXPECT_EQ(room.tile[5][6], 68);
    EXPECT_EQ(room.tile[5][7], 100);
    EXPECT_EQ(room.tile[5][8], 98);
    // Beyond the room counts as ground, so terrain at the edges runs on.
    EXPECT_EQ(room.tile[14][0], 34);
    EXPECT_EQ(room.tile[15][0], 37);
    EXPECT_EQ(room.tile[15][1], 34);
    // An open cell stays 0 even at the corner, where two of its neighbours lie outside the room.
    EXPECT_EQ(room.tile[0][0], 0);
}

// The breakable wall is drawn as the rock's inside, so the ground around it
// must run on into it: no snow cap below it, no faces framing it.
TEST(RoomSource, GroundRunsOnIntoABreakableWall) {
    // The wall's mark sits in a hollow of rock, so its neighbours show whether the converter
    // treats its footprint as rock.
    std::vector<std::string> rows = open_rows();
    rows[4] = "####............";
    rows[5] = "#W.#............";
    rows[6] = "#..#............";
    rows[7] = "####............";
    rows[8] = "####............";
    RoomTiles room;
    std::string error;
    ASSERT_TRUE(parse_room(source("map\n", rows), "t", 0, room, error)) << error;
    EXPECT_EQ(room.tile[5][1], 64);
    EXPECT_EQ(room.tile[5][2], 0) << "the rest of the wall's footprint stays free";
    // Each expected piece uses the numbers of the 3 x 3 block above: 33 a top surface, 37 the
    // inside, 38 a right face.
    const struct {
        int x, y, tile;
        const char* where;
    } around[] = {
        {1, 4, 33, "above, under open sky: a top surface, not a ledge"},
        {2, 4, 33, "above, under open sky"},
        {0, 6, 37, "left: inside rock"},
        {3, 5, 38, "right: only the open side shows a face"},
        {1, 7, 37, "below: inside rock, no snow cap"},
        {2, 7, 37, "below"},
    };
    for (const auto& a : around) EXPECT_EQ(room.tile[a.y][a.x], a.tile) << a.where;
}

// One row of fixed symbols and one with legend symbols, then a raw grid of numbers.
TEST(RoomSource, SymbolsLegendAndRawRows) {
    std::vector<std::string> rows = open_rows();
    rows[0] = "P^v><SBFfwkcMGx.";
    // Fifteen characters plus the "y" make sixteen, so column 15 holds the legend symbol.
    rows[1] = "C.W.=+:\".......";
    rows[1] += "y";
    RoomTiles room;
    std::string error;
    // The comment line is skipped and the indented legend line is still read.
    ASSERT_TRUE(parse_room(source("// a room\nlegend x 105\n  legend y 127\nmap\n", rows), "t", 0, room, error))
        << error;
    // Column 14 holds 'x', which the legend maps to 105.
    const int first[15] = {1, 17, 27, 43, 59, 18, 22, 23, 26, 28, 8, 20, 86, 118, 105};
    for (int x = 0; x < 15; ++x) EXPECT_EQ(room.tile[0][x], first[x]) << x;
    // Column 6 is -1 because its tile varies; the check below accepts any of its four pieces.
    const int second[8] = {96, 0, 64, 0, 11, 12, -1, 44};
    for (int x = 0; x < 8; ++x) {
        if (second[x] < 0) continue;
        EXPECT_EQ(room.tile[1][x], second[x]) << x;
    }
    const int back = room.tile[1][6];
    EXPECT_TRUE(back == 40 || back == 41 || back == 42 || back == 58) << back;
    EXPECT_EQ(room.tile[1][15], 127);

    std::string raw = "raw\n";
    for (int y = 0; y < 16; ++y) {
        // Cell x,y holds (y * 16 + x) % 128: row 7, column 15 gives 127, and row 15, column 15
        // gives 255 % 128 = 127.
        for (int x = 0; x < 16; ++x) raw += std::to_string((y * 16 + x) % 128) + (x < 15 ? " " : "\n");
        if (y == 3) raw += "// comments may stand between rows\n";
    }
    ASSERT_TRUE(parse_room(raw, "t", 0, room, error)) << error;
    EXPECT_EQ(room.tile[0][1], 1);
    EXPECT_EQ(room.tile[7][15], 127);
    EXPECT_EQ(room.tile[15][15], 127);
}

// Each case must fail, and its error must contain the expected text, so the cases check the
// message and the line it names.
TEST(RoomSource, MalformedSourcesAreRefusedWithTheirLine) {
    std::vector<std::string> unknown = open_rows();
    unknown[4][7] = 'Q';
    std::vector<std::string> short_row = open_rows();
    short_row[2] = "...............";
    std::vector<std::string> long_row = open_rows();
    long_row[9] += ".";
    std::vector<std::string> fifteen = open_rows();
    // Fifteen rows end the source with no line left to name, so the message has no "t:" part.
    fifteen.pop_back();
    std::vector<std::string> seventeen = open_rows();
    seventeen.push_back("................");
    std::vector<std::string> wall_at_edge = open_rows();
    // A breakable wall in the last column would need a second column beyond the room.
    wall_at_edge[3][15] = 'W';
    std::vector<std::string> chest_on_floor = open_rows();
    // The bottom row leaves the chest no room below it.
    chest_on_floor[15][4] = 'C';
    std::string raw_bad = "raw\n";
    for (int y = 0; y < 16; ++y) raw_bad += (y == 5 ? "0 0 0 200" : "0 0 0 0") + std::string(" 0 0 0 0 0 0 0 0 0 0 0 0\n");
    std::string raw_short = "raw\n";
    for (int y = 0; y < 16; ++y) raw_short += y == 6 ? "1 2 3\n" : "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

    std::string nine_waypoints;
    for (int i = 0; i < 9; ++i) nine_waypoints += "waypoint 1 1\n";

    struct Case {
        const char* what;
        std::string text;
        // Matched as a substring of the error, so the line numbers and text must appear exactly as
        // written.
        const char* message;  // expected within the error
    };
    const Case cases[] = {
        {"unknown symbol", source("map\n", unknown), "t:6: unknown character 'Q' at column 7"},
        {"short row", source("map\n", short_row), "t:4: row has 15 characters, expected 16"},
        {"long row", source("map\n", long_row), "t:11: row has 17 characters, expected 16"},
        {"too few rows", source("map\n", fifteen), "grid has 15 rows, expected 16"},
        {"too many rows", source("map\n", seventeen), "t:18: more than 16 rows"},
        {"no grid", "legend x 3\n", "no grid"},
        {"unknown line", "hello\nmap\n", "t:1: unknown line 'hello'"},
        {"legend among the rows", source("map\n", open_rows()).insert(4, "legend x 3\n"), "t:2: row has 10"},
        {"legend tile too big", "legend x 128\n", "'128' is not a tile number"},
        {"legend redefines", "legend # 3\n", "already has a fixed meaning"},
        {"legend symbol too long", "legend xy 3\n", "one visible character"},
        {"wall at the right edge", source("map\n", wall_at_edge), "breakable wall at column 15, row 3"},
        {"big chest at the bottom", source("map\n", chest_on_floor), "big chest at column 4, row 15"},
        {"raw tile too big", raw_bad, "t:7: '200' is not a tile number"},
        {"raw row short", raw_short, "t:8: row has 3 numbers, expected 16"},
        {"empty", "", "no grid"},
        {"waypoint outside the room", "waypoint 128 5\nmap\n", "t:1: '128 5' is not a point in the room"},
        {"waypoint without y", "waypoint 12\nmap\n", "t:1: expected: waypoint <x 0..127> <y 0..127>"},
        {"waypoint among the rows", source("map\n", open_rows()).insert(4, "waypoint 1 2\n"), "t:2: row has"},
        {"ninth waypoint", nine_waypoints + "map\n", "t:9: more than 8 waypoint lines"},
        {"the key on the way out", "waypoint key\nmap\n", "t:1: expected: waypoint <x 0..127> <y 0..127>"},
        {"the key twice", "fruit-waypoint key\nfruit-waypoint 3 4\nfruit-waypoint key\nmap\n",
         "t:3: the key is already a fruit-waypoint"},
        {"the key with a point", "fruit-waypoint key 5\nmap\n", "t:1: expected: fruit-waypoint key, with nothing"},
    };
    for (const Case& c : cases) {
        RoomTiles room;
        std::string error;
        EXPECT_FALSE(parse_room(c.text, "t", 0, room, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << '"';
    }
}

// Waypoints sit before the grid, mixed with a comment line, and must leave the tiles as they are;
// exit and fruit waypoints fill separate lists, each in source order.
TEST(RoomSource, WaypointsAreKeptInOrderApartFromTheTiles) {
    const std::string head =
        "waypoint 88 84\n// between\nfruit-waypoint 0 127\nwaypoint 127 0\nfruit-waypoint key\nfruit-waypoint 9 8\n";
    RoomTiles with, without;
    std::string error;
    ASSERT_TRUE(parse_room(source(head + "map\n", open_rows()), "t", 0, with, error)) << error;
    ASSERT_TRUE(parse_room(source("map\n", open_rows()), "t", 0, without, error)) << error;
    EXPECT_EQ(memcmp(with.tile, without.tile, sizeof with.tile), 0);
    ASSERT_EQ(with.waypoints.exit_count, 2);
    EXPECT_EQ(with.waypoints.exit[0].x, 88);
    EXPECT_EQ(with.waypoints.exit[0].y, 84);
    EXPECT_EQ(with.waypoints.exit[1].x, 127);
    EXPECT_EQ(with.waypoints.exit[1].y, 0);
    ASSERT_EQ(with.waypoints.fruit_count, 3);
    EXPECT_EQ(with.waypoints.fruit[0].x, 0);
    EXPECT_EQ(with.waypoints.fruit[0].y, 127);
    EXPECT_FALSE(with.waypoints.fruit[0].at_key);
    // "fruit-waypoint key" takes a place in the fruit list with no coordinates of its own.
    EXPECT_TRUE(with.waypoints.fruit[1].at_key);
    EXPECT_FALSE(with.waypoints.fruit[2].at_key);
    EXPECT_EQ(with.waypoints.fruit[2].x, 9);
    EXPECT_EQ(with.waypoints.fruit[2].y, 8);
}

// The build reads room_00.txt first, so a missing directory fails on that file's name.
TEST(RoomSource, MissingRoomFileStopsTheBuild) {
    // Static, so the large array lies outside the stack and starts zeroed.
    static uint8_t map[kMountainBytes];
    std::string error;
    EXPECT_FALSE(build_mountain("/nonexistent-levels", map, error));
    EXPECT_NE(error.find("room_00.txt: cannot open"), std::string::npos) << error;
}

TEST(RoomSource, RoomsLandInTheirGridPlace) {
    RoomTiles room;
    room.tile[0][0] = 7;
    room.tile[15][15] = 9;
    static uint8_t map[kMountainBytes];
    // Room 30 lies in column 30 % 8 = 6 and row 30 / 8 = 3, so its origin is x 96, y 48 in a map
    // 128 cells wide; the far corner 15,15 lands at 111,63.
    place_room(room, 30, map);  // column 6, row 3
    EXPECT_EQ(map[48 * 128 + 96], 7);
    EXPECT_EQ(map[63 * 128 + 111], 9);
    // Numbers outside 0..31 are ignored rather than written out of bounds.
    place_room(room, 32, map);  // no such room: nothing written
    place_room(room, -1, map);
    const std::string text = mountain_source(map);
    // Only the start of the generated array declaration is checked, not its contents.
    EXPECT_NE(text.find("const uint8_t kMountainMap[kMapBytes] = {"), std::string::npos);
}

// A zone's dressing fills empty cells only, never with anything solid, icy
// or alive, and keeps out of the places where it would mislead: beside
// spikes, in a platform's row, under a 2 x 2 object, over the summit's flag.
TEST(RoomSource, DressingFillsOnlyEmptyCellsAndKeepsOutOfTheWay) {
    // A wall, a platform, a spike and a flag, each on its own floor, mark the places dressing must
    // avoid; the listed room numbers each go through dressing.
    std::vector<std::string> rows = open_rows();
    rows[4] = "..........W.....";
    rows[6] = "..=.............";
    rows[7] = "################";
    rows[10] = ".....^..........";
    rows[11] = "################";
    rows[12] = ".......G........";
    rows[13] = "################";
    // The same sketch is dressed as each of these rooms, each in turn, and every changed cell is
    // checked.
    for (int room : {2, 7, 12, 20, 30}) {
        RoomTiles parsed, dressed;
        std::string error;
        ASSERT_TRUE(parse_room(source("map\n", rows), "t.txt", room, parsed, error)) << error;
        dressed = parsed;
        dress_room(dressed, room);
        int changed = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int before = parsed.tile[y][x], after = dressed.tile[y][x];
                if (before == after) continue;
                ++changed;
                EXPECT_EQ(before, 0) << "room " << room << " cell " << x << "," << y;
                // Only flag values 2 and 4 are accepted for a placed tile, and no spike piece or
                // message tile.
                const int flags = tile_flag_table[after];
                const bool spike = after == 17 || after == 27 || after == 43 || after == 59;
                EXPECT_TRUE((flags == 2 || flags == 4) && !spike && after != kTileMessage)
                    << "room " << room << " placed tile " << after;
                EXPECT_NE(y, 6) << "a platform's row";
                // The wall's mark at column 10, row 4 covers columns 10 and 11, rows 4 and 5.
                EXPECT_FALSE(x >= 10 && x <= 11 && y >= 4 && y <= 5) << "under the breakable wall";
                EXPECT_FALSE(y == 10 && (x == 4 || x == 6)) << "beside a spike";
                // The flag stands in column 7 of row 12, so nothing may be placed above it in that
                // column.
                EXPECT_FALSE(x == 7 && y < 12) << "over the flag";
            }
        // Without this the test would also pass if no dressing happened.
        EXPECT_GT(changed, 0) << "room " << room << " got no dressing";
    }
}

// The title room, parsed from a sketch, and room 3, parsed from raw numbers, must both come out of
// dress_room unchanged.
TEST(RoomSource, RawRoomsAndTheTitleStayAsGiven) {
    std::vector<std::string> rows = open_rows();
    rows[15] = "################";
    RoomTiles parsed, dressed;
    std::string error;
    ASSERT_TRUE(parse_room(source("map\n", rows), "t.txt", kTitleRoom, parsed, error)) << error;
    dressed = parsed;
    dress_room(dressed, kTitleRoom);
    EXPECT_EQ(memcmp(parsed.tile, dressed.tile, sizeof parsed.tile), 0);
    std::string raw = "raw\n";
    for (int y = 0; y < 16; ++y) raw += y == 15 ? "32 33 33 33 33 33 33 33 33 33 33 33 33 33 33 34\n"
                                                : "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    ASSERT_TRUE(parse_room(raw, "t.txt", 3, parsed, error)) << error;
    dressed = parsed;
    dress_room(dressed, 3);
    EXPECT_EQ(memcmp(parsed.tile, dressed.tile, sizeof parsed.tile), 0);
}

// Distant peaks stand only where the sky is open above them: under a roof a
// row of them would read as teeth.
TEST(RoomSource, DistantPeaksOnlyUnderOpenSky) {
    // The roof covers columns 0 to 7 of the top row, so peaks may stand only in columns 8 and
    // beyond.
    std::vector<std::string> rows = open_rows();
    rows[0] = "########........";
    rows[14] = "################";
    rows[15] = "################";
    RoomTiles room;
    std::string error;
    ASSERT_TRUE(parse_room(source("map\n", rows), "t.txt", 26, room, error)) << error;
    dress_room(room, 26);
    int peaks = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (room.tile[y][x] == kTileDistantPeak) {
                ++peaks;
                EXPECT_GE(x, 8) << "under the roof at row " << y;
            }
    // At least six peaks, so the open half of the sky did get them.
    EXPECT_GE(peaks, 6);
}

}  // namespace
