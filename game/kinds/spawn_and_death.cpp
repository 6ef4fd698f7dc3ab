// The player's arrival in a room and its death.
#include "kinds.h"

#include <string.h>

#include "climber.h"
#include "host_calls.h"
#include "state.h"

namespace {

// The states go in order: rising, braking, then landed, which hands over to a PLAYER.
enum SpawnState : int32_t { kRising = 0, kBraking = 1, kLanded = 2 };

constexpr fixed16 kSpawnStartY = fx_raw(0x800000);    // 128.0, just below the screen
constexpr fixed16 kRisingSpeed = fx_raw(-0x40000);    // -4.0
// From -4.0 the speed reaches zero after eight braking updates.
constexpr fixed16 kBrakePerUpdate = fx_raw(0x8000);          // 0.5 per update
constexpr fixed16 kBrakeDistance = fx_raw(0x100000);  // 16.0 short of the spot
constexpr fixed16 kStillRising = fx_raw(-0x8000);     // -0.5
constexpr fixed16 kLandingSmokeDrop = fx_raw(0x40000);  // 4.0
constexpr int kHoverUpdates = 3;
constexpr int kLandedUpdates = 5;
constexpr int kLandingShake = 5;
constexpr int kSpriteFlying = 3;
constexpr int kSpriteLanded = 6;

// Also set by kill_player, so the dying update's sounds stay quiet.
constexpr int kDeathSoundCooldown = 12;  // silences what the dying update still does
constexpr int kDeathShake = 10;
constexpr int kRestartDelay = 15;
constexpr fixed16 kBurstCentre = fx_raw(0x40000);  // 4.0
constexpr fixed16 kBurstLife = fx_raw(0xA0000);    // 10.0
constexpr fixed16 kBurstStraight = fx_raw(0x30000);  // 3.0
constexpr fixed16 kBurstDiagonal = fx_raw(139023);   // 2.1213, 3 times the eighth-turn cosine

struct BurstDirection {
    fixed16 speed_x, speed_y;
};
// Clockwise on screen from straight down, one eighth of a turn apart.
constexpr BurstDirection kBurst[kDeathParticleCount] = {
    {kFxZero, kBurstStraight},
    {-kBurstDiagonal, kBurstDiagonal},
    {-kBurstStraight, kFxZero},
    {-kBurstDiagonal, -kBurstDiagonal},
    {kFxZero, -kBurstStraight},
    {kBurstDiagonal, -kBurstDiagonal},
    {kBurstStraight, kFxZero},
    {kBurstDiagonal, kBurstDiagonal},
};

// Snaps to the exact spot, whatever the overshoot.
void land(GameObject& o) {
    o.y = o.landing_y;
    o.speed_y = kFxZero;
    o.speed_x = kFxZero;
    o.state = kLanded;
    o.delay = kLandedUpdates;
    shake_frames = kLandingShake;
    create_object(SMOKE, o.x, o.y + kLandingSmokeDrop);
    host_sound(kSoundLanding);
}

void hand_over(GameObject& o) {
    // Read before removal, since remove_object shifts later records into o's slot.
    const fixed16 x = o.x, y = o.y;
    remove_object(o);
    // The slot just freed guarantees room for the player.
    create_object(PLAYER, x, y);
}

}  // namespace

void player_spawn_setup(GameObject& o) {
    host_sound(kSoundSpawn);
    o.sprite = fx_from_int(kSpriteFlying);
    // The creation position becomes the landing target; the object then starts below the screen.
    o.landing_y = o.y;
    o.start_x = o.x;
    o.y = kSpawnStartY;
    o.speed_y = kRisingSpeed;
    o.state = kRising;
    o.delay = 0;
    o.stops_at_solids = false;  // flies up through the floor
    reset_hair(o, o.x, kSpawnStartY);
}

void player_spawn_update(GameObject& o) {
    switch (o.state) {
        case kRising:
            if (o.y < o.landing_y + kBrakeDistance) {
                o.state = kBraking;
                o.delay = kHoverUpdates;
            }
            break;
        case kBraking: {
            // It brakes from full speed, so it overshoots, hovers, then drops back.
            const fixed16 old = o.speed_y;
            o.speed_y = old + kBrakePerUpdate;
            // Braking goes on while the previous speed is -0.5 or lower. After that it holds at
            // zero for kHoverUpdates updates. Then it keeps the 0.5 added each update until it
            // passes the landing spot.
            if (!(old > kStillRising)) break;
            if (o.delay > 0) {
                o.speed_y = kFxZero;
                o.delay -= 1;
            } else if (o.y > o.landing_y) {
                land(o);
            }
            break;
        }
        case kLanded: {
            // With a delay of 5, old runs 5 down to 0, giving six landed updates before hand_over.
            const int32_t old = count_down(o.delay);
            o.sprite = fx_from_int(kSpriteLanded);
            if (old <= 0) hand_over(o);
            break;
        }
        default:
            break;
    }
}

// Drawn with full dashes.
void player_spawn_draw(GameObject& o) { draw_climber(o, dash_capacity, false); }

void kill_player(GameObject& player) {
    // Copied before anything changes, so the caller can go on working with the player's state.
    memcpy(&scratch_object, &player, sizeof scratch_object);
    sound_cooldown = kDeathSoundCooldown;
    host_sound(kSoundDeath);
    // wrapping_add keeps the count from overflowing.
    death_count = wrapping_add(death_count, 1);
    shake_frames = kDeathShake;
    for (int k = 0; k < kDeathParticleCount; ++k) {
        Particle& d = death_particles[k];
        d.active = true;
        // Each particle starts 4 pixels in, at the player's centre.
        d.x = player.x + kBurstCentre;
        d.y = player.y + kBurstCentre;
        d.life = kBurstLife;
        d.speed_x = kBurst[k].speed_x;
        d.speed_y = kBurst[k].speed_y;
    }
    restart_pending = true;
    restart_delay = kRestartDelay;
    // Removal comes last, after all reads of player.
    remove_object(player);
}
