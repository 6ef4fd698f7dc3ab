// tarnhold-tas chain and probe: re-recording the main path after a room
// changed, and the movement figures a room designer builds with.
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "climb.h"
#include "commands.h"
#include "map_data.h"
#include "playback.h"
#include "process_pool.h"
#include "replay.h"
#include "room_hints.h"
#include "search.h"

namespace tas {

namespace {

const char kChainHelp[] =
    "usage: tarnhold-tas chain [options] FIRST [LAST]\n"
    "\n"
    "Re-records the main path from room FIRST on. Plays the climb from the\n"
    "title: the rooms before FIRST and after LAST (default 30) keep their\n"
    "recorded parts from DIR/rooms/room_NN.txt while those still leave the\n"
    "room through the top without a death; rooms FIRST to LAST, and any whose\n"
    "part no longer works, are searched from the state the climb reached\n"
    "(with their level sources' waypoints). Writes the new parts and\n"
    "DIR/full_game.txt, the parts one after the other.\n"
    "\n"
    "options:\n"
    "  --dir DIR       the recorded climb (default the source tree's\n"
    "                  tests/replays)\n"
    "  --levels DIR    where the room sources are (default the source tree's\n"
    "                  levels/)\n"
    "  --hold K        hold every chosen word for K frames (default 1)\n"
    "  --nodes N       most states one room's search keeps (default 2000000)\n"
    "  --frames N      longest route in one room, in frames (default 900)\n"
    "  --weight W      greed toward the goal, 0 for shortest paths (default 2);\n"
    "                  lower finds faster routes with more states\n"
    "  --help          this text\n"
    "\n"
    "A route found in this build may lean on how its balloons bob, so the\n"
    "new climb is then replayed in both builds (tarnhold-tas and\n"
    "tarnhold-tas-anchored, from this program's folder).\n"
    "\n"
    "exit status: 0 the climb reaches the flag without a death in both\n"
    "builds; 1 a room could not be cleared (the parts of the rooms before it\n"
    "are written, full_game.txt is left as it was), or the written climb\n"
    "fails in a build (the rooms where it dies are named); 2 bad arguments\n"
    "or files\n";

const char kProbeHelp[] =
    "usage: tarnhold-tas probe\n"
    "\n"
    "Jump and dash figures in an open room (ground on the two lowest rows,\n"
    "the arrival at the left): how high each move rises, how far away it\n"
    "lands and how many frames it spends in the air.\n";

// Defaults apply when an option is absent: rooms 0 to the summit, the source tree's folders, and
// SearchOptions' own defaults.
struct ChainCommand {
    int first = 0, last = kLastClimbedRoom;
    std::string dir = default_replay_dir();
    std::string levels = default_levels_dir();
    SearchOptions search;
};

int parse_chain_args(int argc, char** argv, ChainCommand& c) {
    OptionTable t("chain", kChainHelp);
    // The path is stored even when it is not a directory, but the false return makes parse report
    // the error and stop.
    t.value("--dir", "--dir needs a directory that exists", [&c](const char* v) {
        c.dir = v;
        return is_directory(v);
    });
    t.value("--levels", "--levels needs a directory that exists", [&c](const char* v) {
        c.levels = v;
        return is_directory(v);
    });
    t.whole("--hold", 1, 60, &c.search.hold);
    t.whole("--nodes", 1, 50000000L, &c.search.max_nodes);
    t.whole("--frames", 1, 100000, &c.search.max_frames);
    t.number("--weight", 0.0, 1000.0, &c.search.weight);
    t.arguments(2, "FIRST and LAST, no more");
    // A status of 0 or more (help printed or a bad option) ends the command before the rooms are
    // read.
    const int status = t.parse(argc, argv);
    if (status >= 0) return status;
    long first = 0, last = kLastClimbedRoom;
    if (t.plain().empty()) return usage_error("chain", "no first room given");
    // LAST is parsed with FIRST as its lower bound, which enforces FIRST not after LAST. With only
    // FIRST given, LAST stays kLastClimbedRoom.
    if (!parse_long(t.plain()[0], 0, kLastClimbedRoom, &first) ||
        (t.plain().size() > 1 && !parse_long(t.plain()[1], first, kLastClimbedRoom, &last)))
        return usage_error("chain", "FIRST and LAST are rooms from 0 to 30, FIRST not after LAST");
    c.first = static_cast<int>(first);
    c.last = static_cast<int>(last);
    // -1 tells cmd_chain to go on and run the chain.
    return -1;
}

bool write_words(const std::string& path, const std::vector<uint16_t>& words) {
    std::string text;
    format_words(words.data(), words.size(), text);
    // Binary mode writes the text without newline translation, and a failed flush makes the
    // function return false.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// One room's part: the recorded one while it still works and the room is
// not to be searched, otherwise a new one. The game is left where the
// part ends.
bool chain_room(const ChainCommand& c, int room, const Snapshot& entry, std::vector<uint16_t>& part, bool* found) {
    std::string error;
    *found = false;
    // Only rooms from FIRST to LAST are searched outright. Any other room keeps its recorded part
    // while that part still works.
    const bool search = room >= c.first && room <= c.last;
    if (!search) {
        // A part that cannot be read is handled like one that no longer works: the room is
        // searched.
        if (read_room_part(c.dir, room, part, error) && part_clears_room(entry, part)) return true;
        fprintf(stderr, "chain: room %d: its recorded part no longer leaves it; searching\n", room);
    }
    SearchOptions options = c.search;
    if (!room_search_options(c.levels, room, options, error)) {
        command_error("chain", error);
        return false;
    }
    // The search starts from the room's entry snapshot. part_clears_room below replays the result,
    // so the game ends where the new part ends.
    const SearchResult r = search_exit(entry, options);
    fprintf(stderr, "chain: room %d: %s in %zu frames, %ld states kept, %.1f s (%.1f s of processor time)%s%s\n",
            room, r.found ? "cleared" : "not cleared", r.words.size(), r.stored, r.seconds, r.cpu_seconds,
            r.found ? "" : ", stopped by ", r.found ? "" : r.stopped_by);
    // Replaying the found words both confirms that they leave through the top in their last frame
    // and sets the game state that run_chain saves as the next entry.
    if (!r.found || !part_clears_room(entry, r.words)) return false;
    part = r.words;
    *found = true;
    return true;
}

// The whole number after "name": in one line of `replay --json`, or -1.
long json_number(const std::string& line, const char* name) {
    const std::string key = std::string("\"") + name + "\":";
    const size_t at = line.find(key);
    // The key includes the colon, so the number must follow it directly. strtol then reads up to
    // the first non-digit.
    return at == std::string::npos ? -1 : strtol(line.c_str() + at + key.size(), nullptr, 10);
}

// The text between the quotes after "name": in one line of `replay --json`,
// or "".
std::string json_text(const std::string& line, const char* name) {
    const std::string key = std::string("\"") + name + "\":\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size(), to = line.find('"', from);
    // An unterminated value also gives "", the same as a missing key.
    return to == std::string::npos ? "" : line.substr(from, to - from);
}

// unchecked means the build could not be judged (replay failed, or a different map), which is
// separate from a climb that dies.
enum class ClimbCheck { holds, fails, unchecked };

// Replays the climb in one build and says where it goes wrong. A program
// built from other room sources would name rooms that are fine, so its map
// is compared with this program's first.
ClimbCheck climb_holds_in(const char* program, const std::string& file) {
    std::string out;
    // The other build is run as a separate program through sibling_program, and its JSON lines are
    // captured in `out`.
    const int status = run_program({sibling_program(program), "replay", "--json", file}, &out);
    if (status != 0) {
        fprintf(stderr, "chain: %s could not replay %s (status %d)\n", program, file.c_str(), status);
        return ClimbCheck::unchecked;
    }
    std::vector<std::string> lines;
    // The output is split at each '\n'. Text after the last newline does not become a line.
    for (size_t at = 0, end = out.find('\n'); end != std::string::npos; at = end + 1, end = out.find('\n', at))
        lines.push_back(out.substr(at, end - at));
    char own_map[17];
    // 16 hex digits plus the terminator fill own_map's 17 chars, which matches the "map" text the
    // replay prints.
    snprintf(own_map, sizeof own_map, "%016" PRIx64, built_in_map_digest());
    bool summit = false;
    for (const std::string& line : lines) {
        if (line.find("\"type\":\"total\"") == std::string::npos) continue;
        // A total line whose map digest differs means room numbers would not match this program's
        // rooms, so no room is named.
        if (json_text(line, "map") != own_map) {
            fprintf(stderr, "chain: %s was built from other room sources than this program: build both, then check again\n",
                    program);
            return ClimbCheck::unchecked;
        }
        // If several total lines appear, the last one decides the summit.
        summit = line.find("\"summit\":true") != std::string::npos;
    }
    bool deaths = false;
    for (const std::string& line : lines) {
        // Every split line with nonzero deaths names its room, so one replay can report several
        // rooms.
        if (line.find("\"type\":\"split\"") != std::string::npos && json_number(line, "deaths") != 0) {
            deaths = true;
            fprintf(stderr, "chain: %s: the climb dies in room %ld\n", program, json_number(line, "room"));
        }
    }
    if (!summit) fprintf(stderr, "chain: %s: the climb does not reach the flag\n", program);
    // The climb holds only if it reached the flag and no split died.
    return summit && !deaths ? ClimbCheck::holds : ClimbCheck::fails;
}

bool climb_holds_in_both_builds(const std::string& file) {
    bool ok = true, rooms_named = false;
    // Both builds are always replayed, even after the first fails, so all failing rooms get
    // printed.
    for (const char* program : {"tarnhold-tas", "tarnhold-tas-anchored"}) {
        const ClimbCheck check = climb_holds_in(program, file);
        ok = ok && check == ClimbCheck::holds;
        // The hint to re-record is printed only when some build named rooms, not when a check was
        // merely unchecked.
        rooms_named = rooms_named || check == ClimbCheck::fails;
    }
    if (ok) fprintf(stderr, "chain: the climb reaches the flag without a death in both builds\n");
    if (rooms_named) fprintf(stderr, "chain: re-record the rooms named, for instance with another --hold\n");
    return ok;
}

int run_chain(const ChainCommand& c) {
    // parts[n] is room n's part, whether it was recorded or newly found.
    std::vector<std::vector<uint16_t>> parts(kLastClimbedRoom + 1);
    std::unique_ptr<Snapshot> entry(new Snapshot);
    {
        // The lead-in: the climb enters room 0 at its end.
        std::vector<std::unique_ptr<Snapshot>> first;
        std::string broken;
        // With last 0, only the lead-in is played, and its end is room 0's entry.
        climb_entry_states(c.dir, 0, first, broken);
        if (!first[0]) return command_error("chain", broken);
        *entry = *first[0];
    }
    std::vector<bool> found(kLastClimbedRoom + 1, false);
    int cleared = 0;
    for (; cleared <= kLastClimbedRoom; ++cleared) {
        bool new_part = false;
        // A room that can be neither kept nor cleared stops the chain, and `cleared` is left as
        // the count of rooms done.
        if (!chain_room(c, cleared, *entry, parts[static_cast<size_t>(cleared)], &new_part)) break;
        found[static_cast<size_t>(cleared)] = new_part;
        // part_clears_room left the game at the part's end: the next entry.
        entry->save();
    }
    // Only new parts are written, and only for rooms before the one that failed. Kept parts stay
    // as they are on disk.
    for (int room = 0; room < cleared; ++room)
        if (found[static_cast<size_t>(room)] && !write_words(room_part_path(c.dir, room), parts[static_cast<size_t>(room)]))
            return command_error("chain", "cannot write " + room_part_path(c.dir, room));
    // full_game.txt is written only once every room up to the summit is cleared.
    if (cleared <= kLastClimbedRoom) return kExitNo;
    std::vector<uint16_t> all;
    // The parts are joined in room order, from room 0 to the summit.
    for (const std::vector<uint16_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
    if (!write_words(c.dir + "/full_game.txt", all)) return command_error("chain", "cannot write " + c.dir + "/full_game.txt");
    fprintf(stderr, "chain: %zu frames from room 0 to the flag, written to %s\n", all.size(), c.dir.c_str());
    // Success on disk is not enough: the written climb must also hold in both builds for status 0.
    return climb_holds_in_both_builds(c.dir + "/full_game.txt") ? 0 : kExitNo;
}

// Where the player stands, if it does.
bool player_at(int* x, int* y) {
    std::unique_ptr<Snapshot> s(new Snapshot);
    s->save();
    // A negative slot means there is no player object, as before it appears or after it is gone.
    const int slot = s->view().find(kPlayer);
    if (slot < 0) return false;
    *x = obj_i32(s->view().object(slot), off::x) >> 16;
    *y = obj_i32(s->view().object(slot), off::y) >> 16;
    return true;
}

struct Move {
    const char* what;
    std::vector<uint16_t> words;
};

std::vector<uint16_t> press_then(uint16_t first, uint16_t rest, int frames) {
    // frames must be at least 1. press_then(kJump, 0, 3) gives {kJump, 0, 0}.
    std::vector<uint16_t> w(static_cast<size_t>(frames), rest);
    w[0] = first;
    return w;
}

void print_move(const Move& m, const Snapshot& ground) {
    // Each move starts from the same saved ground state, so one move does not affect the next.
    ground.load();
    int x0 = 0, y0 = 0, x = 0, y = 0;
    player_at(&x0, &y0);
    // y grows downward, so the highest point is the smallest y, and the rise is y0 - top.
    int top = y0, air_frames = 0;
    bool left_ground = false, standing = true;
    for (uint16_t w : m.words) {
        Session::frame(w);
        standing = player_at(&x, &y);
        if (!standing) break;
        top = std::min(top, y);
        // Frames count as airborne only while the player is above the start height.
        if (y < y0) left_ground = true, ++air_frames;
        // A move ends once the player comes back to the start height after leaving it. If the
        // player disappears, the loop stops and the last position read is used.
        if (left_ground && y >= y0) break;
    }
    // "away" is the horizontal distance at the frame the loop stopped.
    printf("%-28s rises %3d px, lands %3d px away, %d frames in the air\n", m.what, y0 - top, x - x0, air_frames);
}

int run_probe() {
    uint8_t* map = Session::map();
    // An open room 0: ground on the two lowest rows, the arrival at the left.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) map[y * kMapColumns + x] = y >= 14 ? 32 : 0;
    // Row 13 of the left column gets its own tile value, next to the ground rows.
    map[13 * kMapColumns] = 1;
    std::vector<std::unique_ptr<Snapshot>> entry;
    std::string broken;
    // The entry state of room 0 is taken from the recorded lead-in in the source tree's replay
    // folder.
    climb_entry_states(default_replay_dir(), 0, entry, broken);
    if (!entry[0]) return command_error("probe", broken);
    entry[0]->load();
    int x = 0, y = 0;
    // Up to 300 idle frames are allowed for the player to appear.
    for (int i = 0; i < 300 && !player_at(&x, &y); ++i) Session::frame(0);
    // Three more idle frames pass before the ground state is saved.
    for (int i = 0; i < 3; ++i) Session::frame(0);
    std::unique_ptr<Snapshot> ground(new Snapshot);
    ground->save();
    constexpr uint16_t kRight = 2, kUp = 4, kJump = 16, kDash = 32;
    // The apex move is a jump press and nine idle frames, then dash plus up on the 11th word, then
    // 40 idle frames for the fall.
    std::vector<uint16_t> apex = press_then(kJump, 0, 10);
    apex.push_back(kDash | kUp);
    apex.resize(apex.size() + 40, 0);
    const Move moves[] = {
        {"jump straight up", press_then(kJump, 0, 40)},
        {"running jump", press_then(kJump | kRight, kRight, 40)},
        {"dash up", press_then(kDash | kUp, 0, 40)},
        {"dash right", press_then(kDash | kRight, 0, 40)},
        {"dash up-right", press_then(kDash | kUp | kRight, kRight, 40)},
        {"jump then dash up at apex", apex},
    };
    // Each move prints its own line, in the order of the table.
    for (const Move& m : moves) print_move(m, *ground);
    return 0;
}

}  // namespace

int cmd_chain(int argc, char** argv) {
    ChainCommand c;
    const int status = parse_chain_args(argc, argv, c);
    if (status >= 0) return status;
    // run_chain's searches can allocate many states. Running out of memory is reported with the
    // --nodes value in use, rather than ending the program.
    try {
        return run_chain(c);
    } catch (const std::bad_alloc&) {
        return command_error("chain", "not enough memory for --nodes " + std::to_string(c.search.max_nodes));
    }
}

int cmd_probe(int argc, char** argv) {
    OptionTable t("probe", kProbeHelp);
    // probe registers no options and no plain arguments, so any word other than --help or -h is
    // reported as unknown.
    const int status = t.parse(argc, argv);
    if (status >= 0) return status;
    return run_probe();
}

}  // namespace tas
