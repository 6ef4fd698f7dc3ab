// Small pictures for the host's drawing tests: a 512 x 512 screen image like
// the program's, sheets built from console-resolution patterns, and a reader
// that turns a region of the picture back into palette digits.
#ifndef TORVANE_PICTURE_SUPPORT_H
#define TORVANE_PICTURE_SUPPORT_H

#include <SDL.h>

#include <functional>
#include <string>

#include "console.h"

// The screen image's format: 32 bits, bytes R, G, B, A in memory.
SDL_Surface* make_screen_image(int size = 512);

// An 8-bit sheet of w x h console pixels (stored 4 x 4 each) whose pixel
// (x, y) holds index(x, y).
SDL_Surface* make_sheet(int w, int h, const std::function<int(int, int)>& index);

// Fills the picture with a colour no palette entry has.
void clear_picture(SDL_Surface* picture);

// The standard colour at a console pixel as a hex digit, '.' where the
// picture was not drawn, '?' for any other colour. Checks that the 4 x 4
// block is uniform ('!' otherwise).
char console_pixel(const SDL_Surface* picture, int x, int y);

// Rows of console_pixel, separated by '\n'.
std::string region(const SDL_Surface* picture, int x, int y, int w, int h);

// A console owning its picture and sheets, freed at the end of the test.
struct TestConsole {
    TestConsole();
    ~TestConsole();
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
    Console c;
};

#endif
