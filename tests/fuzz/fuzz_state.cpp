// A state block of any bytes, loaded and played for a few frames on a host
// that checks every call and draws it on the real console.
//
// Input: the block (missing bytes read as zero), then one button byte per
// frame, at most kMaxFrames.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "checking_host.h"
#include "torvane.h"

namespace {
constexpr size_t kMaxFrames = 30;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CheckingHost host;
    static std::vector<uint8_t> block(Torvane_VC_state_size());
    checking_host_install(host);
    const size_t taken = size < block.size() ? size : block.size();
    memcpy(block.data(), data, taken);
    memset(block.data() + taken, 0, block.size() - taken);
    Torvane_VC_load_state(block.data());
    for (size_t f = taken; f < size && f - taken < kMaxFrames; ++f) {
        host.buttons = data[f];
        Torvane_VC_step();
        Torvane_VC_render();
    }
    return 0;
}
