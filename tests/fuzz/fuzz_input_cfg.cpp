// The input configuration file: any bytes read as the file.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ControllerMapping map[kControllerMapSize];
    default_controller_map(map);
    // fmemopen refuses an empty buffer; an empty file is one byte of nothing.
    static const uint8_t kEmpty = 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : &kEmpty), size ? size : 1, "r");
    if (!file) return 0;
    const int count = read_input_cfg(file, map);
    fclose(file);
    if (count < 0 || count > kMaxControllerMappings) abort();
    if (map[count].action != INPUT_NONE) abort();
    for (int i = 0; i < count; ++i)
        if (map[i].action > INPUT_PAUSE) abort();
    return 0;
}
