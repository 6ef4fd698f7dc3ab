// What the maker sees beside the game: the side panel's lines (frame, mode,
// room, clock, the player's position and speed to the last fixed-point bit,
// counters, the buttons of this frame and the next words) drawn with the
// game's font, and the hitbox overlay drawn over the game's picture.
#ifndef STUDIO_PANEL_H
#define STUDIO_PANEL_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "studio.h"

namespace studio {

// The panel is two consoles stacked, each 128 x 128 console pixels at two
// window pixels each: 256 x 512 window pixels beside the 512 x 512 game.
constexpr int kPanelWidth = 256;
constexpr int kPanelScale = 2;
constexpr int kPanelLineHeight = 7;
constexpr int kPanelLinesPerConsole = kConsoleSize / kPanelLineHeight;
constexpr int kPanelColumns = kConsoleSize / 4;
constexpr int kPanelBackground = 1;  // the colour the panel is cleared to

// A 16.16 fixed-point number as a decimal with four places, cut toward
// zero: 0x00018000 is "1.5000", -0x00004000 is "-0.2500".
std::string fixed_decimal(int32_t raw);
// "LRUDJX" with a '.' for each button not pressed, then the number.
std::string word_buttons(uint16_t word);

// Text broken into lines of at most `columns` characters, at spaces where it
// can be, so a long notice is read whole rather than cut at the panel's edge.
std::vector<std::string> wrap_text(const std::string& text, size_t columns);

struct PanelLine {
    std::string text;
    int colour;
};

// What the program knows that the core does not.
struct PanelStatus {
    uint16_t live = 0;     // buttons held now, latched ones included
    uint16_t latched = 0;
    bool paused = false;
    int slow = 1;          // game frames every this many shown frames
    bool fast = false;
    long run_to = -1;      // frame being run to, -1 none
    std::string typing;    // the frame number being typed, or empty
    bool typing_active = false;
    std::string notice;
    bool hitboxes = false;
    std::string prompt;       // what a line of text is being typed for, or empty
    std::string prompt_text;  // the text typed so far
    std::string activity;     // a search's progress, or empty
};

// The list beside the panel in place of the roll: the markers, the
// branches with their frames and rerecords, and where each branch reaches
// each of the movie's markers (matched by their text).
std::vector<PanelLine> list_lines(const Movie& movie, long cursor);

// The panel's lines for the game state block and the studio as they are.
std::vector<PanelLine> panel_lines(const Studio& studio, const uint8_t* state, const PanelStatus& status);

// The lines any run has, from its game state block alone: room and clock,
// deaths and fruit, the player's position, speeds and counters.
void add_state_lines(std::vector<PanelLine>& out, const uint8_t* state);
// The words of frames now - 3 to now + 6: those before now, now's (now_word,
// marked), and those after that are before end. word_at gives a frame's word.
void add_word_lines(std::vector<PanelLine>& out, long now, long end, uint16_t now_word,
                    const std::function<uint16_t(long)>& word_at);

// Draws lines on the panel consoles (top, bottom), clearing them first.
void draw_panel(Console& top, Console& bottom, const std::vector<PanelLine>& lines);

// Outlines the player's and every touchable object's hitbox, and every spike
// cell of the room in the tile map (which may be null), on a picture holding
// the game at `scale` picture pixels per console pixel, moved by the camera
// as the game's drawing is. Nothing is drawn past the game's square.
void draw_hitboxes(const PixelBuffer& picture, int scale, const uint8_t* state, const uint8_t* tile_map, int camera_x,
                   int camera_y);

}  // namespace studio

#endif
