/*
 * Turns each room's text source into a 16 x 16 tile grid, dresses it with its zone's decoration,
 * and copies it into the whole mountain map, which is then printed as a C++ array. A Parser reads
 * header lines (legend, waypoints) until a "map" or "raw" line. It then reads exactly 16 grid
 * rows, recording ground and ice only as materials, and resolves those into edge and corner pieces
 * once every row is in. dress_room works on the finished grid and fills only cells that
 * cells_to_keep leaves free. build_mountain runs parse, dress and place in that order for each
 * room.
 */
#include "room_source.h"

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "facts/tiles.h"
#include "facts/zones.h"

namespace {

enum Material : uint8_t { kNone = 0, kGround = 1, kIce = 2 };

bool is_fixed_symbol(char c) {
    if (c == kGroundSymbol || c == kIceSymbol || c == kPlantSymbol || c == kBackWallSymbol) return true;
    // A character counts as fixed when it is a built-in terrain symbol or a shared legend entry,
    // which per-room legends may not redefine.
    return legend_tile(c) >= 0;
}

std::string trim_right(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(0, end);
}

bool is_comment_or_blank(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Any line whose first non-blank characters are "//" is skipped, in the header and in the grid
    // alike.
    return i == line.size() || line.compare(i, 2, "//") == 0;
}

// Parses a whole decimal tile number 0..127.
// A plain decimal number from 0 to max (at most three digits).
bool parse_small_number(const std::string& word, int max, int& out) {
    // At most three digits keeps the value under 1000, so the int cannot overflow. Signs are
    // refused, while leading zeros are accepted ("007" gives 7).
    if (word.empty() || word.size() > 3) return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > max) return false;
    out = value;
    return true;
}

bool parse_tile_number(const std::string& word, int& tile) { return parse_small_number(word, 127, tile); }

// Cells are 8 pixels wide, so the largest pixel is one less than kRoomCells * 8.
bool parse_pixel(const std::string& word, int& pixel) { return parse_small_number(word, kRoomCells * 8 - 1, pixel); }

std::string describe_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    char buf[16];
    // Only visible ASCII is quoted. A space or a control byte shows as "byte N", for example "byte
    // 32" for a space, so the message cannot contain an invisible character.
    if (u >= 33 && u < 127)
        snprintf(buf, sizeof buf, "'%c'", c);
    else
        snprintf(buf, sizeof buf, "byte %u", u);
    return buf;
}

// Whether cell (x, y) lies under a breakable wall, which covers its own cell
// and the three to its right and below.
bool covered_by_breakable_wall(const RoomTiles& tiles, int x, int y) {
    // A wall is anchored at its top-left cell, so a cell is covered when the wall stands on it,
    // left of it, above it, or above-left of it.
    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = 0; dx <= 1; ++dx) {
            const int wx = x - dx, wy = y - dy;
            if (wx >= 0 && wy >= 0 && tiles.tile[wy][wx] == kTileFakeWall) return true;
        }
    return false;
}

// Picks the edge, corner or inside piece of every terrain cell; outside the
// room counts as the same material, so terrain runs on into the next room.
void choose_terrain(const Material (&material)[kRoomCells][kRoomCells], int room, RoomTiles& out) {
    for (int y = 0; y < kRoomCells; ++y)
        for (int x = 0; x < kRoomCells; ++x) {
            const Material m = material[y][x];
            if (m == kNone) continue;
            auto same = [&](int cx, int cy) {
                if (cx < 0 || cy < 0 || cx >= kRoomCells || cy >= kRoomCells) return true;
                // A breakable wall is drawn as rock: the ground around it
                // runs on into it instead of framing it with edges.
                if (m == kGround && covered_by_breakable_wall(out, cx, cy)) return true;
                return material[cy][cx] == m;
            };
            // Each bit marks a neighbour of the same material: 1 up, 2 right, 4 down, 8 left. For
            // example, a ground cell with ground only above and to the left gets mask 9 and
            // kGroundPiece[9].
            const int mask = (same(x, y - 1) ? 1 : 0) | (same(x + 1, y) ? 2 : 0) | (same(x, y + 1) ? 4 : 0) |
                             (same(x - 1, y) ? 8 : 0);
            uint8_t tile = m == kGround ? kGroundPiece[mask] : kIcePiece[mask];
            // Now and then a cracked inside block, so big masses don't look tiled.
            if (m == kGround && mask == 15 && (x * 7 + y * 13 + room * 5) % 11 == 0) tile = kGroundInsideVariant;
            out.tile[y][x] = tile;
        }
}

// The zone's back wall: its first piece most, the others now and then.
uint8_t back_wall_piece(Zone zone, int x, int y, int room) {
    if (zone == Zone::Title) return kTileBackWall;
    const ZoneLook& look = kZoneLooks[static_cast<int>(zone)];
    // A pick of 0, 1 or 2 selects back_wall[1..3]; anything else selects back_wall[0]. For
    // example, cell (0,0) in room 0 picks 0 and gets back_wall[1].
    const int pick = (x * 5 + y * 3 + room * 7) % 10;
    return pick < 3 ? look.back_wall[1 + pick] : look.back_wall[0];
}

class Parser {
public:
    Parser(const std::string& name, int room) : name_(name), room_(room) {
        for (int& t : custom_) t = -1;
    }

    bool run(const std::string& text, RoomTiles& out, std::string& error);

private:
    // Always returns false, so callers can write "return fail(...)", and run copies error_ out
    // only when parsing stops.
    bool fail(int line, const std::string& why) {
        error_ = name_ + ":" + std::to_string(line) + ": " + why;
        return false;
    }
    bool directive(const std::string& line, int number);
    bool map_row(const std::string& line, int number);
    bool raw_row(const std::string& line, int number);
    bool check_footprints();
    bool waypoint(const std::string& word, std::istringstream& words, int number);

    enum class Mode { Header, Map, Raw, Done };

    std::string name_;
    int room_;
    std::string error_;
    // Header, then Map or Raw for 16 rows, then Done. Any later non-blank line is an error.
    Mode mode_ = Mode::Header;
    // Index of the next grid row. It is advanced by run only after a row parses.
    int rows_ = 0;
    int grid_line_ = 0;  // line of the "map" or "raw" word
    int custom_[256];  // tile of each per-room legend symbol, -1 for none
    // Ground and ice cells are kept here rather than in tiles_ until choose_terrain picks their
    // pieces.
    Material material_[kRoomCells][kRoomCells] = {};
    RoomTiles tiles_;
};

bool Parser::directive(const std::string& line, int number) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "map" || word == "raw") {
        std::string extra;
        if (words >> extra) return fail(number, "unexpected text after '" + word + "'");
        mode_ = word == "map" ? Mode::Map : Mode::Raw;
        // Recorded on the tiles so that dress_room later leaves a raw room exactly as given.
        tiles_.raw = mode_ == Mode::Raw;
        grid_line_ = number;
        return true;
    }
    if (word == "legend") {
        std::string symbol, value, extra;
        // Legends are read only in Header mode, so a symbol must be defined before the grid that
        // uses it.
        if (!(words >> symbol >> value) || (words >> extra))
            return fail(number, "expected: legend <symbol> <tile 0..127>");
        if (symbol.size() != 1 || static_cast<unsigned char>(symbol[0]) <= 32 ||
            static_cast<unsigned char>(symbol[0]) >= 127)
            return fail(number, "a legend symbol is one visible character, not '" + symbol + "'");
        if (is_fixed_symbol(symbol[0]))
            return fail(number, "symbol " + describe_char(symbol[0]) + " already has a fixed meaning");
        int tile = 0;
        if (!parse_tile_number(value, tile)) return fail(number, "'" + value + "' is not a tile number 0..127");
        custom_[static_cast<unsigned char>(symbol[0])] = tile;
        return true;
    }
    if (word == "waypoint" || word == "fruit-waypoint") return waypoint(word, words, number);
    return fail(number, "unknown line '" + line + "' (expected legend, waypoint, fruit-waypoint, map or raw)");
}

bool Parser::waypoint(const std::string& word, std::istringstream& words, int number) {
    const bool fruit = word == "fruit-waypoint";
    // References into tiles_, so the same code fills either the exit list or the fruit list in the
    // order the lines appear.
    int& count = fruit ? tiles_.waypoints.fruit_count : tiles_.waypoints.exit_count;
    RoomPoint* points = fruit ? tiles_.waypoints.fruit : tiles_.waypoints.exit;
    std::string x, y, extra;
    RoomPoint p;
    const std::string expected =
        "expected: " + word + " <x 0..127> <y 0..127> (pixels in the room)" + (fruit ? " or fruit-waypoint key" : "");
    if (!(words >> x)) return fail(number, expected);
    if (fruit && x == "key") {
        if (words >> extra) return fail(number, "expected: fruit-waypoint key, with nothing after it");
        for (int i = 0; i < count; ++i)
            if (points[i].at_key) return fail(number, "the key is already a fruit-waypoint");
        p.at_key = true;
    } else {
        if (!(words >> y) || (words >> extra)) return fail(number, expected);
        if (!parse_pixel(x, p.x) || !parse_pixel(y, p.y))
            return fail(number, "'" + x + " " + y + "' is not a point in the room (pixels 0..127)");
    }
    // Checked after the line is parsed, so syntax errors are reported first, and each list holds
    // at most kMaxRoomWaypoints points.
    if (count == kMaxRoomWaypoints)
        return fail(number, "more than " + std::to_string(kMaxRoomWaypoints) + " " + word + " lines");
    points[count++] = p;
    return true;
}

bool Parser::map_row(const std::string& line, int number) {
    // The line is already trimmed on the right, so trailing blanks do not count toward the 16
    // characters.
    if (line.size() != kRoomCells)
        return fail(number, "row has " + std::to_string(line.size()) + " characters, expected 16");
    const int y = rows_;
    for (int x = 0; x < kRoomCells; ++x) {
        const char c = line[static_cast<size_t>(x)];
        if (c == kGroundSymbol) {
            material_[y][x] = kGround;
        } else if (c == kIceSymbol) {
            material_[y][x] = kIce;
        } else if (c == kPlantSymbol) {
            // Plant kinds vary by position and room, for example x=1, y=0, room 2 gives (3+0+2) %
            // kPlantKinds.
            tiles_.tile[y][x] = static_cast<uint8_t>(kTileFirstPlant + (x * 3 + y * 5 + room_) % kPlantKinds);
        } else if (c == kBackWallSymbol) {
            tiles_.tile[y][x] = back_wall_piece(zone_of_room(room_), x, y, room_);
        } else if (legend_tile(c) >= 0) {
            tiles_.tile[y][x] = static_cast<uint8_t>(legend_tile(c));
        } else if (custom_[static_cast<unsigned char>(c)] >= 0) {
            tiles_.tile[y][x] = static_cast<uint8_t>(custom_[static_cast<unsigned char>(c)]);
        } else {
            return fail(number, "unknown character " + describe_char(c) + " at column " + std::to_string(x));
        }
    }
    return true;
}

bool Parser::raw_row(const std::string& line, int number) {
    std::istringstream words(line);
    std::string word;
    int x = 0;
    while (words >> word) {
        int tile = 0;
        if (!parse_tile_number(word, tile)) return fail(number, "'" + word + "' is not a tile number 0..127");
        // Numbers past the 16th are still parsed and counted but not stored, so the error can
        // report the real count, for example "row has 17 numbers".
        if (x < kRoomCells) tiles_.tile[rows_][x] = static_cast<uint8_t>(tile);
        ++x;
    }
    if (x != kRoomCells) return fail(number, "row has " + std::to_string(x) + " numbers, expected 16");
    return true;
}

// The 16 x 16 objects (breakable wall, big chest) are placed by their top
// left cell and need the rest of their footprint inside the room.
bool Parser::check_footprints() {
    for (int y = 0; y < kRoomCells; ++y)
        for (int x = 0; x < kRoomCells; ++x) {
            const int t = tiles_.tile[y][x];
            // A piece on the last row or column would spill its lower or right cells outside the
            // room. The error points at the "map" or "raw" line, because the row's own line number
            // is not kept.
            if ((t == kTileFakeWall || t == kTileBigChest) && (x == kRoomCells - 1 || y == kRoomCells - 1))
                return fail(grid_line_, std::string(t == 64 ? "breakable wall" : "big chest") + " at column " +
                                            std::to_string(x) + ", row " + std::to_string(y) +
                                            " sticks out of the room (it covers 2 x 2 cells)");
        }
    return true;
}

bool Parser::run(const std::string& text, RoomTiles& out, std::string& error) {
    std::istringstream lines(text);
    std::string raw_line;
    int number = 0;
    bool ok = true;
    while (ok && std::getline(lines, raw_line)) {
        ++number;
        const std::string line = trim_right(raw_line);
        if (is_comment_or_blank(line)) continue;
        switch (mode_) {
            case Mode::Header:
                ok = directive(line, number);
                break;
            case Mode::Map:
            case Mode::Raw:
                ok = mode_ == Mode::Map ? map_row(line, number) : raw_row(line, number);
                // rows_ grows only when the row parsed, and the 16th row switches to Done.
                if (ok && ++rows_ == kRoomCells) mode_ = Mode::Done;
                break;
            case Mode::Done:
                ok = fail(number, "more than 16 rows (or text after the grid)");
                break;
        }
    }
    // These end checks report the last line read, because the fault is something missing rather
    // than a bad line.
    if (ok && mode_ == Mode::Header) ok = fail(number, "no grid: expected a 'map' or 'raw' line");
    if (ok && mode_ != Mode::Done)
        ok = fail(number, "grid has " + std::to_string(rows_) + " rows, expected 16");
    if (ok) {
        // Terrain is resolved only after every row is in, because each piece depends on the
        // neighbours below and to the right.
        choose_terrain(material_, room_, tiles_);
        ok = check_footprints();
    }
    if (!ok) {
        error = error_;
        return false;
    }
    // out is written only on success.
    out = tiles_;
    return true;
}

}  // namespace

bool parse_room(const std::string& text, const std::string& name, int room, RoomTiles& out, std::string& error) {
    // A fresh Parser for each call, so no legend, mode or row count carries over from one room to
    // the next.
    Parser parser(name, room);
    return parser.run(text, out, error);
}

namespace {

bool is_ground_tile(int t) {
    if (t == kGroundInsideVariant) return true;
    for (uint8_t piece : kGroundPiece)
        if (piece == t) return true;
    return false;
}

bool is_ice_tile(int t) {
    for (uint8_t piece : kIcePiece)
        if (piece == t) return true;
    return false;
}

bool is_rock(int t) { return is_ground_tile(t) || is_ice_tile(t); }

bool is_spike(int t) {
    return t == kTileSpikeUp || t == kTileSpikeDown || t == kTileSpikeLeft || t == kTileSpikeRight;
}

// A place-varied number, so the same room always dresses the same way.
int place_hash(int x, int y, int room, int salt) {
    // Unsigned arithmetic wraps without undefined behaviour. The final mask leaves 15 bits, so the
    // result is 0..32767 and never negative, which makes the % in its callers safe.
    unsigned h = static_cast<unsigned>(x * 73 + y * 151 + room * 199 + salt * 31);
    h ^= h >> 5;
    h *= 2654435761u;
    return static_cast<int>((h >> 16) & 0x7fff);
}

// Cells the dressing leaves alone: those that are not empty, the rows
// platforms slide along (the terrain layer would cover them), the free
// cells of 2 x 2 objects, beside spikes (they must read as spikes), and
// the sky over the summit's flag.
struct Keep {
    bool cell[kRoomCells][kRoomCells] = {};
};

Keep cells_to_keep(const RoomTiles& room) {
    Keep keep;
    for (int y = 0; y < kRoomCells; ++y) {
        bool platform_row = false;
        for (int x = 0; x < kRoomCells; ++x) {
            const int t = room.tile[y][x];
            // A single platform tile anywhere in the row marks the whole row as kept.
            platform_row = platform_row || t == kTilePlatformLeft || t == kTilePlatformRight;
        }
        for (int x = 0; x < kRoomCells; ++x) {
            const int t = room.tile[y][x];
            if (t != kTileEmpty || platform_row) keep.cell[y][x] = true;
            // Marks all four cells of a 2 x 2 object, clipped at the room's edge.
            if (t == kTileFakeWall || t == kTileBigChest)
                for (int dy = 0; dy <= 1; ++dy)
                    for (int dx = 0; dx <= 1; ++dx)
                        if (y + dy < kRoomCells && x + dx < kRoomCells) keep.cell[y + dy][x + dx] = true;
            if (is_spike(t)) {
                if (x > 0) keep.cell[y][x - 1] = true;
                if (x + 1 < kRoomCells) keep.cell[y][x + 1] = true;
            }
            // Keeps every cell above the flag in its column clear.
            if (t == kTileFlag)
                for (int above = 0; above < y; ++above) keep.cell[above][x] = true;
        }
    }
    return keep;
}

uint8_t vary_plant(uint8_t t, int x, int y, int room) {
    return t == kTileFirstPlant ? static_cast<uint8_t>(kTileFirstPlant + (x + y + room) % kPlantKinds) : t;
}

void dress_ground_and_ceilings(RoomTiles& room, Keep& keep, const ZoneLook& look, int number) {
    for (int y = 0; y < kRoomCells; ++y)
        for (int x = 0; x < kRoomCells; ++x) {
            if (keep.cell[y][x]) continue;
            const bool on_rock = y + 1 < kRoomCells && is_rock(room.tile[y + 1][x]);
            const bool under_rock = y > 0 && is_rock(room.tile[y - 1][x]);
            // A ground_one_in of 0 turns ground dressing off for the zone and avoids a modulo by
            // zero. Otherwise about one in ground_one_in free cells resting on rock gets one of
            // the four on_ground choices.
            if (on_rock && look.ground_one_in > 0 && place_hash(x, y, number, 1) % look.ground_one_in == 0) {
                const uint8_t t = look.on_ground[place_hash(x, y, number, 2) % 4];
                // An empty choice places nothing. The continue also skips the hanging test, which
                // could not apply anyway because this cell rests on rock.
                if (t == kTileEmpty) continue;
                room.tile[y][x] = vary_plant(t, x, y, number);
                // Dressed cells are marked kept, so later cells and the distant peaks do not
                // overwrite them.
                keep.cell[y][x] = true;
                // Now and then a low fir grows into a pine two cells high.
                if (t == kTilePineFoot && y > 0 && !keep.cell[y - 1][x] && place_hash(x, y, number, 3) % 2 == 0) {
                    room.tile[y - 1][x] = kTilePineCrown;
                    keep.cell[y - 1][x] = true;
                }
            } else if (under_rock && !on_rock && look.hanging_one_in > 0 &&
                       place_hash(x, y, number, 4) % look.hanging_one_in == 0) {
                room.tile[y][x] = look.hanging;
                keep.cell[y][x] = true;
            }
        }
}

// Distant peaks along the room's horizon, only where the sky is open above
// them (under an overhang they would read as a row of teeth): the lowest
// row with a long run of such cells, each few peaks a cell higher or lower.
void dress_distant_peaks(RoomTiles& room, Keep& keep, int number) {
    int open_down_to[kRoomCells];  // the lowest row with nothing above it in the column
    for (int x = 0; x < kRoomCells; ++x) {
        int y = 0;
        while (y < kRoomCells && !keep.cell[y][x]) ++y;
        // -1 when the top cell is kept; kRoomCells - 1 when the whole column is free.
        open_down_to[x] = y - 1;
    }
    int horizon = -1;
    // Scans upward from row 12 to row 3 and stops at the first row that at least 6 columns reach,
    // which is the lowest such row.
    for (int y = 12; y >= 3 && horizon < 0; --y) {
        int open = 0;
        for (int x = 0; x < kRoomCells; ++x) open += open_down_to[x] >= y;
        if (open >= 6) horizon = y;
    }
    if (horizon < 0) return;
    for (int x = 0; x < kRoomCells; ++x) {
        // Columns are grouped by threes (0-2, 3-5, ...), each group at the horizon row or one
        // above. For example, with a horizon of 10, a group whose hash is odd gets its peaks on
        // row 9.
        const int y = horizon - (place_hash(x / 3, 0, number, 5) % 2);
        // A column whose open sky ends above its chosen row gets no peak.
        if (open_down_to[x] < y) continue;
        room.tile[y][x] = kTileDistantPeak;
        keep.cell[y][x] = true;
    }
}

}  // namespace

void dress_room(RoomTiles& room, int number) {
    const Zone zone = zone_of_room(number);
    if (room.raw || zone == Zone::Title) return;
    const ZoneLook& look = kZoneLooks[static_cast<int>(zone)];
    // Kept cells are computed once and then updated by each step, so the peaks avoid the ground
    // and ceiling dressing placed before them.
    Keep keep = cells_to_keep(room);
    dress_ground_and_ceilings(room, keep, look, number);
    if (look.distant_peaks) dress_distant_peaks(room, keep, number);
}

void place_room(const RoomTiles& room, int number, uint8_t (&map)[kMountainBytes]) {
    // A room number outside the map is ignored.
    if (number < 0 || number >= kRoomCount) return;
    // Rooms lie row by row in the 8 x 4 grid, so room 9 starts at map column 16, map row 16.
    const int left = (number % kRoomsAcross) * kRoomCells;
    const int top = (number / kRoomsAcross) * kRoomCells;
    for (int y = 0; y < kRoomCells; ++y)
        for (int x = 0; x < kRoomCells; ++x) map[(top + y) * kMapColumns + left + x] = room.tile[y][x];
}

bool build_mountain(const std::string& levels_dir, uint8_t (&map)[kMountainBytes], std::string& error) {
    // Cleared first, so after a failure the map holds zeros instead of leftovers from an earlier
    // call.
    for (uint8_t& b : map) b = 0;
    for (int n = 0; n < kRoomCount; ++n) {
        char file[32];
        // Two-digit numbers, so room 3 reads "room_03.txt".
        snprintf(file, sizeof file, "room_%02d.txt", n);
        const std::string path = levels_dir + "/" + file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path + ": cannot open the room source";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        RoomTiles room;
        // parse_room fills error with the path and line itself. The first bad room stops the
        // build, and no later room is read.
        if (!parse_room(text.str(), path, n, room, error)) return false;
        dress_room(room, n);
        place_room(room, n, map);
    }
    return true;
}

std::string mountain_source(const uint8_t (&map)[kMountainBytes]) {
    std::string s =
        "// Generated by torvane_mapgen from levels/room_NN.txt. Edit the room\n"
        "// sources, not this file.\n"
        "#include \"map_data.h\"\n\n"
        "const uint8_t kMountainMap[kMapBytes] = {\n";
    for (int row = 0; row < kMapRows; ++row) {
        if (row % kRoomCells == 0) {
            // A heading comment starts each band of kRoomCells map rows. For example, row 16
            // begins the band of rooms 8..15.
            const int first = row / kRoomCells * kRoomsAcross;
            s += "    // rooms " + std::to_string(first) + ".." + std::to_string(first + kRoomsAcross - 1) + "\n";
        }
        s += "   ";
        for (int col = 0; col < kMapColumns; ++col) {
            s += ' ';
            s += std::to_string(map[row * kMapColumns + col]);
            // Every value, including the last in a row, is followed by a comma, which C++ accepts
            // in a brace initializer.
            s += ',';
        }
        s += '\n';
    }
    s += "};\n";
    return s;
}
