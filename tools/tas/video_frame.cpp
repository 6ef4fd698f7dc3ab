/*
 * Builds the picture of each video frame. frame_layout sizes the canvas from the game's scale, the
 * optional button strip and the optional panel. FramePicture allocates that canvas once, makes it
 * opaque, and gives the strip and each panel half a 128 x 128 console of its own. Each call to
 * draw redraws those consoles from the frame's button word and panel lines, then copies them and
 * the game into place by repeating each pixel.
 */
#include "video_frame.h"

#include <string.h>

#include <algorithm>

#include "facts/buttons.h"

namespace tas {

namespace {

constexpr int kKeyTop = 2, kKeyHeight = 12;
constexpr int kDark = 0, kKeyEdge = 5, kKeyLit = 7, kGlyphLit = 1, kGlyphDim = 5;

// Resizes the vector to a zeroed 128 x 128 RGBA image and returns a view into its storage, so the
// vector must not be resized while the console uses it.
PixelBuffer console_buffer(std::vector<uint8_t>& pixels) {
    pixels.assign(static_cast<size_t>(kConsoleSize) * kConsoleSize * 4, 0);
    PixelBuffer b;
    b.pixels = pixels.data();
    b.width = kConsoleSize;
    b.height = kConsoleSize;
    b.pitch = kConsoleSize * 4;
    return b;
}

// rows x 128 pixels of src, every pixel a scale x scale block at (x, y).
void blit_scaled(const PixelBuffer& src, int rows, uint8_t* dst, int dst_pitch, int x, int y, int scale) {
    // Each source row is widened once, each pixel written scale times as one 32-bit word so the
    // byte order is kept, and that row is then copied down scale - 1 times; at scale 4, source row
    // r fills rows y + 4r to y + 4r + 3.
    const int w = kConsoleSize * scale;
    for (int r = 0; r < rows; ++r) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(src.pixels + static_cast<ptrdiff_t>(r) * src.pitch);
        uint8_t* first = dst + static_cast<ptrdiff_t>(y + r * scale) * dst_pitch + x * 4;
        uint32_t* out = reinterpret_cast<uint32_t*>(first);
        for (int c = 0; c < kConsoleSize; ++c)
            for (int k = 0; k < scale; ++k) *out++ = in[c];
        for (int k = 1; k < scale; ++k) memcpy(first + static_cast<ptrdiff_t>(k) * dst_pitch, first, static_cast<size_t>(w) * 4);
    }
}

// An arrow inside a key, pointing (dx, dy), drawn as a filled triangle.
void arrow(Console& c, int cx, int cy, int dx, int dy, int colour) {
    // The tip sits 2 pixels from the centre; with dx = 1, row 0 is one pixel at cx + 2 and row 3
    // is seven pixels tall at cx - 1.
    for (int i = 0; i <= 3; ++i) {
        // Row i back from the tip spans 2i + 1 pixels across the direction.
        const int px = cx + dx * (2 - i), py = cy + dy * (2 - i);
        if (dx != 0) draw_line(c, px, py - i, px, py + i, colour);
        else draw_line(c, px - i, py, px + i, py, colour);
    }
}

}  // namespace

FrameLayout frame_layout(int scale, bool inputs, bool panel) {
    FrameLayout l;
    l.scale = scale;
    l.inputs = inputs;
    // Integer halving with a floor of 1: scale 3 gives 1, and scale 1 gives max(1, 0) = 1.
    l.panel_scale = panel ? std::max(1, scale / 2) : 0;
    const int game_height = (kConsoleSize + (inputs ? kInputStripHeight : 0)) * scale;
    l.panel_x = kConsoleSize * scale;
    l.width = l.panel_x + kConsoleSize * l.panel_scale;
    // For example, scale 4 with inputs and panel: the game is (128 + 16) x 4 = 576 tall and
    // panel_scale is 2, so the panel is 512 tall, the height is 576 and the width is 512 + 256 =
    // 768.
    l.height = std::max(game_height, 2 * kConsoleSize * l.panel_scale);
    l.width += l.width % 2;
    l.height += l.height % 2;
    return l;
}

FramePicture::FramePicture(const FrameLayout& layout, const PixelBuffer& font) : layout_(layout) {
    pixels_.assign(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    // Only the alpha bytes are set, so any area the blits never cover stays opaque black.
    for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
    // Under a panel shorter than the game and its buttons, the panel's own
    // background carries on.
    const ConsoleColour& under = standard_palette[studio::kPanelBackground];
    // Starts just below the two stacked panel consoles; the panel_scale test in the condition
    // skips the loop when there is no panel.
    for (int y = 2 * kConsoleSize * layout.panel_scale; layout.panel_scale > 0 && y < layout.height; ++y) {
        for (int x = layout.panel_x; x < layout.width; ++x) {
            uint8_t* p = &pixels_[(static_cast<size_t>(y) * layout.width + x) * 4];
            p[0] = under.r, p[1] = under.g, p[2] = under.b;
        }
    }
    console_init(strip_, console_buffer(strip_pixels_));
    console_init(top_, console_buffer(top_pixels_));
    console_init(bottom_, console_buffer(bottom_pixels_));
    for (Console* c : {&strip_, &top_, &bottom_}) c->font_sheet = font;
}

void FramePicture::draw(const PixelBuffer& game, uint16_t word, const std::vector<studio::PanelLine>& lines) {
    const int pitch = layout_.width * 4;
    blit_scaled(game, kConsoleSize, pixels_.data(), pitch, 0, 0, layout_.scale);
    if (layout_.inputs) {
        draw_buttons(strip_, word);
        blit_scaled(strip_.picture, kInputStripHeight, pixels_.data(), pitch, 0, kConsoleSize * layout_.scale,
                    layout_.scale);
    }
    if (layout_.panel_scale > 0) {
        studio::draw_panel(top_, bottom_, lines);
        blit_scaled(top_.picture, kConsoleSize, pixels_.data(), pitch, layout_.panel_x, 0, layout_.panel_scale);
        blit_scaled(bottom_.picture, kConsoleSize, pixels_.data(), pitch, layout_.panel_x,
                    kConsoleSize * layout_.panel_scale, layout_.panel_scale);
    }
}

void draw_buttons(Console& c, uint16_t word) {
    fill_rect(c, 0, 0, kConsoleSize, kInputStripHeight, kDark);
    struct Key {
        int button, x, w;
        int dx, dy;  // an arrow's direction, or 0, 0 for a word
        const char* text;
    };
    static const Key kKeys[] = {
        {TORVANE_BUTTON_LEFT, 4, 14, -1, 0, nullptr},  {TORVANE_BUTTON_UP, 20, 14, 0, -1, nullptr},
        {TORVANE_BUTTON_DOWN, 36, 14, 0, 1, nullptr},  {TORVANE_BUTTON_RIGHT, 52, 14, 1, 0, nullptr},
        {TORVANE_BUTTON_JUMP, 72, 24, 0, 0, "jump"},   {TORVANE_BUTTON_DASH, 100, 24, 0, 0, "dash"},
    };
    for (const Key& k : kKeys) {
        // The key's button constant is its bit index in word.
        const bool held = (word >> k.button) & 1;
        fill_rect(c, k.x, kKeyTop, k.w, kKeyHeight, held ? kKeyLit : kDark);
        // A key that is not held gets a one-pixel outline in the edge colour; a held key is a
        // solid lit block.
        if (!held) {
            draw_line(c, k.x, kKeyTop, k.x + k.w - 1, kKeyTop, kKeyEdge);
            draw_line(c, k.x, kKeyTop + kKeyHeight - 1, k.x + k.w - 1, kKeyTop + kKeyHeight - 1, kKeyEdge);
            draw_line(c, k.x, kKeyTop, k.x, kKeyTop + kKeyHeight - 1, kKeyEdge);
            draw_line(c, k.x + k.w - 1, kKeyTop, k.x + k.w - 1, kKeyTop + kKeyHeight - 1, kKeyEdge);
        }
        const int colour = held ? kGlyphLit : kGlyphDim;
        const int cx = k.x + k.w / 2, cy = kKeyTop + kKeyHeight / 2;
        if (k.text) draw_text(c, k.text, cx - 8, cy - 2, colour);
        else arrow(c, cx, cy - (k.dy == 0 ? 1 : 0) + (k.dy < 0 ? -1 : 0), k.dx, k.dy, colour);
    }
}

}  // namespace tas
