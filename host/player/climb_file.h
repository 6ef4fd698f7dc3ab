// The kept climb: the game's state block when the player quit, the state of
// the moment the room was entered (for retrying it), and the music playing,
// in one file with a checksum. A file that is short, long, of another size of
// state or whose checksum fails is damaged and never loaded.
#ifndef TORVANE_CLIMB_FILE_H
#define TORVANE_CLIMB_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "facts/state_layout.h"

struct KeptClimb {
    uint8_t state[kStateSize];
    uint8_t room_arrival[kStateSize];
    int32_t music_track = -1;  // the track the game last asked for, -1 for none
};

enum class ClimbFileStatus { missing, loaded, damaged };

// The kept climb as bytes, the same whether a file or a browser's storage
// keeps them.
constexpr size_t kClimbBytes = 16 + 4 + 4 + 2 * kStateSize + 4;  // magic, state size, music, states, checksum
void encode_climb(const KeptClimb& climb, uint8_t out[kClimbBytes]);
// False when the bytes are damaged (why, in error); climb is then undefined.
bool decode_climb(const uint8_t* bytes, size_t size, KeptClimb& climb, std::string& error);

// The checksum the bytes end with: CRC-32 (the one of zip and PNG).
uint32_t climb_checksum(const uint8_t* bytes, size_t n);

// Writes the climb beside path and renames it over path. False with a reason
// on failure.
bool write_climb_file(const char* path, const KeptClimb& climb, std::string& error);

// Reads path into climb. Damaged: why, in error; climb is then undefined.
ClimbFileStatus read_climb_file(const char* path, KeptClimb& climb, std::string& error);

// Moves a damaged file aside to path + ".damaged" (replacing an older one).
bool set_damaged_file_aside(const char* path);

// What the counters and the continue notice show, read from a state block.
struct ClimbFacts {
    int room = 0;             // 0..31; 30 the summit, 31 the title
    int minutes = 0, seconds = 0;
    int deaths = 0;
    int fruit_taken = 0;      // in the rooms played so far, this one included
    int fruit_offered = 0;    // rooms with fruit among those passed, this one included
};

// The rooms holding a fruit (a fruit, a winged fruit, a chest or a breakable
// wall that hides one), from the tile map.
void rooms_with_fruit(const uint8_t* map, bool out[kRoomsPlayed]);

ClimbFacts read_climb_facts(const uint8_t* state, const bool fruit_rooms[kRoomsPlayed]);

// "12:03", or "1:02:03" past the hour.
std::string clock_text(int minutes, int seconds);

// The retry of a room, with a death's rules for the clock: the arrival state
// with the clock of now running on and one death more.
void retry_state(const uint8_t* now, const uint8_t* arrival, uint8_t* out);

#endif
