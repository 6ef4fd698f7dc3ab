// The game's flow: reset to the title, building rooms from the map, moving
// on, and the per-frame step.
#include "rooms.h"

#include <stdio.h>

#include "collision.h"
#include "facts/rooms.h"
#include "facts/sounds.h"
#include "facts/tiles.h"
#include "host_calls.h"
#include "random.h"
#include "state.h"

namespace {

// The title room's place in the grid, found from its room number so the two can never disagree.
constexpr int kTitleCol = room_column(kTitleRoom), kTitleRow = room_row_of(kTitleRoom);
// The clock only counts seconds while the room number is at most this, so the summit and the title
// never add time.
constexpr int kLastTimedRoom = kLastPlayedRoom;

// Each cloud gets x and y in [0, 128), a speed in [1, 5) and a width in [32, 64), drawn in that
// order, so the seed fixes every cloud.
void roll_clouds() {
    for (Cloud& c : clouds) {
        c.x = random_below(fx_from_int(128));
        c.y = random_below(fx_from_int(128));
        c.speed = kFxOne + random_below(fx_from_int(4));
        c.width = fx_from_int(32) + random_below(fx_from_int(32));
    }
}

void roll_ambient_particles() {
    for (Particle& p : ambient_particles) {
        p.active = 0;
        p.x = random_below(fx_from_int(128));
        p.y = random_below(fx_from_int(128));
        // A draw in [0, 5) divided by 4 lies in [0, 1.25), so the floor makes size 0 for most
        // draws and 1 only for draws of 4 or more.
        p.size = fx_floor(random_below(fx_from_int(5)) / 4);
        p.drift = fx_raw(0x4000) + random_below(fx_from_int(5));
        p.phase = random_below(kFxOne);
        // Half plus a draw in [0, 1) lies in [0.5, 1.5); its floor is 0 or 1, so the colour is 6
        // or 7.
        p.color = fx_from_int(6) + fx_floor(kFxHalf + random_below(kFxOne));
    }
}

// create_object returns null when it creates nothing, so the direction is only set on an object
// that really exists.
void create_platform(int cx, int cy, fixed16 direction) {
    GameObject* platform = create_object(PLATFORM, fx_from_int(cx * 8), fx_from_int(cy * 8));
    if (platform) platform->direction = direction;
}

// At most one kind has a given tile; gated kinds are refused by create_object.
void create_kind_for_tile(int tile, int cx, int cy) {
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        if (kKindTable[kind].tile == tile) {
            create_object(static_cast<ObjectKind>(kind), fx_from_int(cx * 8), fx_from_int(cy * 8));
            return;
        }
    }
}

// Column by column, top to bottom: this decides the slot order.
void spawn_room_objects() {
    // Column outer, row inner: cell (0, 5) is visited before cell (1, 0), so objects of column 0
    // take the earlier slots.
    for (int cx = 0; cx < kRoomCells; ++cx) {
        for (int cy = 0; cy < kRoomCells; ++cy) {
            const int tile = room_tile(cx, cy);
            if (tile == kTilePlatformLeft)
                create_platform(cx, cy, -kFxOne);
            else if (tile == kTilePlatformRight)
                create_platform(cx, cy, kFxOne);
            else
                create_kind_for_tile(tile, cx, cy);
        }
    }
}

// Only these four rooms change the track when left; leaving any other room keeps the music that is
// playing.
void play_music_for_leaving(int col, int row) {
    if (col == 2 && row == 1)
        host_music(kMusicOldSite, 500, 7);
    else if (col == 3 && row == 1)
        host_music(kMusicUpperClimb, 500, 7);
    else if ((col == 4 && row == 2) || (col == 5 && row == 3))
        host_music(kMusicOldSite, 500, 7);
}

// --- the phases of a step, in order ---

void advance_clock() {
    // One second every 30 steps; seconds wrap at 60 and carry into minutes, which add through
    // unsigned so an overflow wraps instead of being undefined.
    clock_frames = wrapping_add(clock_frames, 1) % 30;
    if (clock_frames == 0 && room_number() <= kLastTimedRoom) {
        clock_seconds = wrapping_add(clock_seconds, 1) % 60;
        if (clock_seconds == 0) clock_minutes = static_cast<int16_t>(static_cast<uint16_t>(clock_minutes) + 1u);
    }
}

// music_delay starts kMusicAfterOrb once, on the step it reaches zero; a delay of zero or less
// does nothing.
void count_down_timers() {
    if (music_delay > 0) {
        --music_delay;
        if (music_delay == 0) host_music(kMusicAfterOrb, 0, 7);
    }
    if (sound_cooldown > 0) --sound_cooldown;
}

// The camera is re-centred every shaking frame, then offset while frames remain.
void apply_screen_shake() {
    // With shake_frames at 3 the first two steps re-centre and then offset the camera; the third
    // brings it to 0 and only re-centres, so a shake always ends with the camera at (0, 0).
    if (shake_frames <= 0) return;
    --shake_frames;
    host_camera(0, 0);
    if (shake_frames > 0) {
        // A draw in [0, 5) less 2 lies in [-2, 3) before it becomes whole pixels.
        const int dx = fx_to_int(random_below(fx_from_int(5)) - fx_from_int(2));
        const int dy = fx_to_int(random_below(fx_from_int(5)) - fx_from_int(2));
        host_camera(dx, dy);
    }
}

// A restart with no delay left stays pending and never fires.
void run_pending_restart() {
    // Once restart_delay reaches 0 the room is rebuilt from the map at the same column and row,
    // clearing the flag first.
    if (!restart_pending || restart_delay <= 0) return;
    --restart_delay;
    if (restart_delay == 0) {
        restart_pending = false;
        enter_room(room_col, room_row);
    }
}

// When an update removes its object (or a new room replaces the pool) the
// slot holds a different object, which is moved and updated at once.
void update_objects() {
    // A removed object leaves its slot inactive, which ends the while loop; a slot refilled by a
    // new room or a new object gets a new id, so it is moved and updated again in the same step.
    for (GameObject& slot : object_pool) {
        while (slot.active) {
            apply_speed(slot);
            const int16_t id = slot.id;
            const ObjectHandler update = kind_info(slot.kind).update;
            if (update) update(slot);
            if (slot.id == id) break;
        }
    }
}

void run_title_start() {
    if (room_number() != kTitleRoom) return;
    // Only the first jump or dash press counts; later presses are ignored while title_starting is
    // set.
    if (!title_starting && (host_button(TORVANE_BUTTON_JUMP) || host_button(TORVANE_BUTTON_DASH))) {
        host_music(kMusicStop, 0, 0);
        title_flash = 50;
        title_starting = true;
        host_sound(kSoundTitleStart);
    }
    if (!title_starting) return;
    const int32_t before = title_flash;
    title_flash = wrapping_add(title_flash, -1);
    // title_flash is 50 before the first decrement, so the values seen in before run 50, 49, …
    // down to -29: the game starts on the 80th step, counting the press.
    if (before <= -29) {
        clock_frames = 0;
        clock_seconds = 0;
        clock_minutes = 0;
        music_delay = 0;
        title_starting = false;
        host_music(kMusicFirstClimb, 0, 7);
        enter_room(0, 0);
    }
}

}  // namespace

void enter_room(int column, int row) {
    dashed_in_room = false;
    key_collected = false;
    // Every slot is marked free before pool_emptied, so the pool's record of which kinds may be
    // live starts over from nothing.
    for (GameObject& slot : object_pool) slot.active = 0;
    pool_emptied();
    room_col = column;
    room_row = row;
    spawn_room_objects();
    // Every room but the title gets a ROOM_TITLE object, created after all the map's objects.
    if (room_number() != kTitleRoom) create_object(ROOM_TITLE, kFxZero, kFxZero);
}

void advance_room() {
    play_music_for_leaving(room_col, room_row);
    // Column 7 is the last of the 8 across, so the next room is column 0 of the following row.
    if (room_col == 7)
        enter_room(0, wrapping_add(room_row, 1));
    else
        enter_room(wrapping_add(room_col, 1), room_row);
}

extern "C" void Torvane_VC_begin(void) {
    if (!host_call_installed())
        fputs("Warning: Torvane_VC_call is NULL.. have you called Torvane_VC_set_call_func()?\n", stderr);
    // The clouds and specks draw from the generator, so the seed must be set before begin for the
    // same sequence to repeat.
    roll_clouds();
    roll_ambient_particles();
    for (bool& taken : fruit_taken) taken = false;
    clock_frames = 0;
    death_count = 0;
    dash_capacity = 1;
    title_starting = false;
    title_flash = 0;
    host_music(kMusicTitle, 0, 7);
    enter_room(kTitleCol, kTitleRow);
}

// While frozen only the clock and timers run.
extern "C" void Torvane_VC_step(void) {
    // The clock and timers run before the freeze check, so they keep counting while frozen.
    advance_clock();
    count_down_timers();
    if (freeze_frames > 0) {
        --freeze_frames;
        return;
    }
    apply_screen_shake();
    run_pending_restart();
    update_objects();
    run_title_start();
}
