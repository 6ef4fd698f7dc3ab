// The data directory, sheets loaded from indexed BMPs made here, and the
// built-in loading picture.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assets.h"
#include "data_path.h"
#include "audio.h"
#include "console.h"
#include "picture_support.h"

namespace {

// Runs each test inside a fresh temporary directory with an empty data/.
class TempDataDir : public ::testing::Test {
protected:
    // The loaders look names up under data/ relative to the working directory, so each test enters
    // a fresh directory made from the mkdtemp pattern and creates data/ inside it.
    void SetUp() override {
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        char pattern[] = "/tmp/torvane-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(system("mkdir data"), 0);
    }
    void TearDown() override {
        // The test returns to the old directory before the removal, so it never deletes the
        // directory it is standing in.
        ASSERT_EQ(chdir(old_cwd_), 0);
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }
    static void write_file(const char* path, const std::vector<uint8_t>& bytes) {
        FILE* f = fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        // The ASSERT above returns only from this helper and does not stop the test. Write
        // failures are not checked.
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // If the current path does not fit in 4096 bytes, getcwd returns null and SetUp fails.
    char old_cwd_[4096];
    std::string dir_;
};

// The index stored at sheet pixel (x, y) of the 4x image.
int sheet_index(const SDL_Surface* sheet, int x, int y) {
    // A row can be wider than the image, which is why rows are stepped by pitch, not by width.
    return static_cast<const uint8_t*>(sheet->pixels)[y * sheet->pitch + x];
}

// Every BMP pixel became a uniform 4 x 4 block of its index.
void expect_sheet(const SDL_Surface* sheet, const std::vector<std::vector<int>>& rows) {
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->format->BitsPerPixel, 8);
    // Each sheet must be exactly four times the rows given, both wide and high.
    ASSERT_EQ(sheet->h, static_cast<int>(rows.size()) * 4);
    ASSERT_EQ(sheet->w, static_cast<int>(rows[0].size()) * 4);
    for (int y = 0; y < sheet->h; ++y)
        for (int x = 0; x < sheet->w; ++x)
            ASSERT_EQ(sheet_index(sheet, x, y), rows[y / 4][x / 4]) << "at " << x << "," << y;
}

// A 4-bit indexed BMP, which SDL expands to 8 bits on loading. Its colour
// table is deliberately not the console's colours.
std::vector<uint8_t> four_bit_bmp(const std::vector<std::vector<int>>& rows) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    // BMP rows are padded to whole multiples of four bytes. Three 4-bit pixels take 12 bits, so
    // (12 + 31) / 32 = 1 word, which is 4 bytes.
    const int stride = ((w * 4 + 31) / 32) * 4;
    // The pixels start after the 14-byte file header, the 40-byte info header and 16 colour
    // entries of 4 bytes each, at offset 118.
    const int offset = 14 + 40 + 16 * 4;
    const int size = offset + stride * h;
    std::vector<uint8_t> b;
    auto u16 = [&](int v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](int v) {
        u16(v & 0xFFFF);
        u16((v >> 16) & 0xFFFF);
    };
    b.push_back('B');
    b.push_back('M');
    // File size, then two reserved zero halves, then the offset of the pixels.
    u32(size);
    u32(0);
    u32(offset);
    // Info header: its own size, width, and a positive height, which means rows are stored
    // bottom-up. Then one plane, 4 bits per pixel, no compression, the image size and resolution,
    // and 16 colours used and 16 important.
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(4);
    u32(0);
    u32(stride * h);
    u32(2835);
    u32(2835);
    u32(16);
    u32(16);
    for (int i = 0; i < 16; ++i) {
        // Index i gets colours unlike the console's, so a matching sheet proves indices are kept
        // and not matched by colour.
        b.push_back(static_cast<uint8_t>(200 - i));  // blue, green, red, 0
        b.push_back(static_cast<uint8_t>(i * 7));
        b.push_back(static_cast<uint8_t>(i * 3));
        b.push_back(0);
    }
    // The height is positive, so the bottom row is written first.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        // Two pixels go in each byte, with even x in the high half. The row {1, 2, 3} packs to
        // 0x12, 0x30.
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(rows[y][x] << (x % 2 ? 0 : 4));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// An 8-bit indexed BMP written by SDL, with a colour table of its own.
void save_eight_bit_bmp(const char* path, const std::vector<std::vector<int>>& rows) {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    SDL_Color colours[256];
    // Every index gets its own colour, different from the console's, so only the stored indices
    // can match.
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<Uint8>(255 - i), static_cast<Uint8>(i), 9, 255};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(rows[y][x]);
    ASSERT_EQ(SDL_SaveBMP(s, path), 0);
    SDL_FreeSurface(s);
}

TEST(DataPath, JoinsTheDataDirectoryAndTheName) {
    char out[kDataPathSize];
    data_path("gfx.bmp", out);
    EXPECT_STREQ(out, "data/gfx.bmp");
    data_path("snd55.wav", out);
    EXPECT_STREQ(out, "data/snd55.wav");
}

TEST(DataPath, LongNamesAreCutAt4095Characters) {
    const std::string name(5000, 'n');
    char out[kDataPathSize + 16];
    memset(out, 'X', sizeof out);
    data_path(name.c_str(), out);
    // The 5000-character name is cut so the path is 4095 characters plus its closing zero. The
    // byte at kDataPathSize keeps its X.
    EXPECT_EQ(strlen(out), 4095u);
    EXPECT_EQ(std::string(out, 5), "data/");
    EXPECT_EQ(out[kDataPathSize], 'X') << "nothing written past the buffer";
}

TEST_F(TempDataDir, AnEightBitBmpBecomesASheetOfItsIndices) {
    const std::vector<std::vector<int>> rows = {{0, 5, 15}, {7, 200, 1}};
    save_eight_bit_bmp("data/gfx.bmp", rows);
    SDL_Surface* sheet = nullptr;
    // A good load writes nothing to stderr.
    testing::internal::CaptureStderr();
    load_sheet("gfx.bmp", &sheet);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expect_sheet(sheet, rows);
    // The key starts at 1, so reading 0 back shows that load_sheet made index 0 the transparent
    // colour key.
    Uint32 key = 1;
    EXPECT_EQ(SDL_GetColorKey(sheet, &key), 0);
    EXPECT_EQ(key, 0u);
    SDL_FreeSurface(sheet);
}

TEST_F(TempDataDir, AFourBitBmpBecomesASheetOfItsIndices) {
    const std::vector<std::vector<int>> rows = {{1, 2, 3}, {15, 0, 9}, {4, 4, 8}};
    write_file("data/font.bmp", four_bit_bmp(rows));
    SDL_Surface* sheet = nullptr;
    load_sheet("font.bmp", &sheet);
    expect_sheet(sheet, rows);
    SDL_FreeSurface(sheet);
}

TEST_F(TempDataDir, AMissingSheetIsReportedByBareNameAndLeavesTheSlotEmpty) {
    save_eight_bit_bmp("data/gfx.bmp", {{3}});
    SDL_Surface* sheet = nullptr;
    load_sheet("gfx.bmp", &sheet);
    ASSERT_NE(sheet, nullptr);
    // Renaming the file makes the second load fail while the slot still holds the first image.
    ASSERT_EQ(rename("data/gfx.bmp", "data/other.bmp"), 0);
    testing::internal::CaptureStderr();
    load_sheet("gfx.bmp", &sheet);  // the old image is freed first
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sheet, nullptr);
    // The message names the file bare, then adds SDL's reason with the full data path, all on a
    // single line.
    EXPECT_EQ(err, "error loading bmp 'gfx.bmp': Couldn't open data/gfx.bmp\n");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(TempDataDir, AFileThatIsNotABmpIsReportedLikeAMissingOne) {
    // The file has the BMP magic but a truncated header. It fails to load, and only the message
    // prefix is checked, since SDL's reason can vary.
    write_file("data/gfx.bmp", {'B', 'M', 1, 2, 3});
    SDL_Surface* sheet = nullptr;
    testing::internal::CaptureStderr();
    load_sheet("gfx.bmp", &sheet);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(err.rfind("error loading bmp 'gfx.bmp': ", 0), 0u) << err;
}

TEST_F(TempDataDir, LoadingShowsThePictureThenLoadsBothSheetsWithProgressLines) {
    save_eight_bit_bmp("data/gfx.bmp", {{1, 2}});
    TestConsole t;
    Audio audio;
    int presents = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The callback gets &presents as its owner pointer and counts the times the picture is
    // presented.
    load_assets(t.c, t.sheets, audio, [](void* count) { ++*static_cast<int*>(count); }, &presents);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Exactly one present happens: the loading picture, before any file is read.
    EXPECT_EQ(presents, 1);
    // A font that fails to load still prints its done line on stdout, while its error goes to
    // stderr. Sound loading begins next, so only this prefix is compared.
    EXPECT_EQ(out.rfind("now loading...\nloading gfx.bmp...done\nloading font.bmp...done\nloading snd0.wav...", 0), 0u)
        << out;
    EXPECT_EQ(err.rfind("error loading bmp 'font.bmp': ", 0), 0u) << err;
    expect_sheet(t.sheets.sprites, {{1, 2}});
    EXPECT_EQ(t.sheets.font, nullptr);
    // The console draws from the loaded surface's own pixels.
    EXPECT_EQ(t.c.sprite_sheet.pixels, t.sheets.sprites->pixels) << "the console draws from the loaded sheet";
    // A failed font leaves the console's font pixels null. The console tests show that text then
    // draws nothing.
    EXPECT_EQ(t.c.font_sheet.pixels, nullptr);
    audio_free(audio);
}

TEST(LoadingPicture, IsA202ByteBmpOfTheWordLoadingCopiedUnscaled) {
    const char* rows[9] = {
        "##.................#................", ".#.................#..#.............",
        ".#...##...###...####......####..####", ".#..#..#.....#..#..#..#...#..#..#..#",
        ".#..#..#..####..#..#..#...#..#..#..#", ".#..#..#.#...#..#..#..#...#..#..#..#",
        ".##..##...#####.####...#..#..#..####", "...................................#",
        "................................###.",
    };
    EXPECT_EQ(sizeof kLoadingPicture, 202u);
    SDL_Surface* picture = make_screen_image();
    clear_picture(picture);
    // Pixel 0 lies far from the patch, so its cleared value is the reference for every pixel that
    // must stay untouched.
    const uint32_t untouched = static_cast<const uint32_t*>(picture->pixels)[0];
    ASSERT_TRUE(draw_loading_picture(picture));
    auto rgb = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The 36 × 9 pattern is copied pixel for pixel at (60, 60): '#' comes out white and '.' black.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(rgb(60 + x, 60 + y), rows[y][x] == '#' ? 0xFFFFFF : 0) << x << "," << y;
    // Nothing around the 36 x 9 patch is touched.
    for (int y = 58; y < 71; ++y) {
        for (int x = 58; x < 98; ++x) {
            // This ring two pixels wide around the patch must stay untouched, so the patch itself
            // is skipped.
            if (x >= 60 && x < 96 && y >= 60 && y < 69) continue;
            ASSERT_EQ(static_cast<const uint32_t*>(picture->pixels)[y * picture->w + x], untouched) << x << "," << y;
        }
    }
    SDL_FreeSurface(picture);
}

}  // namespace
