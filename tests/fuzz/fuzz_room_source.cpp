// Room sources: any text, as any of the 32 rooms.
//
// Input: the room number in the first byte, then the text.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "room_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int room = data[0] % kRoomCount;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    RoomTiles tiles;
    std::string error;
    if (parse_room(text, "fuzz.txt", room, tiles, error)) {
        for (const auto& row : tiles.tile)
            for (uint8_t t : row)
                if (t > 127) abort();  // the map holds sprite cells only
    } else if (error.rfind("fuzz.txt", 0) != 0) {
        abort();  // every error names the file
    }
    return 0;
}
