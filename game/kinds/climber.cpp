#include "climber.h"

#include "host_calls.h"
#include "state.h"

namespace {

// The hair trails the head.
constexpr fixed16 kHairAnchorX = fx_raw(0x20000);  // 2.0
constexpr fixed16 kHairAnchorFlipX = fx_raw(0x40000);  // 4.0
constexpr fixed16 kHairAnchorY = fx_raw(0x30000);  // 3.0
constexpr fixed16 kHairAnchorDuck = fx_raw(0x10000);  // 1.0
constexpr fixed16 kHairFollow = fx_raw(0x18000);   // 1.5: each node closes two thirds of the gap
constexpr fixed16 kHairHang = fx_raw(0x8000);      // 0.5
constexpr int kHairColour = 8;

int hair_colour(int dash_count) {
    if (dash_count == 1) return kHairColour;
    if (dash_count == 2) return (clock_frames / 3) % 2 == 0 ? 7 : 11;
    return 12;
}

void update_and_draw_hair(GameObject& o, bool facing_left) {
    fixed16 ax = o.x + kHairAnchorX;
    if (facing_left) ax += kHairAnchorFlipX;
    fixed16 ay = o.y + kHairAnchorY;
    if (host_button(TORVANE_BUTTON_DOWN)) ay += kHairAnchorDuck;
    // Bounded by the array as well as by the end mark, which a loaded state
    // might lack.
    for (HairNode& node : o.hair) {
        node.x = node.x + fx_div(ax - node.x, kHairFollow);
        node.y = node.y + fx_div(ay + kHairHang - node.y, kHairFollow);
        host_circle_fill(fx_to_int(node.x), fx_to_int(node.y), fx_to_int(node.radius), kHairColour);
        ax = node.x;
        ay = node.y;
        if (node.is_last) break;
    }
}

}  // namespace

void draw_climber(GameObject& o, int dash_count, bool facing_left) {
    // Colour 8 shows the dashes left, in the hair and in the body sprite alike.
    host_palette(kHairColour, hair_colour(dash_count));
    update_and_draw_hair(o, facing_left);
    host_sprite(fx_to_int(o.sprite), fx_to_int(o.x), fx_to_int(o.y), o.flip_x != 0, o.flip_y != 0);
    host_palette(kHairColour, kHairColour);
}
