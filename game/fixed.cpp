#include "fixed.h"

namespace {

// Reads the quarter wave with its symmetries; i is an angle in 1/16384 turns.
int32_t wave_at(uint32_t i) {
    const uint32_t f = i < 8192 ? i : 16384 - i;
    if (f <= 4095) return kQuarterWave[f];
    return -kQuarterWave[8192 - f];
}

}  // namespace

// Adding 2 before the shift rounds to the nearest 1/16384 turn; 0x4000 more
// is a quarter turn.
fixed16 fx_sin(fixed16 a) {
    return fx_raw(wave_at(((static_cast<uint32_t>(a.raw) + 0x4002u) >> 2) & 0x3FFFu));
}

fixed16 fx_cos(fixed16 a) {
    return fx_raw(wave_at(((static_cast<uint32_t>(a.raw) + 2u) >> 2) & 0x3FFFu));
}
