// The tool's own headless host: tiles and flags from a map it holds, the
// buttons from one word, every drawing call dropped unless a painter is
// attached. One game per process, so this is one static instance too.
#ifndef TAS_SESSION_H
#define TAS_SESSION_H

#include <stdarg.h>
#include <stdint.h>

#include <string>

#include "facts/playback.h"
#include "snapshot_view.h"
#include "state_image.h"

namespace tas {

// Whether the linked game's state block has the size this tool reads; when
// not, why not, in words.
bool state_size_matches(unsigned game_size, std::string& why);

// Receives every call that is not a tile, flag or button question.
using Painter = int (*)(int code, va_list args);

// The game reports a full object pool with a line on standard output,
// where this tool writes its words, tables and JSON. While one of these
// lives, that line goes to standard error instead.
class GameLinesToStderr {
public:
    GameLinesToStderr();
    ~GameLinesToStderr();
    GameLinesToStderr(const GameLinesToStderr&) = delete;
    GameLinesToStderr& operator=(const GameLinesToStderr&) = delete;

private:
    int saved_stdout_;
};

// What the host heard during the last frame that comes with every change
// of room, death count or the summit flag: entering a room reads each of its
// 256 cells, a death plays its sound, touching the flag plays its own.
struct FrameSigns {
    int tile_reads = 0;
    bool death_or_flag_sound = false;
    bool room_deaths_or_flag_may_change() const {
        return tile_reads >= kRoomCells * kRoomCells || death_or_flag_sound;
    }
};

struct Session {
    // Installs the callback, keeps the pristine state, loads the shipped map.
    // A game whose state block is not the size the tool reads is refused:
    // the message goes to standard error and the process ends with status 2.
    static void install();
    // The map the game sees; starts as the shipped mountain.
    static uint8_t* map();
    static void set_painter(Painter painter);
    // Pristine state, the seed, begin: what the host does at start-up and
    // on a reset.
    static void start(uint32_t seed = kPlaybackSeed);
    // This host answers the game again (another was installed meanwhile),
    // its state left as it is.
    static void attach();
    // One frame with the given button word: step, then render.
    static void frame(uint16_t word);
    static const FrameSigns& last_frame_signs();
    static void set_buttons(uint16_t word);
    static const uint8_t* pristine();
};

// A copy of the whole game state, read through its layout.
struct Snapshot : StateImage {
    SnapshotView view() const { return SnapshotView(bytes); }
};

}  // namespace tas

#endif
