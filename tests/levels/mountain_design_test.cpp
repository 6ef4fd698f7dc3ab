// The mountain as a whole: rooms that differ from each other in shape, and
// arrivals spread across the width of the screen, and no spiked pinch
// copied from room to room. Measured on the built map, each cell classed
// as solid, spike or open.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "map_data.h"

namespace {

// The rooms these figures cover: every room the climb passes through.
constexpr int kFirstRoom = 0;
constexpr int kRoomsCovered = 30;

constexpr int kSpawnTile = 1;
constexpr int kCells = 16 * 16;

int room_tile(int room, int x, int y) { return kMountainMap[((room / 8) * 16 + y) * 128 + (room % 8) * 16 + x]; }

enum class Cell { Open, Solid, Spike };

Cell classify(int tile) {
    if (tile == 17 || tile == 27 || tile == 43 || tile == 59) return Cell::Spike;
    return (tile_flag_table[tile] & kFlagSolid) ? Cell::Solid : Cell::Open;
}

// Cells, of the 256, that two rooms class alike.
int agreeing_cells(int a, int b) {
    int same = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) same += classify(room_tile(a, x, y)) == classify(room_tile(b, x, y));
    return same;
}

struct Pair {
    int a, b, same;
};

std::vector<Pair> all_pairs() {
    std::vector<Pair> pairs;
    for (int a = kFirstRoom; a < kFirstRoom + kRoomsCovered; ++a)
        for (int b = a + 1; b < kFirstRoom + kRoomsCovered; ++b) pairs.push_back({a, b, agreeing_cells(a, b)});
    return pairs;
}

int arrival_column(int room) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (room_tile(room, x, y) == kSpawnTile) return x;
    return -1;
}

TEST(MountainShape, NoTwoRoomsAgreeOnMoreThanFourFifthsOfTheirCells) {
    for (const Pair& p : all_pairs())
        EXPECT_LE(p.same * 100, 80 * kCells)
            << "rooms " << p.a << " and " << p.b << " agree on " << p.same << " of " << kCells << " cells";
}

TEST(MountainShape, TheMedianPairAgreesOnAtMostSixtyFivePercent) {
    std::vector<Pair> pairs = all_pairs();
    ASSERT_FALSE(pairs.empty());
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.same < y.same; });
    const Pair& median = pairs[pairs.size() / 2];
    EXPECT_LE(median.same * 100, 65 * kCells) << "median pair: rooms " << median.a << " and " << median.b << ", "
                                              << median.same << " of " << kCells << " cells";
}

TEST(MountainShape, ArrivalsUseSixColumnsAndNoneTooOften) {
    std::map<int, int> rooms_per_column;
    for (int room = kFirstRoom; room < kFirstRoom + kRoomsCovered; ++room) {
        const int column = arrival_column(room);
        ASSERT_GE(column, 0) << "room " << room << " has no arrival";
        ++rooms_per_column[column];
    }
    EXPECT_GE(rooms_per_column.size(), 6u);
    for (const auto& [column, rooms] : rooms_per_column)
        EXPECT_LE(rooms, 8) << rooms << " rooms arrive in column " << column;
}

// A spiked block: 3 rows by 6 columns of cells holding at least one spike,
// written row by row; a block and its mirror image are one block.
constexpr int kBlockRows = 3;
constexpr int kBlockColumns = 6;
// Closed: rock all along its top and bottom rows, as a low tunnel over
// points is.
constexpr int kMostRoomsPerClosedBlock = 3;
constexpr int kMostRoomsPerBlock = 6;

char cell_letter(int room, int x, int y) {
    switch (classify(room_tile(room, x, y))) {
        case Cell::Solid: return '#';
        case Cell::Spike: return '^';
        case Cell::Open: break;
    }
    return '.';
}

std::string block_at(int room, int left, int top, bool mirrored) {
    std::string block;
    for (int y = top; y < top + kBlockRows; ++y)
        for (int i = 0; i < kBlockColumns; ++i)
            block += cell_letter(room, mirrored ? left + kBlockColumns - 1 - i : left + i, y);
    return block;
}

bool closed(const std::string& block) {
    const std::string rock(kBlockColumns, '#');
    return block.compare(0, kBlockColumns, rock) == 0 &&
           block.compare(block.size() - kBlockColumns, kBlockColumns, rock) == 0;
}

// Each spiked block the rooms hold, with the rooms that hold it.
std::map<std::string, std::set<int>> spiked_blocks() {
    std::map<std::string, std::set<int>> rooms_of;
    for (int room = kFirstRoom; room < kFirstRoom + kRoomsCovered; ++room)
        for (int top = 0; top + kBlockRows <= 16; ++top)
            for (int left = 0; left + kBlockColumns <= 16; ++left) {
                const std::string block = std::min(block_at(room, left, top, false), block_at(room, left, top, true));
                if (block.find('^') != std::string::npos) rooms_of[block].insert(room);
            }
    return rooms_of;
}

std::string rooms_text(const std::set<int>& rooms) {
    std::string text;
    for (int room : rooms) text += " " + std::to_string(room);
    return text;
}

std::string rows_text(const std::string& block) {
    std::string text;
    for (int row = 0; row < kBlockRows; ++row) text += "\n  " + block.substr(row * kBlockColumns, kBlockColumns);
    return text;
}

TEST(MountainShape, NoSpikedPinchIsCopiedAcrossManyRooms) {
    const auto rooms_of = spiked_blocks();
    ASSERT_FALSE(rooms_of.empty());
    for (const auto& [block, rooms] : rooms_of) {
        const int most = closed(block) ? kMostRoomsPerClosedBlock : kMostRoomsPerBlock;
        EXPECT_LE(static_cast<int>(rooms.size()), most)
            << (closed(block) ? "closed " : "") << "block" << rows_text(block) << "\nin rooms" << rooms_text(rooms);
    }
}

// The measure itself, on blocks written out: a low tunnel over points is
// closed, its mirror image is the same block, and a row of points in the
// open is not closed.
TEST(MountainShape, SpikedBlocksAreClosedOnlyWhenRockRunsAlongBothEdges) {
    EXPECT_TRUE(closed("######" "..^^^^" "######"));
    EXPECT_FALSE(closed("......" "..^^^^" "######"));
    EXPECT_FALSE(closed("#####." "^^^^^^" "######"));
}

}  // namespace
