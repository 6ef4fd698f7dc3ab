#include "console.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "answers.h"
#include "facts/host_call_args.h"
#include "facts/tiles.h"
#include "map_data.h"
#include "torvane.h"

namespace {
constexpr ConsoleColour standard_colour(int n) {
    return {kStandardColours[n].r, kStandardColours[n].g, kStandardColours[n].b, 0};
}
}  // namespace

const ConsoleColour standard_palette[kPaletteSize] = {
    standard_colour(0),  standard_colour(1),  standard_colour(2),  standard_colour(3),
    standard_colour(4),  standard_colour(5),  standard_colour(6),  standard_colour(7),
    standard_colour(8),  standard_colour(9),  standard_colour(10), standard_colour(11),
    standard_colour(12), standard_colour(13), standard_colour(14), standard_colour(15),
};
static_assert(kPaletteSize == 16, "one entry above per standard colour");

namespace {

Console* installed_console = nullptr;

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Largest whole number not above a / b, for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Window pixels per console pixel; 0 when the picture cannot hold the console.
int picture_scale(const Console& c) {
    if (!c.picture.pixels) return 0;
    const int side = c.picture.width < c.picture.height ? c.picture.width : c.picture.height;
    return side / kConsoleSize;
}

const uint32_t* mapped_colours(Console& c) {
    if (c.mapped_dirty) {
        for (int i = 0; i < kPaletteSize; ++i) {
            const ConsoleColour& col = c.draw_palette[i];
            const uint8_t bytes[4] = {col.r, col.g, col.b, 255};
            memcpy(&c.mapped[i], bytes, sizeof bytes);
        }
        c.mapped_dirty = false;
    }
    return c.mapped;
}

// Writes whole console pixels into the picture.
class PixelAccess {
public:
    explicit PixelAccess(Console& c) : scale_(picture_scale(c)) {
        if (scale_ == 0) return;
        colours_ = mapped_colours(c);
        pixels_ = c.picture.pixels;
        pitch_ = c.picture.pitch;
    }

    bool ok() const { return scale_ != 0; }

    // Console pixels x0..x1-1 of row y, already inside 0..127, in palette
    // colour index.
    void put_run(int x0, int x1, int y, int index) {
        const uint32_t pixel = colours_[index];
        uint8_t* row = pixels_ + static_cast<ptrdiff_t>(y) * scale_ * pitch_ + static_cast<ptrdiff_t>(x0) * scale_ * 4;
        const int count = (x1 - x0) * scale_;
        for (int m = 0; m < scale_; ++m, row += pitch_) {
            for (int k = 0; k < count; ++k) memcpy(row + 4 * k, &pixel, 4);
        }
    }
    void put(int x, int y, int index) { put_run(x, x + 1, y, index); }

private:
    int scale_;
    const uint32_t* colours_ = nullptr;
    uint8_t* pixels_ = nullptr;
    int pitch_ = 0;
};

bool inside_console(int64_t x, int64_t y) { return x >= 0 && x < kConsoleSize && y >= 0 && y < kConsoleSize; }

// Rectangle of whole console pixels, clipped.
void fill_console_rect(Console& c, int64_t x, int64_t y, int64_t w, int64_t h, int colour) {
    if (w <= 0 || h <= 0) return;
    const int64_t x0 = clamp64(x, 0, kConsoleSize), x1 = clamp64(x + w, 0, kConsoleSize);
    const int64_t y0 = clamp64(y, 0, kConsoleSize), y1 = clamp64(y + h, 0, kConsoleSize);
    if (x1 <= x0 || y1 <= y0) return;
    PixelAccess out(c);
    if (!out.ok()) return;
    for (int64_t row = y0; row < y1; ++row)
        out.put_run(static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(row), colour_index(colour));
}

// A sheet usable for drawing: present and not empty.
bool usable_sheet(const PixelBuffer& sheet) { return sheet.pixels && sheet.width > 0 && sheet.height > 0; }

}  // namespace

void console_init(Console& c, PixelBuffer picture) {
    c = Console{};
    c.picture = picture;
    c.tile_map = kMountainMap;
    c.tile_flags = tile_flag_table;
    palette_reset(c);
}

void console_install(Console* c) { installed_console = c; }
Console* console_installed() { return installed_console; }

void palette_reset(Console& c) {
    memcpy(c.draw_palette, standard_palette, sizeof c.draw_palette);
    c.mapped_dirty = true;
}

void palette_set(Console& c, int a, int b) {
    if (static_cast<unsigned>(a) >= kPaletteSize || static_cast<unsigned>(b) >= kPaletteSize) return;
    c.draw_palette[a] = standard_palette[b];
    c.mapped_dirty = true;
}

void blit_cell(Console& c, const PixelBuffer& sheet, int sx_in, int sy_in, int w_in, int h_in, int dx_in,
               int dy_in, int colour, bool mirror) {
    if (!usable_sheet(sheet)) return;
    const int64_t sheet_w = sheet.width / kSheetScale, sheet_h = sheet.height / kSheetScale;
    int64_t sx = sx_in, sy = sy_in, w = w_in, h = h_in, dx = dx_in, dy = dy_in;
    // Clip the source to the sheet.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (w > sheet_w - sx) w = sheet_w - sx;
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (h > sheet_h - sy) h = sheet_h - sy;
    if (w <= 0 || h <= 0) return;
    // Clip the destination to the picture; kept pixels keep their source.
    const int64_t k0 = dx < 0 ? -dx : 0, k1 = w < kConsoleSize - dx ? w : kConsoleSize - dx;
    const int64_t m0 = dy < 0 ? -dy : 0, m1 = h < kConsoleSize - dy ? h : kConsoleSize - dy;
    if (k1 <= k0 || m1 <= m0) return;

    PixelAccess out(c);
    if (!out.ok()) return;
    const uint8_t* pixels = sheet.pixels;
    const int fixed_colour = colour_index(colour);
    for (int64_t m = m0; m < m1; ++m) {
        const uint8_t* row = pixels + (sy + m) * kSheetScale * sheet.pitch;
        for (int64_t k = k0; k < k1; ++k) {
            const int64_t col = mirror ? sx + w - 1 - k : sx + k;
            const uint8_t v = row[col * kSheetScale];
            if (v == 0) continue;  // transparent
            out.put(static_cast<int>(dx + k), static_cast<int>(dy + m), fixed_colour != 0 ? fixed_colour : colour_index(v));
        }
    }
}

void draw_line(Console& c, int x0_in, int y0_in, int x1_in, int y1_in, int colour) {
    // Ends are held to 0..511, not to the picture: far points stay far.
    int x0 = static_cast<int>(clamp64(x0_in, 0, 511)), y0 = static_cast<int>(clamp64(y0_in, 0, 511));
    const int x1 = static_cast<int>(clamp64(x1_in, 0, 511)), y1 = static_cast<int>(clamp64(y1_in, 0, 511));
    if (x0 == x1 && y0 == y1) return;
    // A line whose box misses the picture paints nothing.
    if ((x0 >= kConsoleSize && x1 >= kConsoleSize) || (y0 >= kConsoleSize && y1 >= kConsoleSize)) return;
    PixelAccess out(c);
    if (!out.ok()) return;
    const int index = colour_index(colour);
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int step_x = x0 < x1 ? 1 : -1, step_y = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    // The second end is never painted.
    do {
        if (inside_console(x0, y0)) out.put(x0, y0, index);
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x0 += step_x;
        }
        if (e2 < dx) {
            err += dx;
            y0 += step_y;
        }
    } while (x0 != x1 || y0 != y1);
}

void fill_rect(Console& c, int x, int y, int w, int h, int colour) { fill_console_rect(c, x, y, w, h, colour); }

namespace {
void draw_text_at(Console& c, const char* text, int64_t x, int64_t y, int colour) {
    if (!text || y <= -8 || y >= kConsoleSize) return;
    int64_t pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, pen += 4) {
        if (pen >= kConsoleSize) break;  // the rest lies right of the picture
        if (pen <= -8) continue;
        const int glyph = *p & 127;
        blit_cell(c, c.font_sheet, (glyph % 16) * 8, (glyph / 16) * 8, 8, 8, static_cast<int>(pen),
                  static_cast<int>(y), colour, false);
    }
}
}  // namespace

void draw_text(Console& c, const char* text, int x, int y, int colour) { draw_text_at(c, text, x, y, colour); }

void console_sprite(Console& c, int n, int x, int y, int flip_x) {
    if (n < 0) return;
    const int64_t dx = static_cast<int64_t>(x) - c.camera_x, dy = static_cast<int64_t>(y) - c.camera_y;
    if (dx <= -8 || dx >= kConsoleSize || dy <= -8 || dy >= kConsoleSize) return;
    blit_cell(c, c.sprite_sheet, (n % kSheetCellsAcross) * 8, (n / kSheetCellsAcross) * 8, 8, 8, static_cast<int>(dx), static_cast<int>(dy), 0,
              flip_x != 0);
}

void console_print(Console& c, const char* text, int x, int y, int colour) {
    draw_text_at(c, text, static_cast<int64_t>(x) - c.camera_x, static_cast<int64_t>(y) - c.camera_y, colour);
}

void console_rect_fill(Console& c, int x0, int y0, int x1, int y1, int colour) {
    if (x1 < x0 || y1 < y0) return;  // corners are never swapped
    const int64_t left = static_cast<int64_t>(x0) - c.camera_x, top = static_cast<int64_t>(y0) - c.camera_y;
    fill_console_rect(c, left, top, static_cast<int64_t>(x1) - x0 + 1, static_cast<int64_t>(y1) - y0 + 1, colour);
}

namespace {

// The big circle's rows. Its loop runs rounds i = 1, 2, ...: the row offset
// j starts at r and drops by one whenever the decision term says the
// previous j lies outside; the loop stops after the first round with i >= j.
// Each round draws the rows cy + j and cy - j across cx - i .. cx + i and the
// rows cy + i and cy - i across cx - j .. cx + j. Every round before the last
// has j(j - 1) < r * r - i * i <= j(j + 1), so any round's j is found
// without walking the rounds before it, and a circle of any size costs a
// few searches per picture row.
class BigCircle {
public:
    explicit BigCircle(int64_t r) : r_(r), last_(first_round_where([this](int64_t i) { return i >= j_at(i); })) {}

    int64_t last_round() const { return last_; }

    // The j of round i, for i from 1 to the last round.
    int64_t j_at(int64_t i) const {
        ++rounds_evaluated;
        const int64_t before = i == 1 ? r_ : j_between(r_ * r_ - (i - 1) * (i - 1));
        return i * i + before * (before - 1) >= r_ * r_ ? before - 1 : before;
    }

    // The last round whose j is at least t, or 0 when none is.
    int64_t last_round_with_j_at_least(int64_t t) const {
        if (j_at(1) < t) return 0;
        return first_round_where([&](int64_t i) { return i > last_ || j_at(i) < t; }) - 1;
    }

    mutable int64_t rounds_evaluated = 0;

private:
    // The j with j(j - 1) < d <= j(j + 1), for d above 0.
    static int64_t j_between(int64_t d) {
        int64_t j = static_cast<int64_t>(sqrt(static_cast<double>(d)));
        while (j * (j + 1) < d) ++j;
        while (j > 0 && (j - 1) * j >= d) --j;
        return j;
    }

    // The smallest i in 1..r + 1 where a test that is false up to some round
    // and true from then on holds.
    template <typename Test>
    int64_t first_round_where(Test holds) const {
        int64_t lo = 1, hi = r_ + 1;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (holds(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    int64_t r_;
    int64_t last_;
};

}  // namespace

CircleRows big_circle_rows(int64_t cy, int64_t r) {
    CircleRows rows;
    for (int64_t& w : rows.half_width) w = -1;
    const BigCircle circle(r);
    const int64_t last = circle.last_round();
    // Lines hold their ends to 0..511, so every row above the picture is
    // drawn on row 0; rows below it are not drawn at all. Each row keeps the
    // widest of its lines, since they share the centre and the colour.
    auto widen = [&](int64_t y, int64_t half_width) {
        if (y >= kConsoleSize) return;
        int64_t& w = rows.half_width[y < 0 ? 0 : y];
        if (half_width > w) w = half_width;
    };
    widen(cy, r);
    // Rows cy + i and cy - i, half-width j(i); above the picture the
    // widest is the first round that lands there.
    for (int64_t y = 1; y < kConsoleSize; ++y)
        for (const int64_t i : {y - cy, cy - y})
            if (i >= 1 && i <= last) widen(y, circle.j_at(i));
    if (-cy >= 1) widen(0, circle.j_at(1));
    if (std::max<int64_t>(cy, 1) <= last) widen(0, circle.j_at(std::max<int64_t>(cy, 1)));
    // Rows cy + j and cy - j, half-width the last round with that j; above
    // the picture the widest is the last round that lands there.
    for (int64_t y = 1; y < kConsoleSize; ++y)
        for (const int64_t j : {y - cy, cy - y})
            if (j >= 1 && j <= r) {
                const int64_t i = circle.last_round_with_j_at_least(j);
                if (i >= 1 && circle.j_at(i) == j) widen(y, i);
            }
    if (circle.j_at(last) <= -cy) widen(0, last);
    if (const int64_t i = circle.last_round_with_j_at_least(cy)) widen(0, i);
    rows.rounds_evaluated = circle.rounds_evaluated;
    return rows;
}

void console_circle_fill(Console& c, int x, int y, int r_in, int colour) {
    const int64_t cx = static_cast<int64_t>(x) - c.camera_x, cy = static_cast<int64_t>(y) - c.camera_y;
    const int64_t r = r_in;
    if (r <= 1) {
        fill_console_rect(c, cx - 1, cy, 3, 1, colour);
        fill_console_rect(c, cx, cy - 1, 1, 3, colour);
        return;
    }
    if (r == 2) {
        fill_console_rect(c, cx - 2, cy - 1, 5, 3, colour);
        fill_console_rect(c, cx - 1, cy - 2, 3, 5, colour);
        return;
    }
    if (r == 3) {
        fill_console_rect(c, cx - 3, cy - 1, 7, 3, colour);
        fill_console_rect(c, cx - 1, cy - 3, 3, 7, colour);
        fill_console_rect(c, cx - 2, cy - 2, 5, 5, colour);
        return;
    }
    // The first line is the upright diameter, its lower end left out.
    const int64_t column = clamp64(cx, 0, 511), top = clamp64(cy - r, 0, 511), bottom = clamp64(cy + r, 0, 511);
    fill_console_rect(c, column, top, 1, bottom - top, colour);
    // Every other line runs from cx + w to cx - w: cx - w itself is left out.
    const CircleRows rows = big_circle_rows(cy, r);
    for (int row = 0; row < kConsoleSize; ++row) {
        const int64_t w = rows.half_width[row];
        if (w < 0) continue;
        const int64_t left = clamp64(cx - w, 0, 511), right = clamp64(cx + w, 0, 511);
        fill_console_rect(c, left + 1, row, right - left, 1, colour);
    }
}

void console_line(Console& c, int x0, int y0, int x1, int y1, int colour) {
    auto moved = [](int v, int camera) { return static_cast<int>(clamp64(static_cast<int64_t>(v) - camera, -1, 512)); };
    draw_line(c, moved(x0, c.camera_x), moved(y0, c.camera_y), moved(x1, c.camera_x), moved(y1, c.camera_y), colour);
}

int console_tile_get(const Console& c, int x, int y) { return tile_answer(c.tile_map, x, y); }

int console_tile_flag(const Console& c, int t, int f) { return flag_answer(c.tile_flags, t, f); }

bool layer_draws(const Console& c, int layer, int t) {
    if (layer == kLayerAll) return true;
    const int flags = (c.tile_flags && static_cast<unsigned>(t) < kTileCount) ? c.tile_flags[t] : 0;
    if (layer == kLayerBackground) return flags == 4 || (flags & 16) != 0;
    const int64_t bit = static_cast<int64_t>(layer) - 1;
    return bit >= 0 && bit < 8 && ((flags >> bit) & 1) != 0;
}

void console_map_draw(Console& c, int mx, int my, int sx, int sy, int cw, int ch, int layer) {
    if (cw <= 0 || ch <= 0) return;
    // Only cells that can reach the picture are visited; the rest would clip away.
    const int64_t ox = static_cast<int64_t>(sx) - c.camera_x, oy = static_cast<int64_t>(sy) - c.camera_y;
    const int64_t i0 = clamp64(floor_div(-8 - ox, 8) + 1, 0, cw);
    const int64_t i1 = clamp64(floor_div(kConsoleSize - 1 - ox, 8), -1, static_cast<int64_t>(cw) - 1);
    const int64_t j0 = clamp64(floor_div(-8 - oy, 8) + 1, 0, ch);
    const int64_t j1 = clamp64(floor_div(kConsoleSize - 1 - oy, 8), -1, static_cast<int64_t>(ch) - 1);
    for (int64_t i = i0; i <= i1; ++i) {
        for (int64_t j = j0; j <= j1; ++j) {
            const int64_t cx = static_cast<int64_t>(mx) + i, cy = static_cast<int64_t>(my) + j;
            const int t = (cx >= 0 && cx < kMapColumns && cy >= 0 && cy < kMapRows)
                              ? console_tile_get(c, static_cast<int>(cx), static_cast<int>(cy))
                              : 0;
            if (!layer_draws(c, layer, t)) continue;
            blit_cell(c, c.sprite_sheet, (t % kSheetCellsAcross) * 8, (t / kSheetCellsAcross) * 8, 8, 8, static_cast<int>(ox + 8 * i),
                      static_cast<int>(oy + 8 * j), 0, false);
        }
    }
}

void console_camera(Console& c, int x, int y) {
    if (!c.screenshake_enabled) return;
    c.camera_x = x;
    c.camera_y = y;
}

int console_call(Console& c, int code, va_list args) {
    // With screen shake off the camera is held at 0, 0 before every call.
    if (!c.screenshake_enabled) {
        c.camera_x = 0;
        c.camera_y = 0;
    }
    // Each code's int arguments, in order; PRINT's text is taken first.
    int a[kHostCallMostIntArgs];
    auto read = [&]() {
        for (int i = 0; i < kHostCallIntArgs[code]; ++i) a[i] = va_arg(args, int);
    };
    // A console without a picture (a run that only wants the game's state)
    // skips the drawing calls' work: clipping every map cell and circle row
    // for nothing was most of such a frame.
    const bool draws = picture_scale(c) != 0;
    switch (code) {
        case HOSTCALL_MUSIC:
            read();
            if (c.services.music) c.services.music(c.services.owner, a[0], a[1]);
            return 0;
        case HOSTCALL_SPRITE:
            read();
            if (draws) console_sprite(c, a[0], a[1], a[2], a[5]);
            return 0;
        case HOSTCALL_BUTTON:
            read();
            return c.services.button ? c.services.button(c.services.owner, a[0]) : 0;
        case HOSTCALL_SOUND:
            read();
            if (c.services.sound) c.services.sound(c.services.owner, a[0]);
            return 0;
        case HOSTCALL_PALETTE:
            read();
            palette_set(c, a[0], a[1]);
            return 0;
        case HOSTCALL_PALETTE_RESET:
            palette_reset(c);
            return 0;
        case HOSTCALL_CIRCLE_FILL:
            read();
            if (draws) console_circle_fill(c, a[0], a[1], a[2], a[3]);
            return 0;
        case HOSTCALL_PRINT: {
            const char* text = va_arg(args, const char*);
            read();
            if (draws) console_print(c, text, a[0], a[1], a[2]);
            return 0;
        }
        case HOSTCALL_RECT_FILL:
            read();
            if (draws) console_rect_fill(c, a[0], a[1], a[2], a[3], a[4]);
            return 0;
        case HOSTCALL_LINE:
            read();
            if (draws) console_line(c, a[0], a[1], a[2], a[3], a[4]);
            return 0;
        case HOSTCALL_TILE_GET:
            read();
            return console_tile_get(c, a[0], a[1]);
        case HOSTCALL_CAMERA:
            read();
            console_camera(c, a[0], a[1]);
            return 0;
        case HOSTCALL_TILE_FLAG:
            read();
            return console_tile_flag(c, a[0], a[1]);
        case HOSTCALL_MAP_DRAW:
            read();
            if (draws) console_map_draw(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
            return 0;
        default:
            return 0;
    }
}

int host_call(int code, ...) {
    if (!installed_console) return 0;
    va_list args;
    va_start(args, code);
    const int result = console_call(*installed_console, code, args);
    va_end(args);
    return result;
}
