// The picture sheets and the built-in loading picture.
#ifndef TORVANE_ASSETS_H
#define TORVANE_ASSETS_H

#include <SDL.h>

struct Audio;
struct Console;
struct SheetSurfaces;

// Loads an indexed BMP from the data directory into *slot as an 8-bit sheet
// four times the BMP's size (every BMP pixel a 4 x 4 block of its palette
// index). Any image already in the slot is freed first; on failure the
// error is logged and the slot stays empty.
void load_sheet(const char* file_name, SDL_Surface** slot);

// The 202-byte BMP of the word loading (36 x 9, 1 bit per pixel).
extern const unsigned char kLoadingPicture[202];

// Copies the loading picture unscaled to window pixel (60, 60) of picture.
// Returns false, having drawn nothing, when it does not load.
bool draw_loading_picture(SDL_Surface* picture);

// The loading sequence: "now loading...", the loading picture (presented
// once through present, handed owner), both sheets into sheets and the
// console, then the sounds and the music into audio, each with its progress
// lines.
void load_assets(Console& console, SheetSurfaces& sheets, Audio& audio, void (*present)(void* owner), void* owner);

#endif
