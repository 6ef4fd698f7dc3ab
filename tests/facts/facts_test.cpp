#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "facts/tiles.h"

namespace {

// The table of fixed symbols in levels/README.md, where a row names one
// symbol and one tile: | `S` | 18 | spring |
TEST(RoomLegend, TheLevelFormatPageGivesEveryFixedSymbolItsBuildTile) {
    std::ifstream page(TORVANE_LEVELS_README);
    ASSERT_TRUE(page) << TORVANE_LEVELS_README;
    const std::regex row(R"(^\| `(.)` \| (\d+) \|)");
    int rows = 0;
    std::string line;
    while (std::getline(page, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        ++rows;
        const char symbol = m[1].str()[0];
        EXPECT_EQ(legend_tile(symbol), std::stoi(m[2].str())) << line;
    }
    EXPECT_GT(rows, 0) << "no one-tile rows found in the symbol table";
    // The symbols whose tile depends on the neighbours are documented too.
    page.clear();
    page.seekg(0);
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    for (const char symbol : {kGroundSymbol, kIceSymbol, kPlantSymbol, kBackWallSymbol})
        EXPECT_NE(text.find(std::string("| `") + symbol + "` |"), std::string::npos) << symbol;
}

}  // namespace
