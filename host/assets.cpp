/*
 * Loads the two picture sheets and shows the built-in loading picture while the rest of the assets
 * load. Each sheet's BMP is read through SDL, each pixel reduced to a palette index by
 * stored_index, and written into a new 8-bit surface kSheetScale times larger, which replaces
 * whatever the slot held. load_assets fixes the order: the loading picture is drawn and presented
 * before any file is read, then the sheets are loaded and handed to the console, then the sounds
 * and the music.
 */
#include "assets.h"

#include <stdio.h>
#include <string.h>

#include "audio.h"
#include "console.h"
#include "console_sdl.h"
#include "facts/outside_names.h"
#include "data_path.h"
#include "log.h"

namespace {

// The low byte of the stored value of BMP pixel (x, y): the sheet keeps
// palette indices, never the BMP's colours.
uint8_t stored_index(const SDL_Surface* bmp, int x, int y) {
    // Row y starts y pitches into the pixels, and pixel x lies x times the bytes per pixel into
    // that row.
    const uint8_t* p = static_cast<const uint8_t*>(bmp->pixels) + static_cast<ptrdiff_t>(y) * bmp->pitch +
                       static_cast<ptrdiff_t>(x) * bmp->format->BytesPerPixel;
    switch (bmp->format->BytesPerPixel) {
        // An 8-bit BMP stores the index itself; for 2- and 4-byte pixels the low byte of the
        // stored value is taken, and for 3-byte pixels the first byte in memory.
        case 1: return p[0];
        case 2: {
            uint16_t v;
            memcpy(&v, p, sizeof v);
            return static_cast<uint8_t>(v & 0xFF);
        }
        case 3: return p[0];
        case 4: {
            uint32_t v;
            memcpy(&v, p, sizeof v);
            return static_cast<uint8_t>(v & 0xFF);
        }
        default: return 0;
    }
}

}  // namespace

void load_sheet(const char* file_name, SDL_Surface** slot) {
    // Freed first, so a failed reload leaves the slot empty rather than holding the old sheet.
    if (*slot) {
        SDL_FreeSurface(*slot);
        *slot = nullptr;
    }
    char path[kDataPathSize];
    data_path(file_name, path);
    // A file that does not open is reported with the open error, which
    // names the path, rather than the loader's complaint about no stream.
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    // The loader closes the stream itself, whether or not the load succeeds.
    SDL_Surface* bmp = file ? SDL_LoadBMP_RW(file, 1) : nullptr;
    if (!bmp) {
        log_error("error loading bmp '%s': %s\n", file_name, SDL_GetError());
        return;
    }
    // With every mask zero the surface is 8-bit indexed, so each byte written below is one palette
    // index.
    SDL_Surface* sheet = SDL_CreateRGBSurface(0, bmp->w * kSheetScale, bmp->h * kSheetScale, 8, 0, 0, 0, 0);
    if (!sheet) {
        log_error("error loading bmp '%s': %s\n", file_name, SDL_GetError());
        SDL_FreeSurface(bmp);
        return;
    }
    SDL_LockSurface(bmp);
    for (int y = 0; y < bmp->h; ++y) {
        for (int x = 0; x < bmp->w; ++x) {
            const uint8_t index = stored_index(bmp, x, y);
            // The top-left byte of the block for BMP pixel (x, y): at a scale of 4, pixel (2, 1)
            // starts at row 4, byte 8, and memset fills rows 4 to 7 with 4 bytes each.
            uint8_t* block = static_cast<uint8_t*>(sheet->pixels) + static_cast<ptrdiff_t>(y) * kSheetScale * sheet->pitch +
                             x * kSheetScale;
            for (int m = 0; m < kSheetScale; ++m) memset(block + m * sheet->pitch, index, kSheetScale);
        }
    }
    SDL_UnlockSurface(bmp);
    SDL_FreeSurface(bmp);
    // A non-zero flag turns on the colour key, making index 0 transparent when blitted, and the
    // RLE flag asks for run-length acceleration.
    SDL_SetColorKey(sheet, SDL_RLEACCEL, 0);
    *slot = sheet;
}

bool draw_loading_picture(SDL_Surface* picture) {
    // A read stream over the embedded bytes, closed by the load.
    SDL_Surface* loading = SDL_LoadBMP_RW(SDL_RWFromConstMem(kLoadingPicture, sizeof kLoadingPicture), 1);
    if (!loading) return false;
    // Only x and y matter for the destination; the blit writes its own width and height back into
    // it.
    SDL_Rect at{60, 60, 0, 0};
    SDL_UpperBlit(loading, nullptr, picture, &at);
    SDL_FreeSurface(loading);
    return true;
}

void load_assets(Console& console, SheetSurfaces& sheets, Audio& audio, void (*present)(void* owner), void* owner) {
    puts("now loading...");
    SDL_Surface* picture = surface_over(console.picture);
    // The picture is freed below in any case, and present is only called when the loading picture
    // was really drawn.
    const bool shown = picture && draw_loading_picture(picture);
    SDL_FreeSurface(picture);
    if (shown && present) present(owner);
    printf("loading %s...", kSpriteSheetFile);
    load_sheet(kSpriteSheetFile, &sheets.sprites);
    puts("done");
    printf("loading %s...", kFontSheetFile);
    load_sheet(kFontSheetFile, &sheets.font);
    puts("done");
    // Both sheets go to the console after both loads; a sheet that failed is handed over as an
    // empty slot.
    use_sheets(console, sheets);
    fflush(stdout);
    // Output is flushed first so the sheet progress lines appear before the audio loading lines.
    load_sounds(audio);
    load_music(audio);
    fflush(stdout);
}

// 36 x 9, 1 bit per pixel, white on black, with a 108-byte info header.
const unsigned char kLoadingPicture[202] = {
    0x42, 0x4D, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x82, 0x00, 0x00, 0x00, 0x6C, 0x00,
    0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x02, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
    0x00, 0x00, 0x66, 0x3E, 0xF1, 0x24, 0xF0, 0x00, 0x00, 0x00, 0x49, 0x44, 0x92, 0x24, 0x90, 0x00,
    0x00, 0x00, 0x49, 0x3C, 0x92, 0x24, 0x90, 0x00, 0x00, 0x00, 0x49, 0x04, 0x92, 0x24, 0x90, 0x00,
    0x00, 0x00, 0x46, 0x38, 0xF0, 0x3C, 0xF0, 0x00, 0x00, 0x00, 0x40, 0x00, 0x12, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xC0, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
};
