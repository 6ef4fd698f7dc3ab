// The climber: running, jumping, wall jumps and the dash (its look is in climber.cpp).
#include "kinds.h"

#include "climber.h"
#include "collision.h"
#include "host_calls.h"
#include "random.h"
#include "rooms.h"
#include "state.h"

namespace {

// Steps for run_normal_phase, which eases speed_x toward the held direction times 1.0 with
// fx_approach. Air control is used whenever the player is off the ground. Ice only counts while
// standing on it.
constexpr fixed16 kAccelGround = fx_raw(0x9999);    // 0.6
constexpr fixed16 kAccelIce = fx_raw(0x0CCC);       // 0.05
constexpr fixed16 kAccelAir = fx_raw(0x6666);       // 0.4
// Above this run speed, input is ignored and speed eases back by kOverspeedDecel. A wall jump's
// 2.0 push therefore decays toward 1.0 before steering returns.
constexpr fixed16 kMaxRun = fx_raw(0x10000);        // 1.0
constexpr fixed16 kOverspeedDecel = fx_raw(0x2666); // 0.15
// Gravity halves to kGravityApex while the vertical speed is within 0.15 of zero, so the player
// hangs briefly at the top of a jump.
constexpr fixed16 kGravity = fx_raw(0x35C2);        // 0.21
constexpr fixed16 kGravityApex = fx_raw(0x1AE1);    // 0.105
constexpr fixed16 kApexSpeed = fx_raw(0x2666);      // 0.15
constexpr fixed16 kMaxFall = fx_raw(0x20000);       // 2.0
// Fall speed limit while pressing into a non-ice wall, in place of kMaxFall.
constexpr fixed16 kMaxFallSliding = fx_raw(0x6666); // 0.4
constexpr fixed16 kJumpSpeed = fx_raw(-0x20000);    // -2.0
constexpr fixed16 kWallJumpPush = fx_raw(0x20000);  // 2.0
constexpr fixed16 kWallJumpReach = fx_raw(0x30000); // 3.0
constexpr fixed16 kDashStraight = fx_raw(0x50000);  // 5.0
constexpr fixed16 kDashDiagonal = fx_raw(0x38914);  // 3.5355, 5.0 times the root of one half
constexpr fixed16 kDashStill = fx_raw(0x10000);     // 1.0
// After a dash, each axis eases back to 2.0 in its own direction, or to 0 on an axis the dash did
// not use. Upward this is cut to 1.5 by kDashUpGoalFactor.
constexpr fixed16 kDashGoal = fx_raw(0x20000);      // 2.0
constexpr fixed16 kDashUpGoalFactor = fx_raw(0xC000); // 0.75
constexpr fixed16 kDashStep = fx_raw(0x18000);      // 1.5
// On a diagonal dash both axes use the reduced step. A straight dash of 5.0 falls toward 2.0 by
// 1.5 a step: 3.5, then 2.0.
constexpr fixed16 kDashStepReduced = fx_raw(0x10F86); // 1.0606
constexpr fixed16 kRunPhaseStep = fx_raw(0x4000);   // 0.25
constexpr fixed16 kSlideSmokeRoll = fx_raw(0xA0000);  // 10.0
constexpr fixed16 kSlideSmokeBelow = fx_raw(0x20000); // 2.0: one slide update in five puffs
constexpr fixed16 kFallOutY = fx_raw(0x800000);     // 128.0
constexpr fixed16 kTopExitY = fx_raw(-0x40000);     // -4.0
constexpr fixed16 kFeetSmokeDrop = fx_raw(0x40000); // 4.0
constexpr fixed16 kSideSmokeReach = fx_raw(0x60000); // 6.0

// Set to 6 on each grounded update and lowered on each airborne one. A ground jump still works for
// five airborne updates after leaving a ledge.
constexpr int kGroundGraceUpdates = 6;
// A press counts as 4 on its own update, then 3, 2 and 1, so a jump is tried for four updates in
// all. Tries happen only outside a dash.
constexpr int kJumpBufferUpdates = 4;
// The dash phase runs for the four updates after the one that starts it.
constexpr int kDashUpdates = 4;
// Set when a dash starts and lowered, wrapping, on every update.
constexpr int16_t kDashImpact = 10;
constexpr int kDashFreezeFrames = 2;
constexpr int kDashShakeFrames = 6;


// Running cycles from kSpriteStand through the three sprites after it.
constexpr int kSpriteStand = 1;
constexpr int kSpriteAir = 3;
constexpr int kSpriteWall = 5;
constexpr int kSpriteLookDown = 6;
constexpr int kSpriteLookUp = 7;

// Drawing: the player stays on screen sideways.
constexpr fixed16 kClampLeft = fx_raw(-0x10000);   // -1.0
constexpr fixed16 kClampRight = fx_raw(0x790000);  // 121.0


// Lowers a 16-bit counter by one, wrapping from -32768 to 32767.
int16_t decrement_wrapping(int16_t v) {
    // Going through uint16_t keeps the wrap defined instead of overflowing a signed value. For
    // example, -32768 becomes 32767.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(v) - 1u));
}

// Right wins if both are held.
int horizontal_input() {
    if (host_button(TORVANE_BUTTON_RIGHT)) return 1;
    if (host_button(TORVANE_BUTTON_LEFT)) return -1;
    return 0;
}

// Up is negative because y grows downward; up wins if both are held.
int vertical_input() {
    if (host_button(TORVANE_BUTTON_UP)) return -1;
    if (host_button(TORVANE_BUTTON_DOWN)) return 1;
    return 0;
}

void start_dash(GameObject& p, int input_x) {
    create_object(SMOKE, p.x, p.y);
    // Only called while dashes_left > 0, so the count never goes below zero here.
    p.dashes_left -= 1;
    p.dash_frames = kDashUpdates;
    dashed_in_room = true;
    p.dash_impact = kDashImpact;

    const int h = input_x;
    const int v = vertical_input();
    if (h != 0 && v != 0) {
        p.speed_x = kDashDiagonal * h;
        p.speed_y = kDashDiagonal * v;
    } else if (h != 0) {
        p.speed_x = kDashStraight * h;
        p.speed_y = kFxZero;
    } else if (v != 0) {
        p.speed_x = kFxZero;
        p.speed_y = kDashStraight * v;
    } else {
        // With no direction held the dash is a short shove the way the player faces.
        p.speed_x = p.flip_x ? -kDashStill : kDashStill;
        p.speed_y = kFxZero;
    }
    play_sound_if_allowed(kSoundDash);
    freeze_frames = kDashFreezeFrames;
    shake_frames = kDashShakeFrames;

    // fx_sign gives a zero goal on an unused axis. For an up-right dash the speed is (3.5355,
    // -3.5355), the goal (2.0, -1.5), and both steps 1.0606. A still dash at 1.0 speeds up toward
    // 2.0.
    p.dash_goal_x = fx_mul(kDashGoal, fx_sign(p.speed_x));
    p.dash_goal_y = fx_mul(kDashGoal, fx_sign(p.speed_y));
    p.dash_step_x = kDashStep;
    p.dash_step_y = kDashStep;
    if (p.speed_y < kFxZero) p.dash_goal_y = fx_mul(p.dash_goal_y, kDashUpGoalFactor);
    if (p.speed_y != kFxZero) p.dash_step_x = kDashStepReduced;
    if (p.speed_x != kFxZero) p.dash_step_y = kDashStepReduced;
}

void jump(GameObject& p) {
    // A ground jump clears ground_grace, so the grace window cannot give a second jump in the air.
    if (p.ground_grace > 0) {
        play_sound_if_allowed(kSoundJump);
        p.jump_buffer = 0;
        p.ground_grace = 0;
        p.speed_y = kJumpSpeed;
        create_object(SMOKE, p.x, p.y + kFeetSmokeDrop);
        return;
    }
    // A wall on the left wins over one on the right.
    int wall = 0;
    // Walls are looked for 3 pixels to each side.
    if (blocked_at(p, -kWallJumpReach, kFxZero))
        wall = -1;
    else if (blocked_at(p, kWallJumpReach, kFxZero))
        wall = 1;
    if (wall == 0) return;  // the press stays buffered
    play_sound_if_allowed(kSoundWallJump);
    p.jump_buffer = 0;
    p.speed_y = kJumpSpeed;
    // The push is away from the wall and is over kMaxRun, so steering stays off until it decays.
    p.speed_x = kWallJumpPush * -wall;
    // The dust is left out against ice.
    if (!ice_contact(p, kWallJumpReach * wall, kFxZero))
        create_object(SMOKE, p.x + kSideSmokeReach * wall, p.y);
}

void run_normal_phase(GameObject& p, int input_x, bool on_ground, bool on_ice, bool dash_pressed) {
    const fixed16 accel = !on_ground ? kAccelAir : on_ice ? kAccelIce : kAccelGround;
    // Overspeed decays toward a magnitude of 1.0 in the current direction, whatever is held.
    if (fx_abs(p.speed_x) > kMaxRun)
        p.speed_x = fx_approach(p.speed_x, fx_sign(p.speed_x), kOverspeedDecel);
    else
        p.speed_x = fx_approach(p.speed_x, kFxOne * input_x, accel);
    // Facing only changes while moving.
    if (p.speed_x != kFxZero) p.flip_x = p.speed_x < kFxZero;

    fixed16 max_fall = kMaxFall;
    const fixed16 gravity = fx_abs(p.speed_y) <= kApexSpeed ? kGravityApex : kGravity;

    // Pressing into a wall that is not ice slows the fall and scrapes off dust.
    if (input_x != 0 && blocked_at(p, kFxOne * input_x, kFxZero) && !ice_contact(p, kFxOne * input_x, kFxZero)) {
        max_fall = kMaxFallSliding;
        if (random_below(kSlideSmokeRoll) < kSlideSmokeBelow)
            create_object(SMOKE, p.x + kSideSmokeReach * input_x, p.y);
    }
    // Gravity only while airborne.
    if (!on_ground) p.speed_y = fx_approach(p.speed_y, max_fall, gravity);

    // The jump comes after gravity, so its speed is not reduced this update. The dash comes after
    // the jump, so a dash pressed on the same update overrides it.
    if (p.jump_buffer > 0) jump(p);

    if (dash_pressed) {
        if (p.dashes_left > 0) {
            start_dash(p, input_x);
        } else {
            play_sound_if_allowed(kSoundDashRefused);
            create_object(SMOKE, p.x, p.y);
        }
    }
}

int choose_sprite(const GameObject& p, int input_x, bool on_ground) {
    // With no horizontal input the wall test is made at zero offset.
    if (!on_ground) return blocked_at(p, kFxOne * input_x, kFxZero) ? kSpriteWall : kSpriteAir;
    if (host_button(TORVANE_BUTTON_DOWN)) return kSpriteLookDown;
    if (host_button(TORVANE_BUTTON_UP)) return kSpriteLookUp;
    // The run frames need both motion and a held direction; sliding to a stop shows the standing
    // sprite.
    if (p.speed_x != kFxZero && (host_button(TORVANE_BUTTON_LEFT) || host_button(TORVANE_BUTTON_RIGHT)))
        return kSpriteStand + fx_to_int(p.run_phase) % 4;
    return kSpriteStand;
}

}  // namespace

void player_setup(GameObject& o) {
    // A 6 by 5 box inside the 8 by 8 cell, 1 in from the left and 3 down.
    o.hitbox_x = 1;
    o.hitbox_y = 3;
    o.hitbox_w = 6;
    o.hitbox_h = 5;
    o.jump_held = false;
    o.dash_held = false;
    o.ground_grace = 0;
    o.jump_buffer = 0;
    o.dashes_left = dash_capacity;
    o.dash_frames = 0;
    o.dash_impact = 0;
    o.dash_goal_x = kFxZero;
    o.dash_goal_y = kFxZero;
    o.dash_step_x = kFxZero;
    o.dash_step_y = kFxZero;
    o.run_phase = kFxZero;
    // False, so the first grounded update after setup puts out landing smoke.
    o.was_grounded = false;
    reset_hair(o, o.x, o.y);
}

void player_update(GameObject& o) {
    // Set while the big chest opens; the whole update, input included, is skipped.
    if (player_on_hold) return;
    const int input_x = horizontal_input();

    // A killed player leaves the pool, but the rest of this update still runs
    // on its copy: the smoke, random draws and dash freeze it causes remain.
    GameObject* self = &o;
    if (spike_contact(o.x + fx_from_int(o.hitbox_x), o.y + fx_from_int(o.hitbox_y), fx_from_int(o.hitbox_w),
                      fx_from_int(o.hitbox_h), o.speed_x, o.speed_y) ||
        o.y > kFallOutY) {
        kill_player(o);
        // remove_object shifts later records down, so o's slot may now hold another object. The
        // copy that kill_player made is used instead.
        self = &scratch_object;
    }
    GameObject& p = *self;

    // Ground means solid one pixel below.
    const bool on_ground = blocked_at(p, kFxZero, kFxOne);
    const bool on_ice = ice_contact(p, kFxZero, kFxOne);
    if (on_ground && !p.was_grounded) create_object(SMOKE, p.x, p.y + kFeetSmokeDrop);

    const bool jump_down = host_button(TORVANE_BUTTON_JUMP);
    // Edge detection: holding the button does not re-buffer a jump.
    const bool jump_pressed = jump_down && !p.jump_held;
    p.jump_held = jump_down;
    if (jump_pressed)
        p.jump_buffer = kJumpBufferUpdates;
    else if (p.jump_buffer > 0)
        p.jump_buffer -= 1;

    const bool dash_down = host_button(TORVANE_BUTTON_DASH);
    const bool dash_pressed = dash_down && !p.dash_held;
    p.dash_held = dash_down;

    if (on_ground) {
        p.ground_grace = kGroundGraceUpdates;
        // The refill sound plays only when a dash was actually spent.
        if (p.dashes_left < dash_capacity) {
            play_sound_if_allowed(kSoundRefill);
            p.dashes_left = dash_capacity;
        }
    } else if (p.ground_grace > 0) {
        p.ground_grace -= 1;
    }

    p.dash_impact = decrement_wrapping(p.dash_impact);

    // The dash phase starts on the update after start_dash.
    if (p.dash_frames > 0) {
        // The dash eases back to its goal speed; no steering, gravity or jumps meanwhile.
        create_object(SMOKE, p.x, p.y);
        p.dash_frames -= 1;
        p.speed_x = fx_approach(p.speed_x, p.dash_goal_x, p.dash_step_x);
        p.speed_y = fx_approach(p.speed_y, p.dash_goal_y, p.dash_step_y);
    } else {
        run_normal_phase(p, input_x, on_ground, on_ice, dash_pressed);
    }

    p.run_phase += kRunPhaseStep;
    p.sprite = fx_from_int(choose_sprite(p, input_x, on_ground));

    // Returning here keeps p from being written after the pool is rebuilt.
    if (p.y < kTopExitY && room_number() <= kLastPlayedRoom) {
        advance_room();  // the pool is rebuilt: p is gone
        return;
    }
    p.was_grounded = on_ground;
}

void player_draw(GameObject& o) {
    // The clamp is applied in the draw handler, and hitting it also stops sideways motion.
    if (o.x < kClampLeft || o.x > kClampRight) {
        o.x = o.x < kClampLeft ? kClampLeft : kClampRight;
        o.speed_x = kFxZero;
    }
    // The dashes left are passed so the look can reflect them.
    draw_climber(o, o.dashes_left, o.flip_x != 0);
}
