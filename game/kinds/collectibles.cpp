// The room's fruit in its four guises (in the open, on wings, behind a fake
// wall, in a locked chest), the key, and the "1000" that rises where a fruit
// was taken. These sounds ignore the cooldown and set it themselves.
#include "collision.h"
#include "facts/tiles.h"
#include "host_calls.h"
#include "kinds.h"
#include "random.h"
#include "state.h"

namespace {

constexpr fixed16 kFruitBobHeight = fx_raw(0x28000);  // 2.5
constexpr int kFruitBobPeriod = 40;

constexpr fixed16 kWingStartPhase = fx_raw(0x8000);   // 0.5
constexpr fixed16 kWingPhaseStep = fx_raw(0xCCC);     // 0.05
constexpr fixed16 kFlyAwaySpeed = fx_raw(-0x38000);   // -3.5
constexpr fixed16 kFlyAwayAccel = fx_raw(0x4000);     // 0.25
constexpr fixed16 kFlownOffTop = fx_raw(-0x100000);   // -16.0
constexpr int kFlapSoundAfter = 8;

constexpr fixed16 kLifeupRise = fx_raw(-0x4000);      // -0.25
constexpr fixed16 kLifeupBlinkStep = fx_raw(0x8000);  // 0.5
constexpr int kLifeupUpdates = 30;

constexpr fixed16 kWallBounce = fx_raw(0x18000);      // 1.5

constexpr fixed16 kKeyMidSprite = fx_raw(0x98000);    // 9.5
constexpr int kKeyTurnSprite = 10;

constexpr int kChestShakeUpdates = 20;



// The fruit is gone once taken: refill, fanfare, mark the room, show "1000".
void take_fruit(GameObject& fruit, GameObject& p) {
    p.dashes_left = dash_capacity;
    sound_cooldown = 20;
    host_sound(kSoundFruit);
    const int room = room_number();
    // Only the played rooms have a flag; a fruit anywhere else is taken
    // without a mark.
    if (room >= 0 && room < kRoomsPlayed) fruit_taken[room] = true;
    create_object(LIFEUP, fruit.x, fruit.y);
    remove_object(fruit);
}

}  // namespace

// FRUIT ---------------------------------------------------------------------

void fruit_setup(GameObject& o) {
    o.home = o.y;
    o.bob_time = kFxZero;
}

void fruit_update(GameObject& o) {
    if (GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero)) {
        take_fruit(o, *p);
        return;
    }
    o.bob_time += kFxOne;
    o.y = o.home + fx_mul(fx_sin(o.bob_time / kFruitBobPeriod), kFruitBobHeight);
}

// FLY_FRUIT -----------------------------------------------------------------

void fly_fruit_setup(GameObject& o) {
    o.home = o.y;
    o.flying = 0;
    o.wing_phase = kWingStartPhase;
    o.stops_at_solids = 0;
    o.flap_sound_delay = kFlapSoundAfter;
}

void fly_fruit_update(GameObject& o) {
    bool gone = false;
    if (o.flying) {
        if (o.flap_sound_delay > 0 && o.flap_sound_delay-- == 1) {
            sound_cooldown = 20;
            host_sound(kSoundWings);
        }
        o.speed_y = fx_approach(o.speed_y, kFlyAwaySpeed, kFlyAwayAccel);
        gone = o.y < kFlownOffTop;
    } else {
        // The first dash anywhere in the room scares it off.
        if (dashed_in_room) o.flying = 1;
        o.wing_phase += kWingPhaseStep;
        o.speed_y = fx_sin(o.wing_phase) / 2;
    }
    if (GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero))
        take_fruit(o, *p);
    else if (gone)
        remove_object(o);  // lost for this visit; the room brings it back
}

void fly_fruit_draw(GameObject& o) {
    int wing = 45;
    if (!o.flying && fx_sin(o.wing_phase) < kFxZero) wing = o.y > o.home ? 47 : 46;
    const int wing_y = fx_to_int(o.y - px(2));
    host_sprite(wing, fx_to_int(o.x - px(6)), wing_y, true);
    host_sprite(fx_to_int(o.sprite), fx_to_int(o.x), fx_to_int(o.y), false);
    host_sprite(wing, fx_to_int(o.x + px(6)), wing_y, false);
}

// LIFEUP --------------------------------------------------------------------

void lifeup_setup(GameObject& o) {
    o.speed_y = kLifeupRise;
    o.lifetime = kLifeupUpdates;
    o.x -= px(2);
    o.y -= px(4);
    o.blink = kFxZero;
    o.stops_at_solids = 0;
}

void lifeup_update(GameObject& o) {
    if (count_down(o.lifetime) <= 1) remove_object(o);
}

void lifeup_draw(GameObject& o) {
    o.blink += kLifeupBlinkStep;
    host_print("1000", fx_to_int(o.x - px(2)), fx_to_int(o.y), 7 + fx_to_int(o.blink) % 2);
}

// FAKE_WALL -----------------------------------------------------------------

namespace {

void set_hitbox(GameObject& o, int x, int y, int w, int h) {
    o.hitbox_x = x;
    o.hitbox_y = y;
    o.hitbox_w = w;
    o.hitbox_h = h;
}

}  // namespace

void fake_wall_update(GameObject& o) {
    // A dash breaks it from one pixel away; between updates it is a plain
    // 16 x 16 block.
    set_hitbox(o, -1, -1, 18, 18);
    GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero);
    if (p == nullptr || p->dash_impact <= 0) {
        set_hitbox(o, 0, 0, 16, 16);
        return;
    }
    p->speed_x = -fx_mul(fx_sign(p->speed_x), kWallBounce);
    p->speed_y = -kWallBounce;
    p->dash_frames = -1;
    sound_cooldown = 20;
    host_sound(kSoundBreakOpen);
    spawn_smoke(o.x, o.y);
    spawn_smoke(o.x + px(8), o.y);
    spawn_smoke(o.x, o.y + px(8));
    spawn_smoke(o.x + px(8), o.y + px(8));
    create_object(FRUIT, o.x + px(4), o.y + px(4));
    remove_object(o);
}

void fake_wall_draw(GameObject& o) {
    const int left = fx_to_int(o.x), right = fx_to_int(o.x + px(8));
    const int top = fx_to_int(o.y), bottom = fx_to_int(o.y + px(8));
    host_sprite(kTileFakeWall, left, top, false);
    host_sprite(kTileFakeWall + 1, right, top, false);
    host_sprite(kTileFakeWall + kSheetCellsAcross, left, bottom, false);
    host_sprite(kTileFakeWall + kSheetCellsAcross + 1, right, bottom, false);
}

// KEY -----------------------------------------------------------------------

void key_update(GameObject& o) {
    const int old_frame = fx_to_int(o.sprite);
    o.sprite = kKeyMidSprite + fx_sin(clock_fraction(30));
    // It turns over each time the spin reaches its edge-on frame.
    if (fx_to_int(o.sprite) == kKeyTurnSprite && old_frame != kKeyTurnSprite) o.flip_x = !o.flip_x;
    if (find_overlap(o, PLAYER, kFxZero, kFxZero) != nullptr) {
        host_sound(kSoundKey);
        sound_cooldown = 10;
        remove_object(o);
        key_collected = true;
    }
}

// CHEST ---------------------------------------------------------------------

void chest_setup(GameObject& o) {
    o.x -= px(4);
    o.home = o.x;
    o.timer = kChestShakeUpdates;
}

void chest_update(GameObject& o) {
    if (!key_collected) return;
    const int old_timer = count_down(o.timer);
    o.x = o.home - kFxOne + random_below(px(3));
    if (old_timer <= 1) {
        sound_cooldown = 20;
        host_sound(kSoundBreakOpen);
        create_object(FRUIT, o.x, o.y - px(4));
        remove_object(o);
    }
}
