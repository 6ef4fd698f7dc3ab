/*
 * Writes art files in three ways. It builds an 8-bit indexed BMP in memory: a 14-byte file header,
 * a 40-byte info header, a 64-byte colour table and then the pixels, bottom row first. write_file
 * dumps any byte buffer to disk. write_png streams an RgbImage through libpng as 8-bit RGB rows.
 * Every failure throws SourceError naming the path.
 */
#include "image_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>

#include "text_source.h"

namespace assetgen {

namespace {

// Little-endian, low byte first. put32 is two put16 calls, low half first, so 0x12345678 becomes
// the bytes 78 56 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> encode_indexed_bmp(const Sheet& sheet) {
    const uint32_t palette_bytes = 16 * 4;
    // 14 + 40 + 64 = 118, which is where the pixel rows begin.
    const uint32_t pixel_offset = 14 + 40 + palette_bytes;
    // Each pixel is one byte and no padding is written after a row.
    const uint32_t image_bytes = kSheetWidth * kSheetHeight;  // rows already a multiple of 4
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The file size comes first in the file header, then 4 reserved zero bytes, then the pixel
    // offset.
    put32(out, pixel_offset + image_bytes);
    put32(out, 0);
    put32(out, pixel_offset);
    put32(out, 40);
    put32(out, kSheetWidth);
    put32(out, kSheetHeight);  // positive: rows stored bottom-up
    put16(out, 1);             // planes
    put16(out, 8);             // bits per pixel
    put32(out, 0);             // no compression
    put32(out, image_bytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 16);  // colours used
    put32(out, 16);  // colours important
    // BMP colour entries are stored as blue, green, red and a zero reserved byte, which is the
    // reverse of Rgb's field order.
    for (const Rgb& c : kStandardPalette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // The last sheet row is written first, to match the positive height above.
    for (int y = kSheetHeight - 1; y >= 0; --y)
        for (int x = 0; x < kSheetWidth; ++x) out.push_back(sheet.pixels[y][x]);
    return out;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is checked once after the write, which catches both a failed open and a failed
    // write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw SourceError(path + ": cannot be written");
}

void write_png(const std::string& path, const RgbImage& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw SourceError(path + ": cannot be written");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The setjmp is where libpng returns on later errors, so the struct is freed and the file
    // closed on every failure path.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw SourceError(path + ": PNG encoding failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const Rgb* row = &image.pixels[static_cast<size_t>(y) * image.width];
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace assetgen
