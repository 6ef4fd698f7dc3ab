// Springs, balloons, smoke puffs, moving platforms and falling floors: the
// objects that shape how the player moves through a room.
#include "collision.h"
#include "facts/tiles.h"
#include "host_calls.h"
#include "kinds.h"
#include "random.h"
#include "state.h"

namespace {

constexpr fixed16 kSmokeRise = fx_raw(-6553);          // -0.1
constexpr fixed16 kSmokeDrift = fx_raw(0x4CCC);        // 0.3
constexpr fixed16 kSmokeDriftSpread = fx_raw(0x3333);  // 0.2
constexpr fixed16 kSmokeFrameStep = fx_raw(0x3333);    // 0.2
constexpr fixed16 kSmokeFirstSprite = fx_raw(0x1D0000);  // 29.0
constexpr fixed16 kSmokeGoneSprite = fx_raw(0x200000);   // 32.0

constexpr fixed16 kSpringReady = fx_from_int(kTileSpring);
constexpr fixed16 kSpringCompressed = fx_from_int(kTileSpring + 1);
constexpr fixed16 kSpringLaunchSpeed = fx_raw(-0x30000); // -3.0
constexpr fixed16 kSpringKeepSpeedX = fx_raw(0x3333);    // 0.2
constexpr int kSpringCompressedUpdates = 10;
constexpr int kSpringHideAfter = 15;
constexpr int kSpringHiddenUpdates = 60;

constexpr fixed16 kBalloonPresent = fx_from_int(kTileBalloon);
constexpr fixed16 kBobStep = fx_raw(0x28F);            // 0.01
constexpr int kBalloonAwayUpdates = 60;

constexpr int kFloorCrumbleUpdates = 15;
constexpr int kFloorGoneUpdates = 60;

constexpr fixed16 kPlatformSpeed = fx_raw(0xA666);  // 0.65
constexpr fixed16 kPlatformLeftWrap = fx_raw(-0x100000);  // -16.0
constexpr fixed16 kPlatformRightWrap = fx_raw(0x800000);  // 128.0



}  // namespace

// SMOKE ---------------------------------------------------------------------

void smoke_setup(GameObject& o) {
    o.sprite = kSmokeFirstSprite;
    o.speed_y = kSmokeRise;
    o.speed_x = kSmokeDrift + random_below(kSmokeDriftSpread);
    o.x += random_below(px(2)) - kFxOne;
    o.y += random_below(px(2)) - kFxOne;
    o.flip_x = random_chance();
    o.flip_y = random_chance();
    o.stops_at_solids = 0;
}

void smoke_update(GameObject& o) {
    o.sprite += kSmokeFrameStep;
    if (o.sprite >= kSmokeGoneSprite) remove_object(o);
}

// SPRING --------------------------------------------------------------------

void spring_setup(GameObject& o) {
    o.hide_countdown = 0;
    o.hidden_frames = 0;
}

namespace {

void launch_player(GameObject& spring, GameObject& p) {
    spring.sprite = kSpringCompressed;
    p.y = spring.y - px(4);
    p.speed_x = fx_mul(p.speed_x, kSpringKeepSpeedX);
    p.speed_y = kSpringLaunchSpeed;
    p.dashes_left = dash_capacity;
    spring.delay = kSpringCompressedUpdates;
    spawn_smoke(spring.x, spring.y);
    // The launch kicks away the floor the spring stands on.
    if (GameObject* floor = find_overlap(spring, FALL_FLOOR, kFxZero, kFxOne)) crumble_floor(*floor);
    play_sound_if_allowed(kSoundSpring);
}

}  // namespace

void spring_update(GameObject& o) {
    if (o.hidden_frames > 0) {
        if (o.hidden_frames-- == 1) {
            o.sprite = kSpringReady;
            o.delay = 0;
        }
    } else if (o.sprite == kSpringReady) {
        GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero);
        // A player passing upward goes through without a launch.
        if (p != nullptr && p->speed_y >= kFxZero) launch_player(o, *p);
    } else if (o.delay > 0) {
        if (o.delay-- == 1) o.sprite = kSpringReady;
    }
    if (o.hide_countdown > 0) {
        if (o.hide_countdown-- == 1) {
            o.hidden_frames = kSpringHiddenUpdates;
            o.sprite = kFxZero;
        }
    }
}

// BALLOON -------------------------------------------------------------------

void balloon_setup(GameObject& o) {
    o.bob_phase = random_below(kFxOne);
    o.home = o.y;
    o.timer = 0;
    o.hitbox_x = -1;
    o.hitbox_y = -1;
    o.hitbox_w = 10;
    o.hitbox_h = 10;
}

namespace {

void float_balloon(GameObject& o) {
    o.bob_phase += kBobStep;
#if defined(ANCHORED_BALLOONS)
    // Hangs still at home; the box covers the whole band a bobbing balloon
    // would sweep, home - 3 to home + 11.
    o.hitbox_x = -1;
    o.hitbox_y = -3;
    o.hitbox_w = 10;
    o.hitbox_h = 14;
#else
    o.y = o.home + fx_sin(o.bob_phase) * 2;
#endif
}

}  // namespace

void balloon_update(GameObject& o) {
    if (o.sprite == kBalloonPresent) {
        float_balloon(o);
        GameObject* p = find_overlap(o, PLAYER, kFxZero, kFxZero);
        // A player with every dash still in hand leaves the balloon alone.
        if (p != nullptr && p->dashes_left < dash_capacity) {
            play_sound_if_allowed(kSoundBalloonPopped);
            spawn_smoke(o.x, o.y);
            p->dashes_left = dash_capacity;
            o.sprite = kFxZero;
            o.timer = kBalloonAwayUpdates;
        }
    } else if (o.timer > 0) {
        --o.timer;
    } else {
        play_sound_if_allowed(kSoundBalloonOrFloorBack);
        spawn_smoke(o.x, o.y);
        o.sprite = kBalloonPresent;
    }
}

void balloon_draw(GameObject& o) {
    if (o.sprite != kBalloonPresent) return;
    const int string_frame = fx_to_int(o.bob_phase * 8) % 3;
    host_sprite(13 + string_frame, fx_to_int(o.x), fx_to_int(o.y + px(6)), false);
    host_sprite(fx_to_int(o.sprite), fx_to_int(o.x), fx_to_int(o.y), false);
}

// FALL_FLOOR ----------------------------------------------------------------

namespace {
enum FloorState : int32_t { kFloorSolid = 0, kFloorCrumbling = 1, kFloorGone = 2 };
}  // namespace

void fall_floor_setup(GameObject& o) { o.state = kFloorSolid; }

void crumble_floor(GameObject& floor) {
    if (floor.state != kFloorSolid) return;
    play_sound_if_allowed(kSoundFloorCrumbles);
    floor.state = kFloorCrumbling;
    floor.delay = kFloorCrumbleUpdates;
    spawn_smoke(floor.x, floor.y);
    // A spring on the floor drops out of sight a little after the floor.
    if (GameObject* spring = find_overlap(floor, SPRING, kFxZero, -kFxOne))
        spring->hide_countdown = kSpringHideAfter;
}

void fall_floor_update(GameObject& o) {
    switch (o.state) {
        case kFloorSolid:
            // Standing on it or pushing against a side breaks it; a bump from
            // below does not.
            if (find_overlap(o, PLAYER, kFxZero, -kFxOne) != nullptr ||
                find_overlap(o, PLAYER, -kFxOne, kFxZero) != nullptr ||
                find_overlap(o, PLAYER, kFxOne, kFxZero) != nullptr)
                crumble_floor(o);
            break;
        case kFloorCrumbling:
            if (count_down(o.delay) <= 1) {
                o.state = kFloorGone;
                o.delay = kFloorGoneUpdates;
                o.touchable = 0;
            }
            break;
        case kFloorGone:
            // It only comes back into a free place; the countdown runs on
            // below zero while the player stands there.
            if (count_down(o.delay) <= 1 && find_overlap(o, PLAYER, kFxZero, kFxZero) == nullptr) {
                play_sound_if_allowed(kSoundBalloonOrFloorBack);
                o.state = kFloorSolid;
                o.touchable = 1;
                spawn_smoke(o.x, o.y);
            }
            break;
        default:
            break;
    }
}

void fall_floor_draw(GameObject& o) {
    if (o.state == kFloorGone) return;
    int sprite = kTileFallFloor;
    if (o.state == kFloorCrumbling) sprite += wrapping_sub(kFloorCrumbleUpdates, o.delay) / 5;
    host_sprite(sprite, fx_to_int(o.x), fx_to_int(o.y), false);
}

// PLATFORM ------------------------------------------------------------------

void platform_setup(GameObject& o) {
    o.x -= px(4);
    o.stops_at_solids = 0;
    o.hitbox_w = 16;
    o.previous = o.x;
}

namespace {

// Moves the rider by the platform's travel; a rider that stops at solids is
// moved pixel by pixel and left at the first wall.
void carry_rider(GameObject& p, fixed16 d) {
    if (!p.stops_at_solids) {
        p.x += d;
        return;
    }
    const fixed16 step = fx_sign(d);
    // Whole pixels only; the fraction of the travel is not carried.
    const int pixels = fx_to_int(fx_abs(d));
    for (int i = 1; i <= pixels; ++i) {
        if (blocked_at(p, step, kFxZero)) {
            p.speed_x = kFxZero;
            p.remainder_x = kFxZero;
            return;
        }
        p.x += step;
    }
}

}  // namespace

void platform_update(GameObject& o) {
    o.speed_x = fx_mul(o.direction, kPlatformSpeed);
    if (o.x < kPlatformLeftWrap)
        o.x = kPlatformRightWrap;
    else if (o.x > kPlatformRightWrap)
        o.x = kPlatformLeftWrap;
    if (find_overlap(o, PLAYER, kFxZero, kFxZero) == nullptr) {
        if (GameObject* p = find_overlap(o, PLAYER, kFxZero, -kFxOne)) carry_rider(*p, o.x - o.previous);
    }
    o.previous = o.x;
}

void platform_draw(GameObject& o) {
    // Drawn one pixel above its box.
    const int y = fx_to_int(o.y - kFxOne);
    host_sprite(kTilePlatformLeft, fx_to_int(o.x), y, false);
    host_sprite(kTilePlatformRight, fx_to_int(o.x + px(8)), y, false);
}
