// Pictures of the game drawn by the host's own console code on a software
// surface, and written out as PNG or animated GIF.
#ifndef TAS_PICTURE_H
#define TAS_PICTURE_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "console_sdl.h"

namespace tas {

// A console drawing into its own 128 x 128 picture at one surface pixel per
// console pixel, in the host's pixel layout. Attached, it receives every
// drawing call of the game.
class Painting {
public:
    Painting();
    ~Painting();
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    // Loads the sheets from <root>/data through the host's loader. The
    // working directory is changed to root. False with a message on failure.
    bool load_sheets(const std::string& root, std::string& error);
    // Uses the given 8-bit sheets (4 x 4 pixels per sheet pixel, as the host
    // keeps them) and frees them with the painting.
    void set_sheets(SDL_Surface* sprite_sheet, SDL_Surface* font_sheet);
    void attach();   // the game's drawing calls go to this console
    void detach();
    Console& console() { return *console_; }
    SDL_Surface* surface() { return picture_; }
    // The palette index (0..15) of each console pixel, row by row.
    void indices(uint8_t out[128 * 128]) const;

private:
    SDL_Surface* picture_ = nullptr;
    Console* console_ = nullptr;
    SheetSurfaces sheets_;
};

// Standard palette index of a picture pixel, or -1 for a colour outside it.
int standard_index(uint8_t r, uint8_t g, uint8_t b);

// Writes indexed pixels (w x h) as an RGB PNG, every pixel a scale x scale block.
bool write_png(const char* path, const uint8_t* pixels, int w, int h, int scale, std::string& error);

// An animated GIF of 16-colour frames at 30 frames a second.
class GifWriter {
public:
    ~GifWriter();
    bool open(const char* path, int w, int h, int scale, std::string& error);
    bool add(const uint8_t* pixels, std::string& error);
    bool close(std::string& error);

private:
    void* gif_ = nullptr;
    int w_ = 0, h_ = 0, scale_ = 1;
    long frames_ = 0;
    std::vector<uint8_t> row_;
};

// The directory that holds data/: the working directory when it has one,
// else the directory of this program.
std::string default_data_root();
// An absolute form of a path, so it survives a change of directory.
std::string absolute_path(const char* path);

}  // namespace tas

#endif
