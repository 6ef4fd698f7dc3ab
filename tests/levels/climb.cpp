// A headless climber for the room designer: plays button files over the
// built mountain and searches for a way out of a room.
//
//   climb replay FILE                 play a playback file from the title
//                                     (seed 8, jump, 79 idle frames, then
//                                     the file); report rooms, deaths, fruit
//   climb search ROOM [x,y ...]       find buttons that leave the room
//                                     through the top, passing the given
//                                     points in order; ROOM entered fresh.
//                                     CLIMB_SHOW draws the path, CLIMB_DASHES
//                                     sets the dash count, CLIMB_NO_ORB takes
//                                     the big chest away, CLIMB_FRUIT wants
//                                     the fruit too, CLIMB_BEAM widens the
//                                     search (600 states a step)
//   climb chain FIRST LAST DIR [ROUTES]
//                                     play from the title, replaying the
//                                     rooms before FIRST from DIR/rooms and
//                                     searching the rest from the state the
//                                     climb reached; write DIR/rooms/room_NN.txt
//                                     and DIR/full_game.txt
//   climb probe                       jump and dash figures in an open room
//
// It links the game and the scripted test host; it is a design aid, not a
// part of either program.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "rooms.h"
#include "state.h"
#include "test_host.h"
#include "torvane.h"

namespace {

using Block = std::vector<unsigned char>;
using Buttons = std::vector<uint8_t>;

constexpr int kTitleFrames = 80;  // the playback file starts after these

Block save() {
    Block b(Torvane_VC_state_size());
    Torvane_VC_save_state(b.data());
    return b;
}

void load(const Block& b) { Torvane_VC_load_state(b.data()); }

// The scripted host with the shipped map and flags, logging off, and the
// game begun on its title with seed 8.
void fresh_game() {
    TestHost& host = TestHost::get();
    host.reset();
    host.use_mountain_map();
    host.logging = false;
    start_game(8);
}

GameObject* find_kind(int kind) {
    for (GameObject& o : object_pool)
        if (o.active && o.kind == kind) return &o;
    return nullptr;
}

GameObject* player() { return find_kind(PLAYER); }

bool tile_solid(int tile) { return tile >= 0 && tile < 128 && (TestHost::get().flags[tile] & 1); }

// With CLIMB_FRUIT set, a room counts as left only with its fruit taken;
// until then the climber heads for the fruit, or for what hides it.
bool want_fruit() { return getenv("CLIMB_FRUIT") != nullptr; }

const GameObject* fruit_target() {
    const int order[] = {FRUIT, FLY_FRUIT, KEY, CHEST, FAKE_WALL};
    for (int kind : order)
        if (const GameObject* o = find_kind(kind)) return o;
    return nullptr;
}

// In the summit room the goal is the flag, not the top edge.
bool summit_reached() {
    const GameObject* flag = find_kind(FLAG);
    return room_number() == 30 && flag && flag->showing_stats;
}

struct Point {
    int x, y;
};

enum class Outcome { Going, Left, Died };

// One frame; tells whether the room was left or the player died.
Outcome frame(uint8_t buttons, int room, int deaths_before) {
    run_frame(buttons);
    if (room_number() != room) return Outcome::Left;
    if (death_count != deaths_before) return Outcome::Died;
    return Outcome::Going;
}

// A macro: press (jump/dash with a direction) on its first frame, then hold
// the direction for the rest.
struct Action {
    uint8_t first;
    uint8_t rest;
};

std::vector<Action> actions() {
    std::vector<Action> a;
    const uint8_t horizontal[3] = {0, kLeft, kRight};
    for (uint8_t h : horizontal) {
        a.push_back({h, h});
        a.push_back({static_cast<uint8_t>(h | kJump), h});
    }
    const uint8_t dirs[8] = {kUp, kDown, kLeft, kRight, kUp | kLeft, kUp | kRight, kDown | kLeft, kDown | kRight};
    for (uint8_t d : dirs) {
        const uint8_t h = d & (kLeft | kRight);
        a.push_back({static_cast<uint8_t>(d | kDash), h});
    }
    return a;
}

uint64_t mix(uint64_t h, int64_t v) {
    h ^= static_cast<uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// What matters for where the climb can go from here.
uint64_t state_key() {
    uint64_t h = 1469598103934665603ull;
    const GameObject* p = player();
    if (p) {
        h = mix(h, p->x.raw >> 16);
        h = mix(h, p->y.raw >> 16);
        h = mix(h, p->speed_x.raw >> 14);
        h = mix(h, p->speed_y.raw >> 14);
        h = mix(h, p->dashes_left);
        h = mix(h, p->dash_frames > 0 ? p->dash_frames : 0);
        h = mix(h, p->ground_grace > 0);
    } else {
        h = mix(h, -1);
    }
    h = mix(h, dash_capacity);
    h = mix(h, key_collected);
    h = mix(h, player_on_hold);
    h = mix(h, freeze_frames);
    if (room_number() < 30) h = mix(h, fruit_taken[room_number()]);
    for (const GameObject& o : object_pool) {
        if (!o.active) continue;
        switch (o.kind) {
            case FALL_FLOOR: h = mix(h, 100 + o.state); break;
            case BALLOON: h = mix(h, 200 + (o.sprite.raw != 0)); break;
            case SPRING: h = mix(h, 300 + (o.sprite.raw >> 16)); break;
            case BIG_CHEST: h = mix(h, 400 + o.state * 100 + (o.state == 1 ? o.timer : 0)); break;
            case ORB: h = mix(h, 500 + (o.y.raw >> 16)); break;
            case PLATFORM: h = mix(h, 600 + (o.x.raw >> 18)); break;
            case KEY: case CHEST: case FAKE_WALL: case FRUIT: case FLY_FRUIT: h = mix(h, 700 + o.kind); break;
            default: break;
        }
    }
    return h;
}

struct Node {
    Block state;
    Buttons inputs;
    size_t waypoint;
};

struct Candidate {
    size_t parent;
    size_t action;
    size_t waypoint;
    int score;
};

int distance_to(const Point& w) {
    const GameObject* p = player();
    if (!p) return 1 << 20;
    return abs((p->x.raw >> 16) - w.x) + abs((p->y.raw >> 16) - w.y);
}

// Plays one macro from the current state. Returns the outcome and the
// frames played (fewer than k when the room is left).
Outcome play_action(const Action& a, int k, int room, Buttons* out) {
    const int deaths = death_count;
    for (int f = 0; f < k; ++f) {
        const uint8_t b = f == 0 ? a.first : a.rest;
        if (out) out->push_back(b);
        const Outcome o = frame(b, room, deaths);
        if (o != Outcome::Going) return o;
    }
    return Outcome::Going;
}

// Beam search over macros of k frames from the current state; on success
// returns true with the buttons (the state is then just past the exit).
bool search_room(const std::vector<Point>& route, int beam, int max_layers, Buttons& found) {
    const int room = room_number();
    const int k = 4;
    const std::vector<Action> acts = actions();
    // Idle until the player stands in the room.
    Buttons prefix;
    const int deaths0 = death_count;
    for (int i = 0; i < 200 && !player(); ++i) {
        prefix.push_back(0);
        if (frame(0, room, deaths0) != Outcome::Going) return false;
    }
    std::vector<Node> frontier;
    frontier.push_back({save(), prefix, 0});
    std::unordered_set<uint64_t> seen;
    for (int layer = 0; layer < max_layers && !frontier.empty(); ++layer) {
        std::vector<Candidate> cands;
        for (size_t i = 0; i < frontier.size(); ++i) {
            for (size_t a = 0; a < acts.size(); ++a) {
                load(frontier[i].state);
                const GameObject* p = player();
                if ((acts[a].first & kDash) && p && p->dashes_left <= 0) continue;
                Outcome o = play_action(acts[a], k, room, nullptr);
                if (o == Outcome::Died) continue;
                if (summit_reached()) o = Outcome::Left;
                if (o == Outcome::Left) {
                    if (frontier[i].waypoint < route.size()) continue;
                    if (want_fruit() && room < 30 && !fruit_taken[room]) continue;
                    load(frontier[i].state);
                    found = frontier[i].inputs;
                    play_action(acts[a], k, room, &found);
                    return true;
                }
                size_t wp = frontier[i].waypoint;
                if (wp < route.size() && distance_to(route[wp]) <= 6) ++wp;
                const uint64_t key = mix(state_key(), static_cast<int64_t>(wp));
                if (!seen.insert(key).second) continue;
                const GameObject* q = player();
                int score;
                const GameObject* fruit = want_fruit() && room < 30 && !fruit_taken[room] ? fruit_target() : nullptr;
                if (wp < route.size()) {
                    score = distance_to(route[wp]);
                } else if (fruit) {
                    score = distance_to({fruit->x.raw >> 16, fruit->y.raw >> 16}) + 1000;
                } else if (const GameObject* flag = room == 30 ? find_kind(FLAG) : nullptr) {
                    score = distance_to({flag->x.raw >> 16, flag->y.raw >> 16});
                } else {
                    score = q ? (q->y.raw >> 16) : 1000;
                }
                score -= static_cast<int>(wp) * 10000;
                cands.push_back({i, a, wp, score});
            }
        }
        std::stable_sort(cands.begin(), cands.end(),
                         [](const Candidate& x, const Candidate& y) { return x.score < y.score; });
        if (cands.size() > static_cast<size_t>(beam)) cands.resize(static_cast<size_t>(beam));
        std::vector<Node> next;
        next.reserve(cands.size());
        for (const Candidate& c : cands) {
            load(frontier[c.parent].state);
            Node n{{}, frontier[c.parent].inputs, c.waypoint};
            play_action(acts[c.action], k, room, &n.inputs);
            n.state = save();
            next.push_back(std::move(n));
        }
        if (!cands.empty())
            fprintf(stderr, "\rlayer %3d  frontier %5zu  best %5d  wp %zu ", layer, next.size(), cands[0].score,
                    cands[0].waypoint);
        frontier = std::move(next);
    }
    fprintf(stderr, "\n");
    return false;
}

void write_buttons(const std::string& path, const Buttons& b) {
    std::ofstream out(path);
    for (size_t i = 0; i < b.size(); ++i) out << int(b[i]) << (i % 30 == 29 ? ",\n" : ",");
    out << "\n";
}

Buttons read_buttons(const std::string& path) {
    Buttons b;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        exit(2);
    }
    int v;
    while (fscanf(f, "%d,", &v) == 1) b.push_back(static_cast<uint8_t>(v & 0xFF));
    fclose(f);
    return b;
}

void start_title() {
    fresh_game();
    run_frame(kJump);
    for (int i = 1; i < kTitleFrames; ++i) run_frame(0);
}

int fruit_count() {
    int n = 0;
    for (bool t : fruit_taken) n += t;
    return n;
}

int cmd_replay(const std::string& path) {
    const Buttons b = read_buttons(path);
    start_title();
    int room = room_number();
    int deaths = 0;
    size_t entered = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        run_frame(b[i]);
        if (death_count != deaths) {
            printf("frame %zu: died in room %d\n", i, room);
            deaths = death_count;
        }
        if (room_number() != room) {
            printf("room %2d left after %zu frames\n", room, i + 1 - entered);
            room = room_number();
            entered = i + 1;
        }
    }
    // Let the flag be touched if the file ends on it.
    for (int i = 0; i < 5; ++i) run_frame(b.empty() ? 0 : b.back());
    const GameObject* flag = find_kind(FLAG);
    printf("end: room %d, deaths %d, fruit %d, time %02d:%02d:%02d.%02d, flag %s\n", room_number(), death_count,
           fruit_count(), clock_minutes / 60, clock_minutes % 60, clock_seconds, clock_frames,
           flag && flag->showing_stats ? "touched" : "not touched");
    return room_number() == 30 && flag && flag->showing_stats ? 0 : 1;
}

std::vector<Point> parse_points(int argc, char** argv, int from) {
    std::vector<Point> r;
    for (int i = from; i < argc; ++i) {
        Point p{};
        if (sscanf(argv[i], "%d,%d", &p.x, &p.y) == 2) r.push_back(p);
    }
    return r;
}

// Dashes a fresh visit to the room starts with: two after the big chest in
// room 16; CLIMB_DASHES overrides, to check that a room needs what it teaches.
int dashes_for(int room) {
    if (const char* forced = getenv("CLIMB_DASHES")) return atoi(forced);
    return room > 16 ? 2 : 1;
}

// Prints the room with the cells the player's box passed through.
void show_path(int room, const Buttons& inputs) {
    fresh_game();
    dash_capacity = dashes_for(room);
    enter_room(room % 8, room / 8);
    char marks[16][17] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int t = TestHost::get().tile((room % 8) * 16 + x, (room / 8) * 16 + y);
            marks[y][x] = t == 0 ? '.' : (tile_solid(t) ? '#' : t == 1 ? 'P' : '+');
        }
    for (uint8_t b : inputs) {
        run_frame(b);
        if (room_number() != room) break;
        const GameObject* p = player();
        if (!p) continue;
        const int cx = ((p->x.raw >> 16) + 4) / 8, cy = ((p->y.raw >> 16) + 5) / 8;
        if (cx >= 0 && cx < 16 && cy >= 0 && cy < 16) marks[cy][cx] = (b & kDash) ? '*' : 'o';
    }
    for (int y = 0; y < 16; ++y) printf("  %s\n", marks[y]);
}

int cmd_search(int room, const std::vector<Point>& route, int beam) {
    fresh_game();
    dash_capacity = dashes_for(room);
    enter_room(room % 8, room / 8);
    // CLIMB_NO_ORB: take the big chest away, to check a room needs its orb.
    if (getenv("CLIMB_NO_ORB"))
        while (GameObject* chest = find_kind(BIG_CHEST)) remove_object(*chest);
    Buttons found;
    if (!search_room(route, beam, want_fruit() ? 300 : 150, found)) {
        printf("room %d: no way out found\n", room);
        return 1;
    }
    printf("room %d: out in %zu frames\n", room, found.size());
    for (size_t i = 0; i < found.size(); ++i) printf("%d,", found[i]);
    printf("\n");
    if (getenv("CLIMB_SHOW")) show_path(room, found);
    return 0;
}

// Routes file: one line per room, "ROOM x,y x,y ...".
std::vector<std::vector<Point>> read_routes(const std::string& path) {
    std::vector<std::vector<Point>> routes(32);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int room;
        if (!(words >> room) || room < 0 || room >= 32) continue;
        std::string w;
        while (words >> w) {
            Point p{};
            if (sscanf(w.c_str(), "%d,%d", &p.x, &p.y) == 2) routes[static_cast<size_t>(room)].push_back(p);
        }
    }
    return routes;
}

int cmd_chain(int first, int last, const std::string& outdir, const std::string& routes_path, int beam) {
    const std::vector<std::vector<Point>> routes = read_routes(routes_path);
    Buttons all;
    start_title();
    // Reuse the rooms already solved in this directory.
    for (int room = 0; room <= last; ++room) {
        char name[512];
        snprintf(name, sizeof name, "%s/rooms/room_%02d.txt", outdir.c_str(), room);
        Buttons part;
        bool ok = false;
        if (room < first) {
            part = read_buttons(name);
            const int deaths = death_count;
            for (uint8_t b : part)
                if (frame(b, room, deaths) != Outcome::Going) break;
            ok = (room_number() == room + 1 || summit_reached()) && death_count == deaths;
            if (!ok) fprintf(stderr, "room %d: saved slice no longer leaves the room\n", room);
        }
        if (!ok) {
            fprintf(stderr, "room %d: searching\n", room);
            if (!search_room(routes[static_cast<size_t>(room)], beam, 150, part)) {
                fprintf(stderr, "room %d: no way out found\n", room);
                write_buttons(outdir + "/full_game.txt", all);
                return 1;
            }
            write_buttons(name, part);
        }
        fprintf(stderr, "room %d: %zu frames\n", room, part.size());
        all.insert(all.end(), part.begin(), part.end());
    }
    write_buttons(outdir + "/full_game.txt", all);
    return 0;
}

// Open-room figures: jump height and reach, dash reach.
int cmd_probe() {
    fresh_game();
    TestHost& host = TestHost::get();
    // An open room 0: ground on the two lowest rows, the spawn at the left.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) host.set_tile(x, y, y >= 14 ? 32 : 0);
    host.set_tile(0, 13, 1);
    enter_room(0, 0);
    const int deaths = death_count;
    while (!player()) frame(0, 0, deaths);

    for (int i = 0; i < 3; ++i) frame(0, 0, deaths);
    const Block ground = save();
    struct Test {
        const char* what;
        Buttons seq;
    };
    auto repeat = [](uint8_t first, uint8_t rest, int n) {
        Buttons b{first};
        for (int i = 1; i < n; ++i) b.push_back(rest);
        return b;
    };
    const Test tests[] = {
        {"jump straight up", repeat(kJump, 0, 40)},
        {"running jump", repeat(kJump | kRight, kRight, 40)},
        {"dash up", repeat(kDash | kUp, 0, 40)},
        {"dash right", repeat(kDash | kRight, 0, 40)},
        {"dash up-right", repeat(kDash | kUp | kRight, kRight, 40)},
        {"jump then dash up at apex", [] {
             Buttons b{kJump};
             for (int i = 0; i < 9; ++i) b.push_back(0);
             b.push_back(kDash | kUp);
             for (int i = 0; i < 40; ++i) b.push_back(0);
             return b;
         }()},
    };
    for (const Test& t : tests) {
        load(ground);
        GameObject* p = player();
        const int x0 = p->x.raw >> 16, y0 = p->y.raw >> 16;
        int top = y0, far = x0, air_frames = 0;
        bool left_ground = false;
        for (size_t i = 0; i < t.seq.size(); ++i) {
            frame(t.seq[i], 0, deaths);
            p = player();
            if (!p) break;
            const int y = p->y.raw >> 16, x = p->x.raw >> 16;
            top = std::min(top, y);
            if (y < y0) left_ground = true, ++air_frames;
            if (left_ground && y >= y0 && far == x0) far = x;
            if (left_ground && y >= y0) break;
        }
        printf("%-28s rises %3d px, lands %3d px away, %d frames in the air\n", t.what, y0 - top,
               (p ? (p->x.raw >> 16) : far) - x0, air_frames);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    const char* beam_env = getenv("CLIMB_BEAM");
    const int beam = beam_env ? atoi(beam_env) : 600;
    if (cmd == "replay" && argc == 3) return cmd_replay(argv[2]);
    if (cmd == "search" && argc >= 3) return cmd_search(atoi(argv[2]), parse_points(argc, argv, 3), beam);
    if (cmd == "chain" && argc >= 5)
        return cmd_chain(atoi(argv[2]), atoi(argv[3]), argv[4], argc > 5 ? argv[5] : "", beam);
    if (cmd == "probe") return cmd_probe();
    fprintf(stderr,
            "usage: climb replay FILE | climb search ROOM [x,y ...] | climb chain FIRST LAST OUTDIR [ROUTES] | "
            "climb probe\n");
    return 2;
}
