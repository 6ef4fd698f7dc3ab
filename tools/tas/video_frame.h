// The picture of one video frame: the game enlarged by a whole number with
// no blur, and optionally the six buttons of the frame under it and the
// studio's panel beside it.
#ifndef TAS_VIDEO_FRAME_H
#define TAS_VIDEO_FRAME_H

#include <stdint.h>

#include <vector>

#include "console.h"
#include "panel.h"

namespace tas {

// Console pixels of the strip of buttons under the game.
constexpr int kInputStripHeight = 16;

struct FrameLayout {
    int scale = 4;        // picture pixels per console pixel of the game
    int panel_scale = 0;  // of the panel; 0: no panel
    bool inputs = false;
    int width = 0;
    int height = 0;
    int panel_x = 0;
};

// The game at the top left, the strip under it, the panel (two consoles
// stacked, at half the game's scale, at least 1) to the right; both sides
// even, as the encoders need.
FrameLayout frame_layout(int scale, bool inputs, bool panel);

class FramePicture {
public:
    // font: the font sheet the strip and the panel write with.
    FramePicture(const FrameLayout& layout, const PixelBuffer& font);

    // game: the 128 x 128 picture of the game (bytes R, G, B, A). word: the
    // buttons of the frame. lines: the panel's, when it has one.
    void draw(const PixelBuffer& game, uint16_t word, const std::vector<studio::PanelLine>& lines);

    const uint8_t* pixels() const { return pixels_.data(); }
    int pitch() const { return layout_.width * 4; }
    const FrameLayout& layout() const { return layout_; }

private:
    FrameLayout layout_;
    std::vector<uint8_t> pixels_;
    // Consoles of their own for the strip and the panel's two halves.
    std::vector<uint8_t> strip_pixels_, top_pixels_, bottom_pixels_;
    Console strip_, top_, bottom_;
};

// Draws the six buttons of word (left, right, up, down, jump, dash) on the
// top kInputStripHeight rows of a console: pressed keys lit.
void draw_buttons(Console& c, uint16_t word);

}  // namespace tas

#endif
