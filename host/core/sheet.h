// The sheets: an indexed BMP from the data directory turned into the
// console's sheet of palette indices, without SDL.
#ifndef TORVANE_SHEET_H
#define TORVANE_SHEET_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "console.h"

struct Sheet {
    std::vector<uint8_t> pixels;  // every BMP pixel a kSheetScale square of its index
    int width = 0;
    int height = 0;

    PixelBuffer view() { return PixelBuffer{pixels.empty() ? nullptr : pixels.data(), width, height, width}; }
};

// Reads an uncompressed 4- or 8-bit BMP (rows bottom-up or top-down) into
// sheet, keeping the stored indices and never the colours. False with a
// message naming the file and what is wrong, the sheet left empty.
bool read_bmp_sheet(const char* name, const uint8_t* bytes, size_t size, Sheet& sheet, std::string& error);

#endif
