// Shared by the toolkit's tests: fixture files and a room drawn over the
// tool's own copy of the map, put back after each test.
#ifndef TAS_TEST_FIXTURE_H
#define TAS_TEST_FIXTURE_H

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "facts/tiles.h"
#include "map_data.h"
#include "playback.h"
#include "session.h"

inline tas::PlaybackFile fixture_file(const char* name) {
    tas::PlaybackFile f;
    std::string error;
    const std::string path = std::string(TAS_TEST_DATA) + "/" + name;
    EXPECT_TRUE(tas::load_playback(path.c_str(), f, error)) << error;
    return f;
}

inline tas::PlaybackFile words_file(const std::vector<uint16_t>& words) {
    tas::PlaybackFile f;
    f.words = words;
    return f;
}

class MapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tas::Session::install();
        memcpy(saved_, tas::Session::map(), sizeof saved_);
    }
    void TearDown() override { memcpy(tas::Session::map(), saved_, sizeof saved_); }

    // 16 rows of 16 characters over room (col, row):
    //   . empty  # solid (32)  P spawn (1)  ^ > < spikes pointing up, right, left
    //   (17, 43, 59)  G flag (118)  f fruit (26)  C big chest (96, its top left)
    //   k key  c chest
    static void draw_room(int col, int row, std::initializer_list<const char*> rows) {
        int y = 0;
        for (const char* r : rows) {
            for (int x = 0; x < 16; ++x) {
                int tile = 0;
                switch (r[x]) {
                    case '#': tile = 32; break;
                    case 'P': tile = 1; break;
                    case '^': tile = 17; break;
                    case '>': tile = 43; break;
                    case '<': tile = 59; break;
                    case 'C': tile = 96; break;
                    case 'G': tile = 118; break;
                    case 'f': tile = 26; break;
                    case 'k': tile = kTileKey; break;
                    case 'c': tile = kTileChest; break;
                    default: break;
                }
                tas::Session::map()[(row * 16 + y) * kMapColumns + col * 16 + x] = static_cast<uint8_t>(tile);
            }
            ++y;
        }
    }
    static void set_tile(int cx, int cy, int tile) {
        tas::Session::map()[cy * kMapColumns + cx] = static_cast<uint8_t>(tile);
    }

private:
    uint8_t saved_[kMapBytes];
};

#endif
