// Savestate slots: the game's state block, the host state that lives
// outside it (camera, palette, music), the picture, and the movie's words up
// to the slot's frame. Slots go to and come from files beside the movie.
#ifndef STUDIO_SLOT_H
#define STUDIO_SLOT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "movie.h"

namespace studio {

constexpr int kSlotCount = 10;
constexpr int kPaletteEntries = 16;
// The picture at console resolution, 128 x 128 pixels of red, green, blue.
constexpr size_t kSlotPictureBytes = 128 * 128 * 3;

// What the host draws with that is not in the game's state block.
struct HostView {
    int32_t camera_x = 0;
    int32_t camera_y = 0;
    uint8_t palette[kPaletteEntries][3] = {};
    int32_t music = -1;  // music slot playing, -1 none
};

struct Slot {
    long frame = -1;  // frames run when saved; -1: empty
    std::vector<uint16_t> words;   // the movie's words before that frame
    std::vector<uint8_t> state;    // Torvane_VC_save_state's block
    HostView host;
    std::vector<uint8_t> picture;  // kSlotPictureBytes, or empty
    bool used() const { return frame >= 0; }
};

// A number that changes whenever a slot of one build cannot be loaded into
// another: the build (plain or anchored), the state block's size, the map and
// the tile flags.
uint64_t build_fingerprint(Build build);

// The slot as file bytes, ending in a checksum.
std::vector<uint8_t> encode_slot(const Slot& slot, Build build);
// Checks everything before anything is kept: the file's mark and version,
// the build, the state size, the fingerprint, the frame against the number
// of words, the sizes of every part and the checksum. A message on failure.
bool decode_slot(const uint8_t* data, size_t size, Build build, Slot& out, std::string& error);

// "MOVIE.slotN" beside the movie.
std::string slot_path(const std::string& movie_path, int n);
bool write_slot_file(const std::string& path, const Slot& slot, Build build, std::string& error);
// False with a message naming the file when it cannot be read or checked.
bool read_slot_file(const std::string& path, Build build, Slot& out, std::string& error);

}  // namespace studio

#endif
