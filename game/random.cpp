/*
 * A two-word generator: each draw rotates rng_a by 16 bits and adds rng_b, then adds the new rng_a
 * into rng_b; seeding sets both words from the seed and throws away 32 draws.
 */
#include "random.h"

#include "state.h"
#include "torvane.h"

namespace {
constexpr uint32_t rotate_left_16(uint32_t v) { return (v << 16) | (v >> 16); }
}  // namespace

void rng_seed(uint32_t seed) {
    const uint32_t s = seed != 0 ? seed : 0xDEADBEEFu;
    rng_a = s ^ 0xBEAD29BAu;
    rng_b = s;
    for (int i = 0; i < 32; ++i) rng_next();
}

uint32_t rng_next() {
    rng_a = rotate_left_16(rng_a) + rng_b;
    rng_b += rng_a;
    return rng_a;
}

fixed16 random_below(fixed16 n) {
    return fx_raw(wrap_i32(rng_next() % static_cast<uint32_t>(n.raw)));
}

bool random_chance() { return (rng_next() & 0x8000u) == 0; }

extern "C" void Torvane_VC_seed_rng(uint32_t seed) { rng_seed(seed); }
