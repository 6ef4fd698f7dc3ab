/*
 * Decodes an uncompressed 4- or 8-bit indexed BMP held in memory into a Sheet. Header fields are
 * checked before any pixel is read, and each source pixel becomes a kSheetScale square of its
 * palette index. little_endian reads the multi-byte header fields whatever the host's byte order.
 */
#include "sheet.h"

namespace {

// Bytes are folded from last to first, so {0x36, 0x04} read as 2 bytes gives 0x0436.
uint32_t little_endian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Sheets larger than this are not ours (the shipped ones are far smaller).
constexpr int64_t kLargestSide = 1024;

}  // namespace

bool read_bmp_sheet(const char* name, const uint8_t* bytes, size_t size, Sheet& sheet, std::string& error) {
    // Cleared first so that every failure returns an empty sheet.
    sheet = Sheet{};
    auto fail = [&](const char* what) {
        error = std::string("error loading bmp '") + name + "': " + what;
        return false;
    };
    if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M') return fail("not a BMP file");
    const uint32_t pixel_offset = little_endian(bytes + 10, 4);
    // These are signed 32-bit fields; a negative height marks top-down rows.
    const int64_t width = static_cast<int32_t>(little_endian(bytes + 18, 4));
    const int64_t stored_height = static_cast<int32_t>(little_endian(bytes + 22, 4));
    const uint32_t bits = little_endian(bytes + 28, 2);
    const uint32_t compression = little_endian(bytes + 30, 4);
    if (bits != 4 && bits != 8) return fail("only 4- and 8-bit indexed pictures are read");
    if (compression != 0) return fail("compressed pictures are not read");
    const bool top_down = stored_height < 0;
    const int64_t height = top_down ? -stored_height : stored_height;
    // The 1024 cap keeps the stride and size products far from overflow and bounds the allocation.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return fail("bad picture size");
    // Rows pad to 4 bytes: 13 pixels at 4 bits need 52 bits, (52 + 31) / 32 = 2 words, so 8 bytes.
    const int64_t stride = ((width * bits + 31) / 32) * 4;
    // The offset is compared first so that size - pixel_offset cannot wrap.
    if (pixel_offset > size || static_cast<int64_t>(size - pixel_offset) < stride * height)
        return fail("the file ends before its pixels do");

    sheet.width = static_cast<int>(width) * kSheetScale;
    sheet.height = static_cast<int>(height) * kSheetScale;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0);
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up files store the last row first, so picture row y sits at stored row height - 1
        // - y.
        const uint8_t* row = bytes + pixel_offset + stride * (top_down ? y : height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            // In 4-bit rows the even pixel is the high nibble: byte 0xAB gives 10 at x 0 and 11 at
            // x 1.
            const uint8_t index = bits == 8 ? row[x] : static_cast<uint8_t>((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
            // The pitch is the sheet's width, so block (x, y) starts at row y * 4, column x * 4.
            uint8_t* block = sheet.pixels.data() + (y * kSheetScale) * sheet.width + x * kSheetScale;
            for (int m = 0; m < kSheetScale; ++m)
                for (int k = 0; k < kSheetScale; ++k) block[m * sheet.width + k] = index;
        }
    }
    return true;
}
