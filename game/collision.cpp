// Tile and object collision at whole pixels, and sub-pixel motion.
#include "collision.h"

#include "facts/rooms.h"
#include "host_calls.h"
#include "state.h"

namespace {

constexpr fixed16 kFx8 = fx_raw(0x80000);
constexpr fixed16 kFx2 = fx_raw(0x20000);
constexpr fixed16 kFx6 = fx_raw(0x60000);
constexpr fixed16 kFx15 = fx_raw(0xF0000);

struct Box {
    fixed16 left, top, right, bottom;
};

Box touch_box(const GameObject& o, fixed16 ox, fixed16 oy) {
    Box b;
    b.left = o.x + fx_from_int(o.hitbox_x) + ox;
    b.top = o.y + fx_from_int(o.hitbox_y) + oy;
    b.right = b.left + fx_from_int(o.hitbox_w);
    b.bottom = b.top + fx_from_int(o.hitbox_h);
    return b;
}

bool overlaps(const Box& b, const GameObject& other) {
    const Box o = touch_box(other, kFxZero, kFxZero);
    return o.right > b.left && o.bottom > b.top && o.left < b.right && o.top < b.bottom;
}

bool is_candidate(const GameObject& self, const GameObject& other, int32_t kind) {
    return other.active && other.kind == kind && &other != &self && other.touchable;
}

// Whether any touchable object of either kind overlaps the moved box; the
// answer is the same as two find_overlap calls, in one pass.
bool overlaps_either(const GameObject& self, ObjectKind a, ObjectKind b, fixed16 ox, fixed16 oy) {
    const Box box = touch_box(self, ox, oy);
    for (const GameObject& other : object_pool)
        if ((is_candidate(self, other, a) || is_candidate(self, other, b)) && overlaps(box, other)) return true;
    return false;
}

bool area_of_object_has_flag(const GameObject& o, fixed16 ox, fixed16 oy, int flag) {
    return area_has_flag(fx_to_int(o.x + fx_from_int(o.hitbox_x) + ox), fx_to_int(o.y + fx_from_int(o.hitbox_y) + oy),
                         o.hitbox_w, o.hitbox_h, flag);
}

// Spike tiles kill only when the box reaches into their sharp part while
// moving toward it (or standing still).
bool spike_is_deadly(int tile, fixed16 x, fixed16 y, fixed16 w, fixed16 h, fixed16 speed_x, fixed16 speed_y) {
    switch (tile) {
        case kTileSpikeUp: return speed_y >= kFxZero && fx_mod(y + h - kFxOne, kFx8) >= kFx6;
        case kTileSpikeDown: return speed_y <= kFxZero && fx_mod(y, kFx8) <= kFx2;
        case kTileSpikeRight: return speed_x <= kFxZero && fx_mod(x, kFx8) <= kFx2;
        case kTileSpikeLeft: return speed_x >= kFxZero && fx_mod(x + w - kFxOne, kFx8) >= kFx6;
        default: return false;
    }
}

// One axis of apply_speed. A solid-stopping object takes |amount| + 1
// single-pixel steps, testing before each.
void move_axis(GameObject& o, fixed16& position, fixed16& speed, fixed16& remainder, bool horizontal) {
    const fixed16 v = remainder + speed;
    const fixed16 amount = fx_floor(v + kFxHalf);
    remainder = v - amount;
    if (!o.stops_at_solids) {
        position += amount;
        return;
    }
    const fixed16 step = fx_sign(amount);
    // amount is whole, so its absolute value counts rounds exactly; an
    // integer counter cannot wrap the way a fixed16 one would near 32768.
    const int rounds = fx_to_int(fx_abs(amount));
    for (int i = 0; i <= rounds; ++i) {
        const bool blocked = horizontal ? blocked_at(o, step, kFxZero) : blocked_at(o, kFxZero, step);
        if (blocked) {
            speed = kFxZero;
            remainder = kFxZero;
            return;
        }
        position += step;
    }
}

}  // namespace

int room_tile(int cell_col, int cell_row) {
    return host_tile_get(wrapping_add(wrapping_mul(room_col, kRoomCells), cell_col),
                         wrapping_add(wrapping_mul(room_row, kRoomCells), cell_row));
}

bool area_has_flag(int x, int y, int w, int h, int flag) {
    int c0 = x / 8, c1 = wrapping_add(wrapping_add(x, w), -1) / 8;
    int r0 = y / 8, r1 = wrapping_add(wrapping_add(y, h), -1) / 8;
    if (c0 < 0) c0 = 0;
    if (c1 > 15) c1 = 15;
    if (r0 < 0) r0 = 0;
    if (r1 > 15) r1 = 15;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            if (host_tile_flag(room_tile(c, r), flag)) return true;
    return false;
}

bool blocked_at(const GameObject& object, fixed16 ox, fixed16 oy) {
    // Platforms hold only what comes down onto them from above.
    if (oy > kFxZero && pool_may_hold(PLATFORM) && !find_overlap(object, PLATFORM, ox, kFxZero) &&
        find_overlap(object, PLATFORM, ox, oy))
        return true;
    if (area_of_object_has_flag(object, ox, oy, kFlagSolidBit)) return true;
    return (pool_may_hold(FALL_FLOOR) || pool_may_hold(FAKE_WALL)) && overlaps_either(object, FALL_FLOOR, FAKE_WALL, ox, oy);
}

bool ice_contact(const GameObject& object, fixed16 ox, fixed16 oy) {
    return area_of_object_has_flag(object, ox, oy, kFlagIceBit);
}

GameObject* find_overlap(const GameObject& object, ObjectKind kind, fixed16 ox, fixed16 oy) {
    if (!pool_may_hold(kind)) return nullptr;
    const Box box = touch_box(object, ox, oy);
    for (GameObject& other : object_pool)
        if (is_candidate(object, other, kind) && overlaps(box, other)) return &other;
    return nullptr;
}

bool spike_contact(fixed16 x, fixed16 y, fixed16 w, fixed16 h, fixed16 speed_x, fixed16 speed_y) {
    // The upper bounds are not floored: a box ending left of or above the
    // room tests no cell on that axis.
    const fixed16 first_col = fx_max(kFxZero, fx_floor(x / 8));
    const fixed16 last_col = fx_min(kFx15, (x + w - kFxOne) / 8);
    const fixed16 first_row = fx_max(kFxZero, fx_floor(y / 8));
    const fixed16 last_row = fx_min(kFx15, (y + h - kFxOne) / 8);
    for (fixed16 col = first_col; col <= last_col; col += kFxOne)
        for (fixed16 row = first_row; row <= last_row; row += kFxOne)
            if (spike_is_deadly(room_tile(fx_to_int(col), fx_to_int(row)), x, y, w, h, speed_x, speed_y))
                return true;
    return false;
}

void apply_speed(GameObject& object) {
    move_axis(object, object.x, object.speed_x, object.remainder_x, true);
    move_axis(object, object.y, object.speed_y, object.remainder_y, false);
}
