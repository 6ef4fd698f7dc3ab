// torvane_mapgen <levels dir> <output .cpp>: converts the room sources into
// the map source the host links. Writes nothing when a room is bad.
#include <stdio.h>

#include <fstream>
#include <string>

#include "line_buffered.h"
#include "room_source.h"

int main(int argc, char** argv) {
    line_buffered_logs();
    if (argc != 3) {
        fprintf(stderr, "usage: %s <levels dir> <output .cpp>\n", argc > 0 ? argv[0] : "torvane_mapgen");
        return 2;
    }
    static uint8_t map[kMountainBytes];
    std::string error;
    if (!build_mountain(argv[1], map, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string source = mountain_source(map);
    // Write beside the target and rename, so a failed write never leaves a
    // half file that the build would take as up to date.
    const std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out) {
            fprintf(stderr, "%s: cannot write\n", temp.c_str());
            return 1;
        }
    }
    if (rename(temp.c_str(), argv[2]) != 0) {
        fprintf(stderr, "%s: cannot replace\n", argv[2]);
        return 1;
    }
    return 0;
}
