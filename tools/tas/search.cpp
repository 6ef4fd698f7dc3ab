#include "search.h"

#include "facts/buttons.h"
#include "map_data.h"
#include "torvane.h"
#include "windows.h"

#include <stdio.h>
#include <sys/mman.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace tas {

namespace {

constexpr uint16_t kL = 1, kR = 2, kU = 4, kD = 8, kJ = 16, kX = 32;
constexpr int kMaxWords = 24;
// A kept state's step runs at most this many frames (a node counts them in a byte).
constexpr int kMostFramesPerStep = 255;

// Snapshots are compared 8 bytes at a time; the tail word is zero-padded.
constexpr size_t kWords = (kStateSize + 7) / 8;

double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double now_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct alignas(8) PaddedState {
    uint8_t bytes[kWords * 8];
    uint64_t word(size_t i) const {
        uint64_t w;
        memcpy(&w, bytes + i * 8, 8);
        return w;
    }
};

// Every kept state as the runs of 8-byte words where it differs from the
// start state, one after another in one preallocated block.
class DeltaArena {
public:
    // Mapped, not allocated: pages are only taken as states are stored, and a
    // request larger than the machine can map fails cleanly.
    explicit DeltaArena(size_t capacity) : capacity_(capacity) {
        void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(p);
    }
    ~DeltaArena() { munmap(data_, capacity_); }
    DeltaArena(const DeltaArena&) = delete;
    DeltaArena& operator=(const DeltaArena&) = delete;

    // Returns false when the block is full.
    bool put(const PaddedState& root, const PaddedState& s, uint64_t* offset, uint32_t* length) {
        const size_t start = used_;
        size_t i = 0;
        while (i < kWords) {
            if (s.word(i) == root.word(i)) {
                ++i;
                continue;
            }
            // A run ends after two equal words in a row, so short gaps ride along.
            size_t end = i + 1;
            while (end < kWords && !(s.word(end) == root.word(end) &&
                                     (end + 1 >= kWords || s.word(end + 1) == root.word(end + 1))))
                ++end;
            const size_t count = end - i;
            const size_t need = 8 + count * 8;
            if (used_ + need > capacity_) {
                used_ = start;
                return false;
            }
            const uint32_t head[2] = {static_cast<uint32_t>(i), static_cast<uint32_t>(count)};
            memcpy(data_ + used_, head, 8);
            memcpy(data_ + used_ + 8, s.bytes + i * 8, count * 8);
            used_ += need;
            i = end;
        }
        *offset = start;
        *length = static_cast<uint32_t>(used_ - start);
        return true;
    }

    void get(const PaddedState& root, uint64_t offset, uint32_t length, PaddedState& out) const {
        memcpy(out.bytes, root.bytes, sizeof out.bytes);
        const uint8_t* p = data_ + offset;
        const uint8_t* end = p + length;
        while (p < end) {
            uint32_t head[2];
            memcpy(head, p, 8);
            memcpy(out.bytes + static_cast<size_t>(head[0]) * 8, p + 8, static_cast<size_t>(head[1]) * 8);
            p += 8 + static_cast<size_t>(head[1]) * 8;
        }
    }

    // Plain bytes beside the states; false when the block is full.
    bool put_bytes(const void* bytes, size_t size, uint64_t* offset) {
        if (used_ + size > capacity_) return false;
        memcpy(data_ + used_, bytes, size);
        *offset = used_;
        used_ += (size + 7) & ~static_cast<size_t>(7);
        if (used_ > capacity_) used_ = capacity_;
        return true;
    }
    const uint8_t* bytes_at(uint64_t offset) const { return data_ + offset; }

    size_t used() const { return used_; }

private:
    uint8_t* data_ = nullptr;
    size_t capacity_;
    size_t used_ = 0;
};

// Open addressing on 64-bit state hashes; 0 marks an empty cell.
class SeenSet {
public:
    explicit SeenSet(long expected) {
        size_t cap = 1024;
        while (cap < static_cast<size_t>(expected) * 2) cap *= 2;
        cells_.assign(cap, 0);
        mask_ = cap - 1;
    }
    // True when the hash was new.
    bool insert(uint64_t h) {
        h |= 1;
        size_t i = static_cast<size_t>(h) & mask_;
        for (;;) {
            if (cells_[i] == h) return false;
            if (cells_[i] == 0) {
                cells_[i] = h;
                return true;
            }
            i = (i + 1) & mask_;
        }
    }

private:
    std::vector<uint64_t> cells_;
    size_t mask_;
};

struct Node {
    uint64_t delta_offset;
    uint32_t delta_length;
    uint32_t parent;  // index of the parent node; the root is its own parent
    int32_t depth;
    uint16_t word;    // the word that led here
    int16_t deaths;
    uint8_t stage;    // waypoints passed
    uint8_t frames;   // how long the word was held
    // With a window asked for: the edges still watched and their shifted
    // runs (see EdgeBook), in the arena.
    uint64_t book_offset = 0;
    uint32_t book_length = 0;
};

struct QueueEntry {
    double priority;
    uint32_t node;
    bool operator<(const QueueEntry& o) const { return priority > o.priority; }  // smallest first
};

// What decides the future of a state, gathered into a small key. Things
// that only show (smoke, clouds, specks, hair, the clock) are left out.
class KeyBuilder {
public:
    size_t build(const uint8_t* snap) {
        n_ = 0;
        const SnapshotView v(snap);
        put32(v.freeze_frames());
        put8(v.u8(off::restart_pending));
        put32(v.i32(off::dash_capacity));
        put8(v.u8(off::key_collected));
        put8(v.u8(off::player_on_hold));
        const int room = v.room();
        put8(room >= 0 && room < 30 ? v.u8(off::fruit_taken + static_cast<size_t>(room)) : 0);
        for (int s = 0; s < off::slots; ++s) {
            if (!v.object_active(s)) break;  // the pool has no gaps
            const uint8_t* o = v.object(s);
            const int32_t kind = obj_i32(o, off::kind);
            switch (kind) {
                case kPlayer: {
                    put32(kind);
                    for (size_t at : {off::x, off::y, off::remainder_x, off::remainder_y, off::speed_x,
                                      off::speed_y, off::ground_grace, off::jump_buffer, off::dashes_left,
                                      off::dash_frames})
                        put32(obj_i32(o, at));
                    put8(o[off::jump_held]);
                    put8(o[off::dash_held]);
                    put8(o[off::was_grounded]);
                    if (obj_i32(o, off::dash_frames) > 0)
                        for (size_t at : {off::dash_goal_x, off::dash_goal_y, off::dash_step_x, off::dash_step_y})
                            put32(obj_i32(o, at));
                    // A fake wall breaks while the impact count is above 0.
                    const int16_t impact = read_i16(o + off::dash_impact);
                    put8(static_cast<uint8_t>(impact > 0 && impact <= 10 ? impact : 0));
                    break;
                }
                case kPlayerSpawn:
                    put32(kind);
                    for (size_t at : {off::y, off::remainder_y, off::speed_y, off::state, off::delay})
                        put32(obj_i32(o, at));
                    break;
                case kSmoke:
                case kRoomTitle:
                case kLifeUp:
                case kMessage:
                    break;
                case kFruit:
                    put32(kind);  // it bobs; only whether it is still there matters
                    break;
                default:
                    put32(kind);
                    for (size_t at : {off::x, off::y, off::state, off::delay, off::hide_countdown,
                                      off::hidden_frames, off::timer})
                        put32(obj_i32(o, at));
                    put8(o[off::flying]);
                    put8(o[off::showing_stats]);
                    break;
            }
        }
        return n_;
    }
    uint64_t hash(const uint8_t* snap) { return fnv1a64(buf_, build(snap)); }

private:
    void put8(uint8_t v) { buf_[n_++] = v; }
    void put32(int32_t v) {
        memcpy(buf_ + n_, &v, 4);
        n_ += 4;
    }
    uint8_t buf_[64 + off::slots * 64];
    size_t n_ = 0;
};

// Pixels to a target from every cell of the room, through open cells (8
// ways). Rising into a cell with nothing solid below or beside it costs
// more: the climber can only go up for long along walls and from floors.
class DistanceField {
public:
    explicit DistanceField(const SnapshotView& v) {
        const int col = v.room_col(), row = v.room_row();
        const uint8_t* map = Session::map();
        for (int cy = 0; cy < 16; ++cy)
            for (int cx = 0; cx < 16; ++cx) {
                const int mx = col * 16 + cx, my = row * 16 + cy;
                const bool inside = mx >= 0 && mx < kMapColumns && my >= 0 && my < kMapRows;
                const uint8_t tile = inside ? map[my * kMapColumns + mx] : 0;
                open_[cy][cx] = (tile_flag_table[tile & 127] & kFlagSolid) == 0;
                dist_[cy][cx] = kFar;
            }
    }

    // The target: the open cells of the top row.
    void seed_top_row() {
        for (int cx = 0; cx < 16; ++cx)
            if (open_[0][cx]) dist_[0][cx] = 0;
    }
    // The target: the cell holding a pixel of the room.
    void seed_pixel(int x, int y) { dist_[clamp_cell(y / 8)][clamp_cell(x / 8)] = 0; }

    // Dijkstra over 256 cells: a plain scan for the nearest is enough.
    void spread() {
        bool done[16][16] = {};
        for (;;) {
            int best = kFar, bx = -1, by = -1;
            for (int cy = 0; cy < 16; ++cy)
                for (int cx = 0; cx < 16; ++cx)
                    if (!done[cy][cx] && dist_[cy][cx] < best) {
                        best = dist_[cy][cx];
                        bx = cx;
                        by = cy;
                    }
            if (bx < 0) break;
            done[by][bx] = true;
            // Walk outward from the goal: a neighbour n reaches (bx, by) by
            // moving (-dx, -dy); moving up costs more through open air.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = bx + dx, ny = by + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || nx > 15 || ny < 0 || ny > 15 || !open_[ny][nx]) continue;
                    int cost = dx != 0 && dy != 0 ? 11 : 8;
                    if (dy > 0 && !supported(bx, by) && !supported(nx, ny)) cost *= 3;
                    if (dist_[by][bx] + cost < dist_[ny][nx]) dist_[ny][nx] = dist_[by][bx] + cost;
                }
        }
    }

    // Pixels to go from a point of the room.
    double pixels(double x, double y) const {
        const int cx = std::min(15, std::max(0, static_cast<int>(std::floor(x / 8))));
        const int cy = static_cast<int>(std::floor(y / 8));
        if (cy < 0) return 0.0;
        int d = dist_[std::min(15, cy)][cx];
        // Inside a solid cell (squeezed against it): take the best neighbour.
        if (d == kFar)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = std::min(15, cy) + dy;
                    if (nx >= 0 && nx < 16 && ny >= 0 && ny < 16) d = std::min(d, dist_[ny][nx] + 8);
                }
        if (d >= kFar) return 8.0 * 64;
        return d + std::fmod(std::max(0.0, y), 8.0);
    }

private:
    // Something solid right below or beside the cell (the room's edges
    // count as walls).
    bool supported(int cx, int cy) const {
        return cy == 15 || !open_[cy + 1][cx] || cx == 0 || !open_[cy][cx - 1] || cx == 15 || !open_[cy][cx + 1];
    }
    static int clamp_cell(int c) { return std::min(15, std::max(0, c)); }
    static constexpr int kFar = 1 << 20;
    bool open_[16][16];
    int dist_[16][16];
};

// Where the player stands, or will stand once its spawn lands.
bool player_position(const SnapshotView& v, double* x, double* y) {
    int slot = v.find(kPlayer);
    if (slot < 0) slot = v.find(kPlayerSpawn);
    if (slot < 0) return false;
    const uint8_t* p = v.object(slot);
    *x = obj_i32(p, off::x) / 65536.0;
    *y = obj_i32(p, obj_i32(p, off::kind) == kPlayerSpawn ? off::landing_y : off::y) / 65536.0;
    return true;
}

constexpr int kCrowdSide = 160;
int crowd_cell(double x, double y) {
    const int cx = std::min(kCrowdSide - 1, std::max(0, static_cast<int>(x) + 16));
    const int cy = std::min(kCrowdSide - 1, std::max(0, static_cast<int>(y) + 16));
    return cy * kCrowdSide + cx;
}

// Whether anything reads the buttons in the next frame: not while frozen,
// not while the player is held (a big chest opening), not while no player
// stands in the room and none is about to.
bool buttons_read(const SnapshotView& v) {
    if (v.freeze_frames() > 0 || v.u8(off::player_on_hold) != 0) return false;
    if (v.find(kPlayer) >= 0) return true;
    const int spawn = v.find(kPlayerSpawn);
    return spawn >= 0 && obj_i32(v.object(spawn), off::state) == 2;
}

// The words worth trying from a state, into out; returns how many. While
// nothing reads the buttons one word stands for all (out[0] = 0).
// Holding jump or dash only keeps the next press from counting (a held
// jump does not jump higher), so while one is held its words are left out:
// letting go is never worse.
int useful_words(const SnapshotView& v, uint16_t* out) {
    int n = 0;
    if (!buttons_read(v)) {
        out[n++] = 0;
        return n;
    }
    const int slot = v.find(kPlayer);
    bool jump_held = false, dash_held = false, dash_phase = false, can_dash = true;
    if (slot >= 0) {
        const uint8_t* p = v.object(slot);
        jump_held = p[off::jump_held] != 0;
        dash_held = p[off::dash_held] != 0;
        dash_phase = obj_i32(p, off::dash_frames) > 0;
        can_dash = obj_i32(p, off::dashes_left) > 0;
    }
    for (int i = 0; i < kSearchWordCount; ++i) {
        const uint16_t w = kSearchWords[i];
        if ((w & kJ) && jump_held) continue;
        if (w & kX) {
            // A dash phase ignores a new press; without a dash left a press only puffs smoke.
            if (dash_held || dash_phase || !can_dash) continue;
        } else if (dash_phase && (w & (kL | kR))) {
            continue;  // the stick does nothing in a dash phase
        }
        out[n++] = w;
    }
    return n;
}

// With a window asked for, holding on matters: a tap's press cannot come
// later than its release, so besides the useful words the word before may
// go on, and a held jump or dash may stay held while the stick moves.
int window_words(const SnapshotView& v, uint16_t previous, uint16_t* out) {
    int n = useful_words(v, out);
    if (!buttons_read(v)) return n;
    const auto add = [&](uint16_t w) {
        for (int i = 0; i < n; ++i)
            if (out[i] == w) return;
        out[n++] = w;
    };
    add(previous);
    const int slot = v.find(kPlayer);
    if (slot < 0) return n;
    const uint8_t* p = v.object(slot);
    if (p[off::jump_held] != 0)
        for (uint16_t w : {kJ, static_cast<uint16_t>(kJ | kR), static_cast<uint16_t>(kJ | kL)}) add(w);
    if (p[off::dash_held] != 0 && obj_i32(p, off::dash_frames) <= 0)
        for (uint16_t w : {static_cast<uint16_t>(kX | kR), static_cast<uint16_t>(kX | kL)}) add(w);
    return n;
}

}  // namespace

// Nothing and jump first (all a dash phase needs), then the other moves,
// then the dashes.
const uint16_t kSearchWords[] = {0,           kJ,          kR,      kL,      kR | kJ,     kL | kJ,     kX | kU,
                                 kX | kU | kR, kX | kU | kL, kX | kR, kX | kL, kX | kD | kR, kX | kD | kL, kX | kD};
const int kSearchWordCount = static_cast<int>(sizeof kSearchWords / sizeof kSearchWords[0]);

int chosen_hold(const SearchOptions& options) {
    if (options.hold > 0) return options.hold;
    if (options.min_window <= 1) return 1;
    return std::max(kLeastWindowHold, options.min_window);
}

uint64_t future_key(const Snapshot& state) {
    std::unique_ptr<KeyBuilder> keys(new KeyBuilder);
    return keys->hash(state.bytes);
}

bool reached_goal(const SnapshotView& v, int start_room, Goal goal) {
    if (goal == Goal::fruit)
        return start_room >= 0 && start_room < 30 && v.u8(off::fruit_taken + static_cast<size_t>(start_room)) != 0;
    if (start_room == kSummitRoom) return v.summit_flag_touched();
    return v.room() != start_room;
}

bool words_reach_goal(const Snapshot& start, const std::vector<uint16_t>& words, long* frames_used, Goal goal) {
    std::unique_ptr<Snapshot> s(new Snapshot);
    start.load();
    const int room = start.view().room();
    for (size_t i = 0; i < words.size(); ++i) {
        Session::frame(words[i]);
        s->save();
        if (reached_goal(s->view(), room, goal)) {
            if (frames_used != nullptr) *frames_used = static_cast<long>(i + 1);
            return true;
        }
    }
    return false;
}

namespace {

// Where the way must go before the goal counts, in order: one distance
// field per stage, then the goal's, with what remains after each stage added.
// Most stages are points of the room; the orb's two are passed by what the
// game records, since standing where the orb will rest proves nothing.
class RouteMap {
public:
    RouteMap(const SnapshotView& v, int start_room, const SearchOptions& options) {
        // The way out of a room with a closed big chest begins at its orb:
        // without it there is one dash too few.
        const int big_chest = v.find(kBigChest);
        if (options.goal == Goal::exit && big_chest >= 0 && obj_i32(v.object(big_chest), off::state) == BIG_CHEST_CLOSED) {
            const int x = obj_i32(v.object(big_chest), off::x) >> 16, y = obj_i32(v.object(big_chest), off::y) >> 16;
            // Standing in front of it opens it; the orb comes to rest about
            // two cells above where it appears.
            stages_.push_back(Stage{Waypoint{x + 8, y + 12}, Passed::chest_opened});
            stages_.push_back(Stage{Waypoint{x + 8, y - 8}, Passed::orb_taken});
        }
        const int key = v.find(kKey), chest = v.find(kChest);
        bool key_placed = false;
        for (const Waypoint& w : options.waypoints) {
            if (!w.at_key) {
                stages_.push_back(Stage{w, Passed::near});
            } else if (key >= 0 && !key_placed) {
                stages_.push_back(Stage{object_middle(v, key), Passed::key_taken});
                key_placed = true;
            }
        }
        // A chest's fruit: by way of its key, after the waypoints unless
        // they place it.
        if (!key_placed && options.goal == Goal::fruit && key >= 0 && chest >= 0 && v.find(kFruit) < 0 &&
            v.find(kFlyFruit) < 0)
            stages_.push_back(Stage{object_middle(v, key), Passed::key_taken});
        for (const Stage& stage : stages_) {
            fields_.emplace_back(v);
            fields_.back().seed_pixel(stage.at.x, stage.at.y);
            fields_.back().spread();
        }
        fields_.emplace_back(v);
        DistanceField& goal = fields_.back();
        int target = -1;
        if (options.goal == Goal::fruit) {
            // The fruit itself, or what hides it.
            for (int32_t kind : {kFruit, kFlyFruit, kFakeWall, kChest})
                if (target < 0) target = v.find(kind);
        } else if (start_room == kSummitRoom) {
            target = v.find(kFlag);
        }
        if (target >= 0) {
            const Waypoint middle = object_middle(v, target);
            goal.seed_pixel(middle.x, middle.y);
        } else if (options.goal == Goal::exit && start_room != kSummitRoom)
            goal.seed_top_row();
        goal.spread();
        // From each stage on to the goal. A stage still to pass also counts
        // as a stretch of its own, so passing one is progress even where it
        // costs a wait (the big chest holds the player while it opens).
        beyond_.assign(fields_.size(), 0.0);
        for (size_t i = stages_.size(); i-- > 0;)
            beyond_[i] = fields_[i + 1].pixels(stages_[i].at.x, stages_[i].at.y) + beyond_[i + 1] + kStagePixels;
    }

    size_t stages() const { return stages_.size(); }

    static Waypoint object_middle(const SnapshotView& v, int slot) {
        return Waypoint{(obj_i32(v.object(slot), off::x) >> 16) + 4, (obj_i32(v.object(slot), off::y) >> 16) + 4};
    }

    // Distance to the goal, in frames at a brisk climb, by way of the
    // stages from `stage` on.
    double frames_to_goal(const SnapshotView& v, size_t stage) const {
        double x, y;
        if (!player_position(v, &x, &y)) return 200.0;
        return (fields_[stage].pixels(x + 4.0, y + 5.0) + beyond_[stage]) / 2.0;
    }

    // The stage after this state: one further when it has done what the
    // next stage asks.
    size_t advance(const SnapshotView& v, size_t stage) const {
        if (stage >= stages_.size()) return stage;
        return passed(v, stages_[stage]) ? stage + 1 : stage;
    }

private:
    enum class Passed { near, chest_opened, orb_taken, key_taken };
    struct Stage {
        Waypoint at;
        Passed rule;
    };
    static bool passed(const SnapshotView& v, const Stage& stage) {
        const int chest = v.find(kBigChest);
        switch (stage.rule) {
            case Passed::chest_opened:
                return chest < 0 || obj_i32(v.object(chest), off::state) != BIG_CHEST_CLOSED;
            case Passed::orb_taken:
                return chest < 0 || (obj_i32(v.object(chest), off::state) == BIG_CHEST_OPEN && v.find(kOrb) < 0);
            case Passed::key_taken:
                return v.find(kKey) < 0;
            case Passed::near:
                break;
        }
        double x, y;
        if (!player_position(v, &x, &y)) return false;
        return std::fabs(x + 4.0 - stage.at.x) <= kWaypointReach && std::fabs(y + 4.0 - stage.at.y) <= kWaypointReach;
    }

    static constexpr double kStagePixels = 128;
    std::vector<Stage> stages_;
    std::vector<DistanceField> fields_;
    std::vector<double> beyond_;
};

// A route that must keep every edge's timing window at least W frames wide
// (see windows.h): each press or release the route makes is watched, with
// a shifted run for each way it may move (up to W - 1 frames later or
// earlier, every other edge at its frame), stepped beside the route with
// the same words. A shifted run passes once it reaches the goal, or once
// it stands in a state the search counts as the route's own (the same
// future); it fails by dying, leaving the room another way, or being moved
// onto the same button's next edge. An edge with no run of W passing
// shifts around its frame left ends the route there; one with such a run,
// too far back for a new edge to cut it short, is settled and dropped.
//
// A run a frame late often stays a pixel behind all the way to the goal, so
// runs are watched that far: taking one as passing after a while let the
// search spend its states on routes that failed only at the goal, over and
// over. A state is queued by the furthest-behind run it carries, so routes
// whose moved runs keep up come first. The route found is still measured
// as `windows` measures it before it is given.
enum : uint8_t { kShiftOpen = 0, kShiftPasses = 1, kShiftFails = 2 };

struct WatchedEdge {
    int32_t frame = 0;  // the first frame it drives, from the search's start
    uint8_t button = 0;
    uint8_t held_before = 0;  // the button's bit before the edge
    uint8_t shift[2 * kMostSearchedWindow - 1] = {};  // by shift + kMostSearchedWindow - 1
    uint8_t& at(int shift_by) { return shift[shift_by + kMostSearchedWindow - 1]; }
    uint8_t at(int shift_by) const { return shift[shift_by + kMostSearchedWindow - 1]; }
};

// A shifted run as kept with a node: its state is in the arena.
struct KeptShadow {
    uint64_t delta_offset;
    uint32_t delta_length;
    int32_t until;  // moved later: the old bit holds in frames before this
    uint16_t edge;
    int8_t shift;
};

// A run of `window` shifts around 0 with none failing (open ones counting
// as passing unless `open_passes` is false).
bool window_possible(const WatchedEdge& e, int window, bool open_passes) {
    for (int first = -(window - 1); first <= 0; ++first) {
        bool ok = true;
        for (int d = first; d < first + window && ok; ++d) {
            const uint8_t s = e.at(d);
            ok = s == kShiftPasses || (open_passes && s == kShiftOpen);
        }
        if (ok) return true;
    }
    return false;
}

// Best-first search from one start state: states nearest the goal (by the
// route map), least deep and least crowded first.
class RouteSearch {
public:
    RouteSearch(const Snapshot& start, const SearchOptions& options, SearchResult& result)
        : options_(options),
          result_(result),
          root_(new PaddedState()),
          work_(new PaddedState()),
          child_(new PaddedState()),
          arena_(options.arena_mb << 20),
          seen_(options.max_nodes),
          map_(start.view(), start.view().room(), options),
          crowd_(kCrowdSide * kCrowdSide, 0) {
        memcpy(root_->bytes, start.bytes, kStateSize);
        nodes_.reserve(static_cast<size_t>(options.max_nodes) + 1);
        queue_.reserve(static_cast<size_t>(options.max_nodes) + 1);
        const SnapshotView v(root_->bytes);
        const uint8_t stage = static_cast<uint8_t>(map_.advance(v, 0));
        // Watching edges, the word before the start is where the first ones
        // are measured from.
        const uint16_t before = options.min_window > 1 ? options.previous_word : 0;
        nodes_.push_back(Node{0, 0, 0, 0, before, static_cast<int16_t>(v.deaths()), stage, 0});
        seen_.insert(state_key(root_->bytes, stage));
        queue_.push_back(QueueEntry{0.0, 0});
        result_.stored = 1;
    }

    void run() {
        const double t0 = now_seconds();
        double next_report = t0 + 1.0, next_watch = t0 + 0.1;
        const bool timed = options_.progress || static_cast<bool>(options_.watch);
        while (!queue_.empty() && goal_parent_ < 0) {
            const uint32_t index = pop_best();
            if (nodes_[index].depth >= options_.max_frames) {
                ++depth_pruned_;
                continue;
            }
            expand(index);
            if (!timed) continue;
            const double now = now_seconds();
            if (options_.progress && now >= next_report) {
                next_report = now + 1.0;
                report_progress(nodes_[index]);
            }
            if (options_.watch && now >= next_watch) {
                next_watch = now + 0.1;
                result_.arena_used = arena_.used();
                result_.seconds = now - t0;
                if (!options_.watch(result_)) {
                    result_.stopped_by = kStopStopped;
                    break;
                }
            }
        }
        if (goal_parent_ < 0 && result_.stopped_by[0] == '\0')
            result_.stopped_by = depth_pruned_ > 0 ? kStopFrameLimit : kStopExhausted;
        if (goal_parent_ >= 0) trace_route();
        result_.arena_used = arena_.used();
    }

private:
    uint32_t pop_best() {
        std::pop_heap(queue_.begin(), queue_.end());
        const uint32_t index = queue_.back().node;
        queue_.pop_back();
        return index;
    }

    uint64_t state_key(const uint8_t* bytes, size_t stage) {
        return keys_.hash(bytes) ^ (static_cast<uint64_t>(stage) * 0x9E3779B97F4A7C15ull);
    }

    // Tries every useful word from one kept state.
    void expand(uint32_t index) {
        const Node node = nodes_[index];
        ++result_.expanded;
        arena_.get(*root_, node.delta_offset, node.delta_length, *work_);
        const SnapshotView parent_view(work_->bytes);
        {
            double px = 0, py = 0;
            if (player_position(parent_view, &px, &py)) ++crowd_[crowd_cell(px, py)];
        }
        uint16_t words[kMaxWords];
        const bool watched = options_.min_window > 1;
        const int word_count = watched ? window_words(parent_view, node.word, words) : useful_words(parent_view, words);
        // While nothing reads the buttons keep the last word held: the file
        // reads more naturally.
        const bool any_word = !buttons_read(parent_view);
        const int hold = chosen_hold(options_);
        for (int w = 0; w < word_count && goal_parent_ < 0 && !queue_full_; ++w)
            if (watched)
                try_word_watched(index, node, any_word ? node.word : words[w], hold);
            else
                try_word(index, node, any_word ? node.word : words[w], hold);
        if (queue_full_) queue_.clear();
    }

    // Holds one word for the hold's frames from the expanded state, then
    // keeps the state it leads to if it is new. While the player is held (a
    // big chest opening, a second of nothing to decide) the step runs on,
    // so that wait costs one state rather than one per frame, each one more
    // crowded than the last; the step still ends on the hold's beat. The
    // short freezes of a dash are left as they were: bundling them reorders
    // the whole search and made other rooms far slower.
    void try_word(uint32_t index, const Node& node, uint16_t word, int hold) {
        if (node.stage == map_.stages() && hold > 1 && try_word_by_beats(index, node, word, hold)) return;
        Torvane_VC_load_state(work_->bytes);
        size_t stage = node.stage;
        int f = 0;
        for (;;) {
            Session::frame(word);
            Torvane_VC_save_state(child_->bytes);
            ++result_.simulated;
            ++f;
            const SnapshotView v(child_->bytes);
            if (stage == map_.stages() && reached_goal(v, result_.start_room, options_.goal)) {
                goal_parent_ = index;
                goal_word_ = word;
                goal_frames_ = f;
                return;
            }
            if (v.deaths() != node.deaths) return;  // died: no way on from here
            stage = map_.advance(v, stage);
            if (f % hold == 0 && (v.u8(off::player_on_hold) == 0 || f + hold > kMostFramesPerStep)) break;
        }
        keep(index, node, word, stage, f);
    }

    // The same as frame by frame once no stage is left to pass, but the
    // state is saved and looked at only at the end of each beat: a death or
    // the goal within a beat still shows there (deaths only count up; the
    // fruit, the flag or the next room stay), and then the caller runs the
    // word again frame by frame to find its frame. True when done here.
    bool try_word_by_beats(uint32_t index, const Node& node, uint16_t word, int hold) {
        Torvane_VC_load_state(work_->bytes);
        int f = 0;
        for (;;) {
            for (int i = 0; i < hold; ++i) Session::frame(word);
            f += hold;
            result_.simulated += hold;
            Torvane_VC_save_state(child_->bytes);
            const SnapshotView v(child_->bytes);
            if (v.deaths() != node.deaths || reached_goal(v, result_.start_room, options_.goal)) return false;
            if (v.u8(off::player_on_hold) == 0 || f + hold > kMostFramesPerStep) break;
        }
        keep(index, node, word, node.stage, f);
        return true;
    }

    void keep(uint32_t index, const Node& node, uint16_t word, size_t stage, int frames) {
        if (!admit(state_key(child_->bytes, stage))) return;
        Node n = child_node(index, node, word, stage, frames);
        if (!arena_.put(*root_, *child_, &n.delta_offset, &n.delta_length)) return stop(kStopMemoryFull);
        enqueue(n, stage, 0.0);
    }

    // Counts a new state as seen under `key`; false when it was seen
    // already, or when the node limit stops the search.
    bool admit(uint64_t key) {
        if (!seen_.insert(key)) {
            ++result_.duplicates;
            return false;
        }
        if (static_cast<long>(nodes_.size()) >= options_.max_nodes) {
            stop(kStopNodeLimit);
            return false;
        }
        return true;
    }

    Node child_node(uint32_t index, const Node& node, uint16_t word, size_t stage, int frames) const {
        return Node{0, 0, index, node.depth + frames, word, node.deaths, static_cast<uint8_t>(stage),
                    static_cast<uint8_t>(frames)};
    }

    void stop(const char* why) {
        result_.stopped_by = why;
        queue_full_ = true;
    }

    // Queues the state in child_; `lagging` is how far behind it the
    // furthest-behind shifted run it carries stands, in frames to the goal.
    void enqueue(const Node& n, size_t stage, double lagging) {
        nodes_.push_back(n);
        ++result_.stored;
        most_stages_ = std::max(most_stages_, static_cast<int>(stage));
        const SnapshotView v(child_->bytes);
        const double distance = map_.frames_to_goal(v, stage);
        if (distance < result_.closest) {
            result_.closest = distance;
            player_position(v, &result_.closest_x, &result_.closest_y);
        }
        // States where many have already been tried wait their turn.
        double px = 0, py = 0;
        player_position(v, &px, &py);
        const double priority =
            n.depth + options_.weight * (distance + lagging) + options_.crowding * crowd_[crowd_cell(px, py)];
        queue_.push_back(QueueEntry{priority, static_cast<uint32_t>(nodes_.size() - 1)});
        std::push_heap(queue_.begin(), queue_.end());
    }

    void report_progress(const Node& node) const {
        fprintf(stderr,
                "search: %ld expanded, %ld kept, %zu MiB, depth %d, queue %zu, closest %.1f at %.0f,%.0f, "
                "stages passed %d of %zu\n",
                result_.expanded, result_.stored, arena_.used() >> 20, node.depth, queue_.size(), result_.closest,
                result_.closest_x, result_.closest_y, most_stages_, map_.stages());
    }

    // The words from the start to the goal, each repeated for its hold.
    void trace_route() {
        result_.found = true;
        route_words(static_cast<uint32_t>(goal_parent_), goal_word_, goal_frames_, result_.words);
    }

    // The words from the start to node `last`, then `frames` of `word`.
    void route_words(uint32_t last, uint16_t word, int frames, std::vector<uint16_t>& words) const {
        std::vector<uint32_t> chosen;
        for (uint32_t i = last; i != 0; i = nodes_[i].parent) chosen.push_back(i);
        std::reverse(chosen.begin(), chosen.end());
        words.clear();
        for (uint32_t i : chosen) words.insert(words.end(), nodes_[i].frames, nodes_[i].word);
        words.insert(words.end(), static_cast<size_t>(frames), word);
    }

    // --- a window asked for: the route's step, then every shifted run ---

    struct LiveShadow {
        int edge;
        int shift;
        long until;
        uint8_t outcome;
        size_t buffer;
        uint64_t key;
    };

    PaddedState& buffer(size_t i) {
        while (buffers_.size() <= i) buffers_.emplace_back(new PaddedState());
        return *buffers_[i];
    }

    size_t new_shadow(int edge, int shift, long until) {
        live_.push_back(LiveShadow{edge, shift, until, kShiftOpen, live_.size(), 0});
        return live_.size() - 1;
    }

    // The edges and open runs a node carries; their states are kept as
    // the words where they differ from the node's own (in work_).
    void read_book(const Node& node) {
        edges_.clear();
        live_.clear();
        if (node.book_length == 0) return;
        const uint8_t* p = arena_.bytes_at(node.book_offset);
        uint16_t counts[2];
        memcpy(counts, p, sizeof counts);
        p += 8;
        for (int i = 0; i < counts[0]; ++i, p += sizeof(WatchedEdge)) {
            edges_.emplace_back();
            memcpy(&edges_.back(), p, sizeof(WatchedEdge));
        }
        for (int i = 0; i < counts[1]; ++i, p += sizeof(KeptShadow)) {
            KeptShadow k;
            memcpy(&k, p, sizeof k);
            const size_t at = new_shadow(k.edge, k.shift, k.until);
            arena_.get(*work_, k.delta_offset, k.delta_length, buffer(live_[at].buffer));
        }
    }

    // The route's state before `frame` (a frame at or before node `index`'s
    // end) into `state`, and its words from there to the node's end.
    void route_before(uint32_t index, long frame, PaddedState& state, std::vector<uint16_t>& words) {
        std::vector<uint32_t> chain;
        uint32_t i = index;
        while (nodes_[i].depth > frame) {
            chain.push_back(i);
            i = nodes_[i].parent;
        }
        arena_.get(*root_, nodes_[i].delta_offset, nodes_[i].delta_length, state);
        std::vector<uint16_t> all;
        for (size_t c = chain.size(); c-- > 0;) all.insert(all.end(), nodes_[chain[c]].frames, nodes_[chain[c]].word);
        const size_t skip = static_cast<size_t>(frame - nodes_[i].depth);
        Torvane_VC_load_state(state.bytes);
        for (size_t t = 0; t < skip; ++t) {
            Session::frame(all[t]);
            ++result_.simulated;
        }
        Torvane_VC_save_state(state.bytes);
        words.assign(all.begin() + static_cast<long>(skip), all.end());
    }

    // What one frame of a shifted run did.
    uint8_t shadow_frame_outcome(const PaddedState& s, int deaths) const {
        const SnapshotView v(s.bytes);
        if (v.deaths() != deaths) return kShiftFails;
        if (reached_goal(v, result_.start_room, options_.goal)) return kShiftPasses;
        if (v.room() != result_.start_room) return kShiftFails;
        return kShiftOpen;
    }

    // A new edge of button b where the node's word gives way to `word`, at
    // frame `from`, with its runs moved later (from the node's state) and
    // earlier (from the route's state that many frames back, run up to here).
    void add_edge(uint32_t index, const Node& node, uint16_t word, long from, int b) {
        const int window = options_.min_window;
        int previous = -1;
        for (size_t i = 0; i < edges_.size(); ++i)
            if (edges_[i].button == b) previous = static_cast<int>(i);
        if (previous >= 0)
            for (int d = 1; d < window; ++d)
                if (edges_[static_cast<size_t>(previous)].frame + d >= from)
                    edges_[static_cast<size_t>(previous)].at(d) = kShiftFails;  // onto or past this edge
        WatchedEdge e;
        e.frame = static_cast<int32_t>(from);
        e.button = static_cast<uint8_t>(b);
        e.held_before = static_cast<uint8_t>((node.word >> b) & 1u);
        e.at(0) = kShiftPasses;
        const int at = static_cast<int>(edges_.size());
        edges_.push_back(e);
        for (int d = 1; d < window; ++d) {
            const size_t s = new_shadow(at, d, from + d);
            memcpy(buffer(live_[s].buffer).bytes, work_->bytes, sizeof work_->bytes);
        }
        const uint16_t mask = button_bit(b);
        const bool now = ((word >> b) & 1u) != 0;
        for (int k = 1; k < window; ++k) {
            if (from - k < 0 || (previous >= 0 && edges_[static_cast<size_t>(previous)].frame >= from - k)) {
                edges_[static_cast<size_t>(at)].at(-k) = kShiftFails;
                continue;
            }
            const size_t s = new_shadow(at, -k, from);
            PaddedState& state = buffer(live_[s].buffer);
            std::vector<uint16_t> words;
            route_before(index, from - k, state, words);
            Torvane_VC_load_state(state.bytes);
            for (uint16_t w : words) {
                Session::frame(static_cast<uint16_t>(now ? (w | mask) : (w & ~mask)));
                ++result_.simulated;
                Torvane_VC_save_state(state.bytes);
                live_[s].outcome = shadow_frame_outcome(state, node.deaths);
                if (live_[s].outcome != kShiftOpen) break;
            }
        }
    }

    // Runs a shifted run through frames [from, stop) of `word`; open at the
    // end when it neither passed nor failed.
    uint8_t run_shadow(LiveShadow& s, uint16_t word, long from, long stop, int deaths) {
        PaddedState& state = buffer(s.buffer);
        const WatchedEdge& e = edges_[static_cast<size_t>(s.edge)];
        const uint16_t mask = button_bit(e.button);
        const uint16_t moved = static_cast<uint16_t>((word & ~mask) | (e.held_before ? mask : 0));
        Torvane_VC_load_state(state.bytes);
        for (long t = from; t < stop; ++t) {
            Session::frame(t < s.until ? moved : word);
            ++result_.simulated;
            Torvane_VC_save_state(state.bytes);
            const uint8_t outcome = shadow_frame_outcome(state, deaths);
            if (outcome != kShiftOpen) return outcome;
        }
        return kShiftOpen;
    }

    void try_word_watched(uint32_t index, const Node& node, uint16_t word, int hold) {
        Torvane_VC_load_state(work_->bytes);
        size_t stage = node.stage;
        int f = 0;
        bool at_goal = false;
        for (;;) {
            Session::frame(word);
            Torvane_VC_save_state(child_->bytes);
            ++result_.simulated;
            ++f;
            const SnapshotView v(child_->bytes);
            if (stage == map_.stages() && reached_goal(v, result_.start_room, options_.goal)) {
                at_goal = true;
                break;
            }
            if (v.deaths() != node.deaths) return;
            stage = map_.advance(v, stage);
            if (f % hold == 0 && (v.u8(off::player_on_hold) == 0 || f + hold > kMostFramesPerStep)) break;
        }
        const long from = node.depth, end = node.depth + f;
        read_book(node);
        for (int b = 0; b < kGameButtonCount; ++b)
            if (((node.word ^ word) >> b) & 1u) add_edge(index, node, word, from, b);
        // Past the goal the last word is held, as a file's last word is.
        const long stop = at_goal ? end + kWindowGraceFrames : end;
        const uint64_t route_key = at_goal ? 0 : keys_.hash(child_->bytes);
        for (LiveShadow& s : live_) {
            if (s.outcome == kShiftOpen && edges_[static_cast<size_t>(s.edge)].at(s.shift) == kShiftOpen)
                s.outcome = run_shadow(s, word, from, stop, node.deaths);
            if (s.outcome == kShiftOpen && !at_goal && s.until <= end) {
                s.key = keys_.hash(buffer(s.buffer).bytes);
                if (s.key == route_key) s.outcome = kShiftPasses;  // back on the route
            }
            if (s.outcome == kShiftOpen && at_goal) s.outcome = kShiftFails;
            uint8_t& status = edges_[static_cast<size_t>(s.edge)].at(s.shift);
            if (status == kShiftOpen) status = s.outcome;
        }
        for (const WatchedEdge& e : edges_)
            if (!window_possible(e, options_.min_window, !at_goal)) return;
        if (at_goal) {
            finish_if_measured(index, word, f);
            return;
        }
        keep_watched(index, node, word, stage, f, end);
    }

    // The route found by the search's own runs, measured as `windows`
    // measures it; the search ends only when that agrees.
    void finish_if_measured(uint32_t index, uint16_t word, int frames) {
        std::vector<uint16_t> route;
        route_words(index, word, frames, route);
        std::unique_ptr<Snapshot> entry(new Snapshot);
        memcpy(entry->bytes, root_->bytes, kStateSize);
        WindowRoute w;
        w.entry = entry.get();
        w.entry_frame = 0;
        w.first_movable = 0;
        const uint16_t before = options_.previous_word;
        w.word_at = [&route, before](long t) {
            return t < 0 ? before : route[static_cast<size_t>(std::min<long>(t, static_cast<long>(route.size()) - 1))];
        };
        w.room = result_.start_room;
        w.goal = options_.goal;
        const RouteWindows measured = measure_windows(w);
        const int tightest = measured.tightest();
        const int narrowest = tightest < 0 ? 0 : measured.edges[static_cast<size_t>(tightest)].window();
        if (!measured.passed || (tightest >= 0 && narrowest < options_.min_window)) {
            ++result_.rejected;
            return;
        }
        result_.tightest = narrowest;
        goal_parent_ = index;
        goal_word_ = word;
        goal_frames_ = frames;
    }

    // Keeps the state with the edges still watched and their open runs.
    void keep_watched(uint32_t index, const Node& node, uint16_t word, size_t stage, int frames, long end) {
        const int window = options_.min_window;
        std::vector<int> renumber(edges_.size(), -1);
        std::vector<WatchedEdge> kept_edges;
        for (size_t i = 0; i < edges_.size(); ++i) {
            const WatchedEdge& e = edges_[i];
            if (window_possible(e, window, false) && end >= e.frame + window) continue;  // settled
            renumber[i] = static_cast<int>(kept_edges.size());
            kept_edges.push_back(e);
        }
        std::vector<const LiveShadow*> kept_runs;
        for (const LiveShadow& s : live_)
            if (s.outcome == kShiftOpen && renumber[static_cast<size_t>(s.edge)] >= 0) kept_runs.push_back(&s);
        // Keyed by its open edges' frames too, a state would hardly ever be
        // met twice: it counts as seen by its own key and how many shifted
        // runs it still has open (a way keeping more is tried again).
        const uint64_t margin = std::min<uint64_t>(kept_runs.size(), 15);
        if (!admit(state_key(child_->bytes, stage) ^ ((margin + 1) * 0xC2B2AE3D27D4EB4Full))) return;
        Node n = child_node(index, node, word, stage, frames);
        std::vector<uint8_t> book(8);
        const uint16_t counts[2] = {static_cast<uint16_t>(kept_edges.size()), static_cast<uint16_t>(kept_runs.size())};
        memcpy(book.data(), counts, sizeof counts);
        for (const WatchedEdge& e : kept_edges) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
            book.insert(book.end(), p, p + sizeof e);
        }
        // The route keeps a margin while its shifted runs keep up with it:
        // one that falls behind is queued as far from the goal as they are.
        const double own = map_.frames_to_goal(SnapshotView(child_->bytes), stage);
        double lagging = 0.0;
        bool room_left = arena_.put(*root_, *child_, &n.delta_offset, &n.delta_length);
        for (const LiveShadow* s : kept_runs) {
            if (!room_left) break;
            KeptShadow k{0, 0, static_cast<int32_t>(s->until), static_cast<uint16_t>(renumber[static_cast<size_t>(s->edge)]),
                         static_cast<int8_t>(s->shift)};
            const PaddedState& shifted = buffer(s->buffer);
            lagging = std::max(lagging, map_.frames_to_goal(SnapshotView(shifted.bytes), stage) - own);
            room_left = arena_.put(*child_, shifted, &k.delta_offset, &k.delta_length);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&k);
            book.insert(book.end(), p, p + sizeof k);
        }
        if (room_left && book.size() > 8) {
            room_left = arena_.put_bytes(book.data(), book.size(), &n.book_offset);
            n.book_length = static_cast<uint32_t>(book.size());
        }
        if (!room_left) return stop(kStopMemoryFull);
        enqueue(n, stage, lagging);
    }

    const SearchOptions& options_;
    SearchResult& result_;
    std::unique_ptr<PaddedState> root_, work_, child_;
    DeltaArena arena_;
    SeenSet seen_;
    std::vector<Node> nodes_;
    std::vector<QueueEntry> queue_;
    KeyBuilder keys_;
    const RouteMap map_;
    // States expanded per pixel of the room (and a border around it).
    std::vector<uint32_t> crowd_;
    long depth_pruned_ = 0;
    int most_stages_ = 0;  // stages passed by the furthest state kept
    bool queue_full_ = false;
    long goal_parent_ = -1;
    uint16_t goal_word_ = 0;
    int goal_frames_ = 0;
    // With a window asked for: the node being expanded's edges and runs.
    std::vector<WatchedEdge> edges_;
    std::vector<LiveShadow> live_;
    std::vector<std::unique_ptr<PaddedState>> buffers_;
};

}  // namespace

const char* const kStopReasons[] = {kStopFrameLimit, kStopExhausted, kStopNodeLimit, kStopMemoryFull, kStopNotInRoom,
                                    kStopStopped};

const char* stop_reason(const char* text) {
    for (const char* reason : kStopReasons)
        if (strcmp(reason, text) == 0) return reason;
    return "";
}

SearchResult search_exit(const Snapshot& start, const SearchOptions& options) {
    SearchResult result;
    const double t0 = now_seconds(), c0 = cpu_seconds();
    result.start_room = start.view().room();
    if (result.start_room < 0 || result.start_room > kSummitRoom) {
        result.stopped_by = kStopNotInRoom;
        return result;
    }
    {
        std::unique_ptr<GameLinesToStderr> quiet(options.game_lines_to_stderr ? new GameLinesToStderr : nullptr);
        RouteSearch search(start, options, result);
        search.run();
    }
    result.seconds = now_seconds() - t0;
    result.cpu_seconds = cpu_seconds() - c0;
    return result;
}

}  // namespace tas
