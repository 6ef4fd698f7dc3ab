// The story beats: the big chest and its orb, the summit flag with the
// statistics, the memorial sign and the room's title banner. None of these
// has an update: they act in their draw handlers, so they count drawn frames
// and stand still through a freeze.
#include <stddef.h>

#include "collision.h"
#include "draw.h"
#include "facts/tiles.h"
#include "host_calls.h"
#include "kinds.h"
#include "random.h"
#include "state.h"

namespace {


}  // namespace

// BIG_CHEST -----------------------------------------------------------------

namespace {

constexpr BigChestState kChestClosed = BIG_CHEST_CLOSED, kChestOpening = BIG_CHEST_OPENING, kChestOpen = BIG_CHEST_OPEN;

constexpr int kOpeningDraws = 60;
constexpr int kFirstRayAt = 46;  // rays start on the 15th draw of the opening
constexpr fixed16 kRayXSpread = fx_raw(0xE0000);   // 14.0
constexpr fixed16 kRayRiseMin = fx_raw(0x80000);   // 8.0
constexpr fixed16 kRayRiseSpread = fx_raw(0x80000); // 8.0
constexpr fixed16 kRayLengthMin = fx_raw(0x200000);    // 32.0
constexpr fixed16 kRayLengthSpread = fx_raw(0x200000); // 32.0


void open_big_chest(GameObject& chest, GameObject& p) {
    host_music(kMusicStop, 500, 7);
    host_sound(kSoundBigChest);
    player_on_hold = true;
    p.speed_x = kFxZero;
    p.speed_y = kFxZero;
    chest.state = kChestOpening;
    spawn_smoke(chest.x, chest.y);
    spawn_smoke(chest.x + px(8), chest.y);
    chest.timer = kOpeningDraws;
    chest.ray_count = 0;
}

void add_ray(GameObject& chest) {
    // The count comes back from saved states as it was stored: never index
    // outside the ray array with it.
    if (chest.ray_count < 0 || chest.ray_count >= kRayCapacity) return;
    Particle& ray = chest.rays[chest.ray_count];
    ray.active = 0;
    ray.x = kFxOne + random_below(kRayXSpread);
    ray.y = kFxZero;
    ray.drift = kRayRiseMin + random_below(kRayRiseSpread);
    ray.length = kRayLengthMin + random_below(kRayLengthSpread);
    ++chest.ray_count;
}

void run_opening(GameObject& chest) {
    const int old_timer = count_down(chest.timer);
    shake_frames = 5;
    bg_flashing = true;
    if (old_timer > kFirstRayAt) return;
    add_ray(chest);
    if (chest.timer < 0) {
        chest.state = kChestOpen;
        chest.ray_count = 0;
        bg_flashing = false;
        bg_alternate = true;
        create_object(ORB, chest.x + px(4), chest.y + px(4));
        player_on_hold = false;
    }
}

void draw_rays(GameObject& chest) {
    const fixed16 base = chest.y + px(8);
    const int count = chest.ray_count < kRayCapacity ? chest.ray_count : kRayCapacity;
    for (int i = 0; i < count; ++i) {
        Particle& ray = chest.rays[i];
        ray.y += ray.drift;
        const fixed16 top = base - ray.y;
        const int x = fx_to_int(chest.x + ray.x);
        host_line(x, fx_to_int(top), x, fx_to_int(fx_min(top + ray.length, base)), 7);
    }
}

}  // namespace

void big_chest_setup(GameObject& o) {
    o.state = kChestClosed;
    o.hitbox_w = 16;
}

void big_chest_draw(GameObject& o) {
    if (o.state == kChestClosed) {
        // Only a player standing in front of it opens it, not one flying by.
        GameObject* p = find_overlap(o, PLAYER, kFxZero, px(8));
        if (p != nullptr && blocked_at(*p, kFxZero, kFxOne)) open_big_chest(o, *p);
        host_sprite(kTileBigChest, fx_to_int(o.x), fx_to_int(o.y), false);
        host_sprite(kTileBigChest + 1, fx_to_int(o.x + px(8)), fx_to_int(o.y), false);
    } else if (o.state == kChestOpening) {
        run_opening(o);
    }
    draw_rays(o);
    const int base_y = fx_to_int(o.y + px(8));
    host_sprite(kTileBigChest + kSheetCellsAcross, fx_to_int(o.x), base_y, false);
    host_sprite(kTileBigChest + kSheetCellsAcross + 1, fx_to_int(o.x + px(8)), base_y, false);
}

// ORB -----------------------------------------------------------------------

namespace {

constexpr fixed16 kOrbLaunchSpeed = fx_raw(-0x40000);  // -4.0
constexpr fixed16 kOrbBrake = fx_raw(0x8000);          // 0.5
constexpr fixed16 kSparkStep = fx_raw(0x2000);         // 0.125

}  // namespace

void orb_setup(GameObject& o) {
    o.speed_y = kOrbLaunchSpeed;
    o.stops_at_solids = 0;
    o.ray_count = 0;
}

void orb_draw(GameObject& o) {
    o.speed_y = fx_approach(o.speed_y, kFxZero, kOrbBrake);
    GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero);
    // It can only be caught once it has come to rest.
    const bool taken = o.speed_y == kFxZero && p != nullptr;
    if (taken) {
        music_delay = 45;
        host_sound(kSoundOrb);
        freeze_frames = 10;
        shake_frames = 10;
        dash_capacity = 2;
        p->dashes_left = 2;
    }
    host_sprite(102, fx_to_int(o.x), fx_to_int(o.y), false);
    const fixed16 t = clock_fraction(30);
    const fixed16 cx = o.x + px(4), cy = o.y + px(4);
    for (int i = 0; i < 8; ++i) {
        const fixed16 a = t + kSparkStep * i;
        host_circle_fill(fx_to_int(cx + fx_cos(a) * 8), fx_to_int(cy + fx_sin(a) * 8), 1, 7);
    }
    if (taken) remove_object(o);
}

// FLAG ----------------------------------------------------------------------

namespace {

constexpr fixed16 kFlagFrames = fx_raw(0x30000);  // 3.0

}  // namespace

void flag_setup(GameObject& o) {
    o.x += px(5);
    o.showing_stats = 0;
    int total = 0;
    for (bool taken : fruit_taken) total += taken ? 1 : 0;
    o.fruit_total = total;
}

void flag_draw(GameObject& o) {
    const fixed16 f = clock_fraction(5);
    o.sprite = px(kTileFlag) + fx_mod(f, kFlagFrames);
    host_sprite(fx_to_int(o.sprite), fx_to_int(o.x), fx_to_int(o.y), false);
    if (o.showing_stats) {
        char text[16];
        host_rect_fill(32, 2, 96, 31, 0);
        host_sprite(kTileFruit, 55, 6, false);
        format_text(text, sizeof text, "x%i", o.fruit_total);
        host_print(text, 64, 9, 7);
        draw_clock(49, 16);
        format_text(text, sizeof text, "deaths:%i", death_count);
        host_print(text, 48, 24, 7);
    } else if (find_overlap(o, PLAYER, kFxZero, kFxZero) != nullptr) {
        host_sound(kSoundFlag);
        sound_cooldown = 30;
        o.showing_stats = 1;
    }
}

// MESSAGE -------------------------------------------------------------------

namespace {

const char kMemorialText[] = "-- torvane mountain --#this memorial to those# perished on the climb";
constexpr int kMemorialLength = static_cast<int>(sizeof kMemorialText) - 1;
static_assert(kMemorialLength == 68, "the typing stops after the text's 68 characters");

// message_text holds an index, not an address, so saved states stay valid
// from one run of the program to the next. There is one text.
constexpr int32_t kMemorialTextIndex = 0;

constexpr fixed16 kTypingStep = fx_raw(0x8000);  // 0.5

}  // namespace

void message_draw(GameObject& o) {
    o.message_text = kMemorialTextIndex;
    if (find_overlap(o, PLAYER, px(4), kFxZero) == nullptr) {
        o.typed = kFxZero;
        o.previous = kFxZero;
        return;
    }
    if (o.typed < px(kMemorialLength)) {
        o.typed += kTypingStep;
        if (o.typed >= o.previous + kFxOne) {
            o.previous += kFxOne;
            host_sound(kSoundTyping);
        }
    }
    const char* text = kMemorialText;
    o.cursor_x = 8;
    o.cursor_y = 96;
    // A half-typed character already shows. The text's end bounds the loop
    // too, since typed comes back from saved states as it was stored.
    for (int i = 0; i < kMemorialLength && px(i) < o.typed; ++i) {
        if (text[i] == '#') {
            o.cursor_x = 8;
            o.cursor_y += 7;
            continue;
        }
        const char letter[2] = {text[i], '\0'};
        host_rect_fill(o.cursor_x - 2, o.cursor_y - 2, o.cursor_x + 7, o.cursor_y + 6, 7);
        host_print(letter, o.cursor_x, o.cursor_y, 0);
        o.cursor_x += 5;
    }
}

// ROOM_TITLE ----------------------------------------------------------------

namespace {

constexpr int kTitleBlankDraws = 5;
constexpr int kTitleLastDraw = -30;

void draw_room_name() {
    if (room_col == 3 && room_row == 1) {
        host_print("old site", 48, 62, 7);
    } else if (room_number() == kSummitRoom) {
        host_print("summit", 52, 62, 7);
    } else {
        const int metres = wrapping_mul(wrapping_add(room_number(), 1), 100);
        char text[16];
        format_text(text, sizeof text, "%i m", metres);
        host_print(text, metres < 1000 ? 54 : 52, 62, 7);
    }
}

}  // namespace

void room_title_setup(GameObject& o) { o.delay = kTitleBlankDraws; }

void room_title_draw(GameObject& o) {
    const int old_delay = count_down(o.delay);
    if (old_delay <= kTitleLastDraw) {
        remove_object(o);
        return;
    }
    if (old_delay > 0) return;
    host_rect_fill(24, 58, 104, 70, 0);
    draw_room_name();
    draw_clock(4, 4);
}
