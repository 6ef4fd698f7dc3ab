// The frame draw, layer by layer. It also moves what exists only to be
// seen (clouds, specks, the death burst) and runs the objects' draw
// handlers, so it is part of the simulation.
#include "draw.h"

#include <stdarg.h>
#include <stdint.h>

#include "facts/rooms.h"
#include "facts/tiles.h"
#include "host_calls.h"
#include "random.h"
#include "state.h"

namespace {


constexpr fixed16 kFx4 = fx_raw(0x40000);
constexpr fixed16 kFx16 = fx_raw(0x100000);
constexpr fixed16 kFx24 = fx_raw(0x180000);
constexpr fixed16 kFx40 = fx_raw(0x280000);
constexpr fixed16 kFx60 = fx_raw(0x3C0000);
constexpr fixed16 kFx120 = fx_raw(0x780000);
constexpr fixed16 kFx128 = fx_raw(0x800000);
constexpr fixed16 kFx132 = fx_raw(0x840000);
constexpr fixed16 kSpeckMaxPhaseStep = fx_raw(0xCCC);  // 0.05

const char kTitleText[] = "x+c";
const char kCreditLine1[] = "made by the";
const char kCreditLine2[] = "torvane project";

bool drawn_behind_terrain(const GameObject& o) { return o.kind == PLATFORM || o.kind == BIG_CHEST; }

// --- the layers of a frame, in order ---

// While the title's start sequence runs, the picture flashes white, then
// fades through dark blue to black.
void flash_title_palette() {
    if (!title_starting) return;
    int c;
    if (title_flash > 10) {
        if (clock_frames % 10 > 4) return;
        c = 7;
    } else if (title_flash > 5) {
        c = 2;
    } else if (title_flash > 0) {
        c = 1;
    } else {
        c = 0;
    }
    static constexpr int kFlashed[] = {6, 12, 13, 5, 1, 7};
    for (int colour : kFlashed) host_palette(colour, c);
}

void draw_background() {
    const int colour = bg_flashing ? clock_frames / 5 : bg_alternate ? 2 : 0;
    host_rect_fill(0, 0, 128, 128, colour);
}

// A cloud is drawn where it has just moved to, then wraps with a new height.
void move_and_draw_clouds() {
    if (room_number() == kTitleRoom) return;
    const int colour = bg_alternate ? 14 : 1;
    for (Cloud& c : clouds) {
        c.x += c.speed;
        host_rect_fill(fx_to_int(c.x), fx_to_int(c.y), fx_to_int(c.x + c.width),
                       fx_to_int(c.y + kFx16 - (c.width / 64) * 12), colour);
        if (c.x > kFx128) {
            c.x = -c.width;
            c.y = random_below(kFx120);
        }
    }
}

void draw_map_layer(int screen_x, int layer) {
    host_map_draw(wrapping_mul(room_col, kRoomCells), wrapping_mul(room_row, kRoomCells), screen_x, 0, kRoomCells,
                  kRoomCells, layer);
}

void draw_objects_behind_terrain() {
    for (GameObject& slot : object_pool)
        if (slot.active && drawn_behind_terrain(slot)) render_object(slot);
}

// A draw handler may remove its own object; the one that moves into the
// slot is drawn at once.
void draw_objects_in_front_of_terrain() {
    for (GameObject& slot : object_pool) {
        while (slot.active && !drawn_behind_terrain(slot)) {
            const int16_t id = slot.id;
            render_object(slot);
            if (slot.id == id) break;
        }
    }
}

// Every speck drifts and is drawn, whatever its active byte.
void move_and_draw_specks() {
    for (Particle& p : ambient_particles) {
        p.x += p.drift;
        p.y += fx_sin(p.phase);
        p.phase += fx_min(kSpeckMaxPhaseStep, p.drift / 32);
        host_rect_fill(fx_to_int(p.x), fx_to_int(p.y), fx_to_int(p.x + p.size), fx_to_int(p.y + p.size),
                       fx_to_int(p.color));
        if (p.x > kFx132) {
            p.x = -kFx4;
            p.y = random_below(kFx128);
        }
    }
}

// A burst particle shrinks each frame and is drawn one last time as it dies.
void move_and_draw_death_burst() {
    for (Particle& p : death_particles) {
        if (!p.active) continue;
        p.x += p.speed_x;
        p.y += p.speed_y;
        const fixed16 old = p.life;
        p.life = old - kFxOne;
        if (old <= kFxOne) p.active = 0;
        const fixed16 s = p.life / 5;
        const int colour = fx_to_int(old) % 2 != 0 ? 14 : 15;
        host_rect_fill(fx_to_int(p.x - s), fx_to_int(p.y - s), fx_to_int(p.x + s), fx_to_int(p.y + s), colour);
    }
}

// Covers whatever a shaking camera would show outside the picture.
void draw_black_frame() {
    host_rect_fill(-5, -5, -1, 133, 0);
    host_rect_fill(-5, -5, 133, -1, 0);
    host_rect_fill(-5, 128, 133, 133, 0);
    host_rect_fill(128, -5, 133, 133, 0);
}

void draw_title_texts() {
    if (room_number() != kTitleRoom) return;
    host_print(kTitleText, 58, 80, 5);
    host_print(kCreditLine1, 42, 96, 5);
    host_print(kCreditLine2, 46, 102, 5);
}

// Two black bands close in as the player nears the middle of the summit.
void draw_summit_bands() {
    if (room_number() != kSummitRoom) return;
    for (const GameObject& o : object_pool) {
        if (o.active && o.kind == PLAYER) {
            const fixed16 d = fx_min(kFx24, kFx40 - fx_abs(o.x - kFx60));
            host_rect_fill(0, 0, fx_to_int(d), 128, 0);
            host_rect_fill(fx_to_int(kFx128 - d), 0, 128, 128, 0);
            return;
        }
    }
}

// --- format_text ---

// Appends to a bounded buffer and counts every character, written or not.
struct TextSink {
    char* buffer;
    size_t size;
    size_t length;

    void put(char c) {
        if (size > 0 && length < size - 1) buffer[length] = c;
        ++length;
    }
};

void put_int(TextSink& out, int value, int min_digits) {
    // The magnitude in unsigned, so the most negative int has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (value < 0) out.put('-');
    for (int pad = n; pad < min_digits; ++pad) out.put('0');
    while (n > 0) out.put(digits[--n]);
}

}  // namespace

void render_object(GameObject& object) {
    const ObjectHandler draw = kind_info(object.kind).draw;
    if (draw) {
        draw(object);
    } else if (object.sprite > kFxZero) {
        host_sprite(fx_to_int(object.sprite), fx_to_int(object.x), fx_to_int(object.y), object.flip_x != 0,
                    object.flip_y != 0);
    }
}

void draw_clock(int x, int y) {
    host_rect_fill(x, y, x + 32, y + 6, 0);
    char text[27];
    format_text(text, sizeof text, "%.2i:%.2i:%.2i", clock_minutes / 60, clock_minutes % 60, clock_seconds);
    host_print(text, x + 1, y + 1, 7);
}

int format_text(char* buffer, size_t size, const char* format, ...) {
    TextSink out{buffer, size, 0};
    va_list args;
    va_start(args, format);
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        const char* start = f++;
        int min_digits = 1;
        if (*f == '.') {
            min_digits = 0;
            // Precisions beyond any int's digit count change nothing useful.
            for (++f; *f >= '0' && *f <= '9'; ++f)
                if (min_digits < 100) min_digits = min_digits * 10 + (*f - '0');
        }
        if (*f == 'i' || *f == 'd') {
            put_int(out, va_arg(args, int), min_digits);
        } else if (*f == 's') {
            const char* s = va_arg(args, const char*);
            for (; s && *s != '\0'; ++s) out.put(*s);
        } else if (*f == '%') {
            out.put('%');
        } else {
            // Not a conversion this formatter knows: copy it as it stands.
            for (const char* c = start; c <= f && *c != '\0'; ++c) out.put(*c);
            if (*f == '\0') break;
        }
    }
    va_end(args);
    if (size > 0) buffer[out.length < size ? out.length : size - 1] = '\0';
    return static_cast<int>(out.length);
}

extern "C" void Torvane_VC_render(void) {
    // Frozen: no call at all, the previous picture stays.
    if (freeze_frames > 0) return;
    host_palette_reset();
    flash_title_palette();
    draw_background();
    move_and_draw_clouds();
    draw_map_layer(0, kLayerBackground);
    draw_objects_behind_terrain();
    draw_map_layer(room_number() == kTitleRoom ? -4 : 0, kLayerTerrain);
    draw_objects_in_front_of_terrain();
    draw_map_layer(0, kLayerForeground);
    move_and_draw_specks();
    move_and_draw_death_burst();
    draw_black_frame();
    draw_title_texts();
    draw_summit_bands();
}
