// The asset sources: sprite sheets, the font, the sound table and scores.
//
// Input: the first byte picks the reader ('s' sprites, 'f' font, 'e'
// effects, anything else a score), the rest is the file. Readers refuse a
// faulty source with a SourceError naming the file; any other way out is a
// finding.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "music.h"
#include "sheet.h"
#include "sounds.h"
#include "text_source.h"

namespace {

const std::string& scratch_path() {
    static const std::string path = "/tmp/torvane-fuzz-source-" + std::to_string(getpid()) + ".txt";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string& path = scratch_path();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size > 1 && fwrite(data + 1, 1, size - 1, file) != size - 1) abort();
    fclose(file);
    try {
        switch (data[0]) {
            case 's': {
                static assetgen::SpriteSheet sheet;
                sheet = assetgen::SpriteSheet{};
                assetgen::read_sprite_source(path, sheet);
                break;
            }
            case 'f':
                assetgen::read_font_source(path);
                break;
            case 'e':
                assetgen::read_sound_table(path);
                break;
            default:
                assetgen::read_score(path);
                break;
        }
    } catch (const assetgen::SourceError& e) {
        if (strncmp(e.what(), path.c_str(), path.size()) != 0) abort();  // the message names the file
    }
    return 0;
}
