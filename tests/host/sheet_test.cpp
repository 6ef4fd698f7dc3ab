// The core's BMP reader against the desktop's loader: the shipped sheets
// come out index for index the same, and broken files are refused.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assets.h"
#include "console_sdl.h"
#include "sheet.h"

namespace {

// Reads the whole file one byte at a time; if the file cannot be opened the vector comes back
// empty, so the reader is then handed a null-or-empty buffer of size 0 rather than the test
// stopping here.
std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
}

// Writes v little-endian into the four bytes at at; it indexes rather than appends, so b must
// already be at least at + 4 bytes long.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An 8-bit BMP of w x h whose row y (top first) holds y * 16 + x; stored
// bottom-up, or top-down with a negative height.
std::vector<uint8_t> eight_bit_bmp(int w, int h, bool top_down) {
    // BMP rows are padded to a multiple of 4 bytes: w = 3 gives a stride of 4. The buffer is the
    // 14-byte file header plus the 40-byte info header (54), a 256-entry palette of 4 bytes each
    // (1024, left zero), then h padded rows.
    const int stride = (w + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + 1024 + static_cast<size_t>(stride * h), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    // Offset 10 is where the pixels start, just past the headers and palette; 14 holds the info
    // header size, 18 and 22 width and height, 26 the plane count and 28 the bits per pixel. The
    // compression field at 30 stays zero.
    put32(b, 10, 54 + 1024);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(top_down ? -h : h));
    b[26] = 1;
    b[28] = 8;
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the top row last: with h = 2, picture row 0 lands in stored row 1.
        const int stored_row = top_down ? y : h - 1 - y;
        // Each value is y * 16 + x, so a 3 x 2 picture holds 0, 1, 2 on its top row and 16, 17, 18
        // below.
        for (int x = 0; x < w; ++x) b[54 + 1024 + static_cast<size_t>(stored_row * stride + x)] = static_cast<uint8_t>(y * 16 + x);
    }
    return b;
}

// The desktop loader is given only the sheet's name, while the core reader gets the bytes of
// data/NAME read here, so both must look at the same shipped file from the build directory.
TEST(SheetReader, ShippedSheetsMatchTheDesktopLoaderIndexForIndex) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(TORVANE_BUILD_DIR), 0);
    for (const char* name : {"gfx.bmp", "font.bmp"}) {
        SDL_Surface* desktop = nullptr;
        load_sheet(name, &desktop);
        ASSERT_NE(desktop, nullptr) << name;
        const std::vector<uint8_t> bytes = read_file(std::string("data/") + name);
        Sheet web;
        std::string error;
        ASSERT_TRUE(read_bmp_sheet(name, bytes.data(), bytes.size(), web, error)) << error;
        // Pixels are compared through each buffer's own pitch, since the two pitches need not
        // match.
        const PixelBuffer want = surface_pixels(desktop), got = web.view();
        ASSERT_EQ(got.width, want.width) << name;
        ASSERT_EQ(got.height, want.height) << name;
        // Counting mismatches instead of asserting per pixel gives one failure per sheet rather
        // than thousands.
        int differing = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                differing += got.pixels[y * got.pitch + x] != want.pixels[y * want.pitch + x];
        EXPECT_EQ(differing, 0) << name;
        SDL_FreeSurface(desktop);
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(SheetReader, RowsReadTheSameStoredEitherWayUp) {
    for (bool top_down : {false, true}) {
        const std::vector<uint8_t> bytes = eight_bit_bmp(3, 2, top_down);
        Sheet sheet;
        std::string error;
        ASSERT_TRUE(read_bmp_sheet("t.bmp", bytes.data(), bytes.size(), sheet, error)) << error;
        // 3 x 2 source pixels at 4 x 4 each give 12 x 8.
        ASSERT_EQ(sheet.width, 12);
        ASSERT_EQ(sheet.height, 8);
        // Every BMP pixel is a 4 x 4 block: sample one corner of each block.
        EXPECT_EQ(sheet.pixels[0], 0) << top_down;
        // Index 11 is row 0, column 11, inside the block of source pixel (2, 0), whose value is 0
        // * 16 + 2 = 2.
        EXPECT_EQ(sheet.pixels[2 * 4 + 3], 2) << top_down;
        // Row 7, column 11 lies in the block of source pixel (2, 1): 1 * 16 + 2 = 18.
        EXPECT_EQ(sheet.pixels[7 * 12 + 11], 18) << top_down;
    }
}

TEST(SheetReader, BrokenFilesAreRefusedByNameAndLeaveTheSheetEmpty) {
    // A valid 4 x 4 bottom-up file; each case below breaks one thing in a copy of it.
    const std::vector<uint8_t> good = eight_bit_bmp(4, 4, false);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // Forty bytes is shorter than the 54 bytes of the two headers.
    cases.push_back({"too short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "not a BMP file"});
    std::vector<uint8_t> b = good;
    b[0] = 'X';
    cases.push_back({"no signature", b, "not a BMP file"});
    b = good;
    b[28] = 24;
    cases.push_back({"24 bits", b, "only 4- and 8-bit indexed pictures are read"});
    b = good;
    // The low byte of the compression field at offset 30; 1 marks run-length encoding in BMP.
    b[30] = 1;
    cases.push_back({"run-length encoded", b, "compressed pictures are not read"});
    b = good;
    put32(b, 18, 0x7FFFFFFF);
    cases.push_back({"huge width", b, "bad picture size"});
    b = good;
    // The most negative 32-bit height, whose negation does not fit in an int.
    put32(b, 22, 0x80000000u);
    cases.push_back({"most negative height", b, "bad picture size"});
    b = good;
    // A pixel offset near 4 GB, far past the end of a file of about 1.1 KB.
    put32(b, 10, 0xFFFFFFF0u);
    cases.push_back({"pixels past the end", b, "the file ends before its pixels do"});
    b = good;
    // Dropping one byte cuts the last stored row, which in a bottom-up file is the picture's top
    // row.
    b.resize(b.size() - 1);
    cases.push_back({"last row cut", b, "the file ends before its pixels do"});
    for (const Case& k : cases) {
        Sheet sheet;
        // Filling the sheet beforehand shows that a refusal empties it rather than leaving it
        // untouched.
        sheet.pixels.assign(5, 1);
        std::string error;
        EXPECT_FALSE(read_bmp_sheet("gfx.bmp", k.bytes.data(), k.bytes.size(), sheet, error)) << k.what;
        // The message names the file by the name passed in, not by anything read from the bytes.
        EXPECT_EQ(error, std::string("error loading bmp 'gfx.bmp': ") + k.message) << k.what;
        EXPECT_TRUE(sheet.pixels.empty()) << k.what;
        EXPECT_EQ(sheet.view().pixels, nullptr) << k.what;
    }
}

}  // namespace
