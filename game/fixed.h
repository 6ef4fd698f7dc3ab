// fixed16: signed 16.16 fixed point, the only number type the game computes
// positions, speeds, angles and random values in. Every rounding step here is
// part of the game's behaviour: replays depend on it bit for bit.
#ifndef TORVANE_FIXED_H
#define TORVANE_FIXED_H

#include <stdint.h>

struct fixed16 {
    int32_t raw;
};

// Addition and subtraction wrap around like two's complement; done on
// unsigned words so the compiler sees no signed overflow.
constexpr int32_t wrap_i32(uint32_t u) { return static_cast<int32_t>(u); }

// Integer counters and positions can hold any value a loaded block gives
// them: they wrap like the 32-bit words they are, never overflow.
constexpr int32_t wrapping_add(int32_t a, int32_t b) {
    return wrap_i32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapping_sub(int32_t a, int32_t b) {
    return wrap_i32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapping_mul(int32_t a, int32_t b) {
    return wrap_i32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// counter-- that wraps from the most negative value to the most positive.
inline int32_t count_down(int32_t& counter) {
    const int32_t old = counter;
    counter = wrapping_add(old, -1);
    return old;
}

constexpr fixed16 fx_raw(int32_t raw) { return fixed16{raw}; }
constexpr fixed16 fx_from_int(int32_t n) { return fixed16{wrap_i32(static_cast<uint32_t>(n) << 16)}; }

constexpr fixed16 operator+(fixed16 a, fixed16 b) {
    return fixed16{wrap_i32(static_cast<uint32_t>(a.raw) + static_cast<uint32_t>(b.raw))};
}
constexpr fixed16 operator-(fixed16 a, fixed16 b) {
    return fixed16{wrap_i32(static_cast<uint32_t>(a.raw) - static_cast<uint32_t>(b.raw))};
}
constexpr fixed16 operator-(fixed16 a) { return fixed16{wrap_i32(0u - static_cast<uint32_t>(a.raw))}; }
inline fixed16& operator+=(fixed16& a, fixed16 b) { return a = a + b; }
inline fixed16& operator-=(fixed16& a, fixed16 b) { return a = a - b; }

// Multiplying by a whole number is exact (raw times n, wrapping).
constexpr fixed16 operator*(fixed16 a, int32_t n) {
    return fixed16{wrap_i32(static_cast<uint32_t>(a.raw) * static_cast<uint32_t>(n))};
}
// Dividing by a whole number divides the raw value, truncating toward zero:
// raw -7 / 2 is raw -3.
constexpr fixed16 operator/(fixed16 a, int32_t n) { return fixed16{a.raw / n}; }

constexpr bool operator==(fixed16 a, fixed16 b) { return a.raw == b.raw; }
constexpr bool operator!=(fixed16 a, fixed16 b) { return a.raw != b.raw; }
constexpr bool operator<(fixed16 a, fixed16 b) { return a.raw < b.raw; }
constexpr bool operator>(fixed16 a, fixed16 b) { return a.raw > b.raw; }
constexpr bool operator<=(fixed16 a, fixed16 b) { return a.raw <= b.raw; }
constexpr bool operator>=(fixed16 a, fixed16 b) { return a.raw >= b.raw; }

constexpr fixed16 kFxZero = fx_raw(0);
constexpr fixed16 kFxOne = fx_raw(0x10000);
constexpr fixed16 kFxHalf = fx_raw(0x8000);

// Truncates toward zero: -0.5 gives 0, -1.5 gives -1.
constexpr int32_t fx_to_int(fixed16 a) { return a.raw / 65536; }
// Clears the fraction, rounding toward minus infinity: -0.5 gives -1.0.
constexpr fixed16 fx_floor(fixed16 a) {
    return fixed16{wrap_i32(static_cast<uint32_t>(a.raw) & 0xFFFF0000u)};
}
// Exact 64-bit product, divided by 65536 truncating toward zero, low 32 bits kept.
constexpr fixed16 fx_mul(fixed16 a, fixed16 b) {
    return fixed16{wrap_i32(static_cast<uint32_t>(static_cast<uint64_t>(
        (static_cast<int64_t>(a.raw) * static_cast<int64_t>(b.raw)) / 65536)))};
}
// raw_a * 65536 divided by raw_b, truncating toward zero, low 32 bits kept.
constexpr fixed16 fx_div(fixed16 a, fixed16 b) {
    return fixed16{wrap_i32(static_cast<uint32_t>(static_cast<uint64_t>(
        (static_cast<int64_t>(a.raw) * 65536) / static_cast<int64_t>(b.raw))))};
}
// Floored remainder for m above 0; the result lies in [0, m).
constexpr fixed16 fx_mod(fixed16 a, fixed16 m) {
    return fixed16{((a.raw % m.raw) + m.raw) % m.raw};
}
constexpr fixed16 fx_abs(fixed16 a) { return a.raw < 0 ? -a : a; }
constexpr fixed16 fx_sign(fixed16 a) { return a.raw > 0 ? kFxOne : a.raw < 0 ? -kFxOne : kFxZero; }
constexpr fixed16 fx_min(fixed16 a, fixed16 b) { return a.raw < b.raw ? a : b; }
constexpr fixed16 fx_max(fixed16 a, fixed16 b) { return a.raw > b.raw ? a : b; }
// Moves v toward t by d without passing it.
constexpr fixed16 fx_approach(fixed16 v, fixed16 t, fixed16 d) {
    return v > t ? fx_max(v - d, t) : fx_min(v + d, t);
}

// Angles are in turns (1.0 is a full turn). Sine follows the screen's
// convention, where y grows downward: fx_sin(a) = -sin(2 pi a).
fixed16 fx_sin(fixed16 a);
fixed16 fx_cos(fixed16 a);

// Entry i is round(65536 cos(2 pi i / 16384)), i = 0..4096.
constexpr int kQuarterWaveEntries = 4097;
extern const int32_t kQuarterWave[kQuarterWaveEntries];

#endif
