// Numbers, random sequence and the saved state block.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "fixed.h"
#include "random.h"
#include "state.h"
#include "torvane.h"

namespace {

// fx_to_int truncates toward zero, while fx_floor rounds toward minus infinity. The two differ
// only on negative values that have a fraction: raw -0x8000, which is -0.5, gives 0 from one and
// -65536 (-1.0) from the other.
TEST(FixedNumbers, TruncationAndFloor) {
    struct Case { int32_t raw; int32_t to_int; int32_t floor_raw; };
    const Case cases[] = {
        {-1, 0, -65536},          {-65536, -1, -65536}, {-65537, -1, -131072},
        {0x1FFFF, 1, 0x10000},    {-0x8000, 0, -65536}, {0x1C000, 1, 0x10000},
        {0x2FD70, 2, 0x20000},    {-0x18000, -1, -0x20000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fx_to_int(fx_raw(c.raw)), c.to_int) << c.raw;
        EXPECT_EQ(fx_floor(fx_raw(c.raw)).raw, c.floor_raw) << c.raw;
    }
}

// Fixed-point products are truncated toward zero. For example -3 × -0x8000 is 98304, and 98304 /
// 65536 = 1.5 becomes raw 1. Likewise -1 × 0x8000 gives 0, not -1.
TEST(FixedNumbers, MultiplyDivideRoundTowardZero) {
    struct Case { int32_t a, b, product; };
    const Case products[] = {
        {-1, 0x8000, 0}, {0x3333, -0x10000, -13107}, {0x50000, 0xB504, 231700},
        {0x10000, 0x10000, 0x10000}, {-3, -0x8000, 1},
    };
    for (const Case& c : products) EXPECT_EQ(fx_mul(fx_raw(c.a), fx_raw(c.b)).raw, c.product);
    // One divided by 1.5 is 43690.67 in raw units. It truncates to 43690, and the negative case
    // gives -43690 rather than -43691.
    EXPECT_EQ(fx_div(fx_raw(0x10000), fx_raw(0x18000)).raw, 43690);
    EXPECT_EQ(fx_div(fx_raw(-0x10000), fx_raw(0x18000)).raw, -43690);
    // Division by a plain int also truncates: -7 / 2 gives -3, not the floor value -4.
    EXPECT_EQ((fx_raw(-7) / 2).raw, -3);
}

TEST(FixedNumbers, AdditionWrapsWithoutOverflow) {
    // Adding, subtracting, negating and scaling all wrap modulo 2^32. INT32_MAX + 1 wraps to
    // INT32_MIN, negating INT32_MIN gives INT32_MIN back, and 0x40000000 × 4 wraps to 0.
    EXPECT_EQ((fx_raw(INT32_MAX) + fx_raw(1)).raw, INT32_MIN);
    EXPECT_EQ((fx_raw(INT32_MIN) - fx_raw(1)).raw, INT32_MAX);
    EXPECT_EQ((-fx_raw(INT32_MIN)).raw, INT32_MIN);
    EXPECT_EQ((fx_raw(0x40000000) * 4).raw, 0);
}

TEST(FixedNumbers, SmallOperations) {
    EXPECT_EQ(fx_sign(kFxZero).raw, 0);
    EXPECT_EQ(fx_sign(fx_raw(1)).raw, 0x10000);
    EXPECT_EQ(fx_sign(fx_raw(-5)).raw, -0x10000);
    // The result of fx_mod takes the divisor's sign. So -0.5 mod 3 is 2.5 (0x28000), and raw -1
    // mod 8 is 8 minus one raw step, which is 0x7FFFF.
    EXPECT_EQ(fx_mod(fx_raw(-0x8000), fx_from_int(3)).raw, 0x28000);
    EXPECT_EQ(fx_mod(fx_raw(-1), fx_from_int(8)).raw, 0x7FFFF);
    // fx_approach moves toward the target by at most the step and never past it. From 0x10000, a
    // step of 9830 gives 55706 (0xD99A). -6553 is already within one step of 0, so it lands
    // exactly on 0.
    EXPECT_EQ(fx_approach(kFxOne, kFxZero, fx_raw(9830)).raw, 0xD99A);
    EXPECT_EQ(fx_approach(fx_raw(-6553), kFxZero, fx_raw(9830)).raw, 0);
    EXPECT_EQ(fx_approach(kFxOne, kFxOne, fx_raw(9830)).raw, 0x10000);
    EXPECT_EQ(fx_abs(fx_raw(-3)).raw, 3);
}

// An angle of 0x10000 is a full turn, because it gives the same cosine as 0. 0x4000 is a quarter
// turn, and the sine there is -65536, so fx_sin returns the negated sine.
TEST(FixedNumbers, SineAndCosine) {
    struct Case { int32_t angle; bool sine; int32_t result; };
    const Case cases[] = {
        {0, true, 0},        {0x4000, true, -65536}, {0xC000, true, 65536},
        {0, false, 65536},   {0x8000, false, -65536}, {0x2000, true, -46341},
        {-0x4000, false, 0}, {0x10000, false, 65536},  {0x2000, false, 46341},
    };
    for (const Case& c : cases) {
        const fixed16 r = c.sine ? fx_sin(fx_raw(c.angle)) : fx_cos(fx_raw(c.angle));
        EXPECT_EQ(r.raw, c.result) << c.angle << (c.sine ? " sin" : " cos");
    }
}

TEST(FixedNumbers, QuarterWaveMatchesTheRoundedCosine) {
    // Entry i is the cosine of i/16384 of a turn, scaled by 65536 and rounded half up. Entry 2048
    // is an eighth of a turn.
    for (int i = 0; i < kQuarterWaveEntries; ++i) {
        const double exact = 65536.0 * cos(2.0 * M_PI * i / 16384.0);
        ASSERT_EQ(kQuarterWave[i], static_cast<int32_t>(floor(exact + 0.5))) << i;
    }
    EXPECT_EQ(kQuarterWave[2048], 46341);
    EXPECT_EQ(kQuarterWave[4095], 25);
}

TEST(RandomGenerator, UnseededSequence) {
    rng_a = 1;
    rng_b = 0;
    const uint32_t expected[] = {0x00010000, 0x00010001, 0x00030002, 0x00070006};
    // Starting from a = 1 and b = 0, the first draw is a rotated by 16 bits plus b, which gives
    // 0x00010000.
    for (uint32_t e : expected) EXPECT_EQ(rng_next(), e);
}

TEST(RandomGenerator, SeededSequences) {
    Torvane_VC_seed_rng(0);
    EXPECT_EQ(rng_a, 0xD67CE1E8u);
    EXPECT_EQ(rng_b, 0x42CFADF8u);
    EXPECT_EQ(rng_next(), 0x24B88474u);
    EXPECT_EQ(rng_next(), 0xEBFC5724u);

    Torvane_VC_seed_rng(1);
    EXPECT_EQ(rng_a, 0xFE02DB4Eu);
    EXPECT_EQ(rng_b, 0x4DFD1D0Fu);
    EXPECT_EQ(rng_next(), 0x294C1B11u);

    // Seeds 0 and 0xDEADBEEF lead to the same a.
    Torvane_VC_seed_rng(0xDEADBEEF);
    EXPECT_EQ(rng_a, 0xD67CE1E8u);
}

TEST(RandomGenerator, BelowAndChanceUseUnsignedDraws) {
    // The draw after a = 0xFFFF0000, b = 0 is rotl(a) + b = 0x0000FFFF; make
    // the draw 0xFFFFFFFF instead: rotl(0xFFFF0000) = 0x0000FFFF, b = 0xFFFF0000.
    rng_a = 0xFFFF0000u;
    rng_b = 0xFFFF0000u;
    // The draw here is 0xFFFFFFFF. A signed reading would make it -1, so a non-negative result
    // shows the draw is taken as unsigned.
    EXPECT_EQ(random_below(fx_from_int(5)).raw, 0xFFFF);
    rng_a = 0xFFFF0000u;
    // rotl(0xFFFF0000) is 0x0000FFFF, and adding 0x8000 - 0xFFFF wraps the sum to exactly
    // 0x00008000.
    rng_b = 0x00008000u - 0x0000FFFFu;  // draw 0x00008000: bit 15 set
    EXPECT_FALSE(random_chance());
    rng_a = 0;
    rng_b = 0x7FFF0000u;  // draw 0x7FFF0000: bit 15 clear
    EXPECT_TRUE(random_chance());
}

// Block layout: rng_b at offset 0, rng_a at 4, room column at 8 and row at 12. restart_pending is
// a single byte at 24, restart_delay is unaligned at 25, and the fruit flags take one byte each
// from 29. The object pool starts at 1819, with 2484 bytes per object.
TEST(SnapshotLayout, SizeAndGlobalOffsets) {
    EXPECT_EQ(Torvane_VC_state_size(), 76339u);
    std::vector<unsigned char> block(Torvane_VC_state_size(), 0xAA);
    rng_b = 0x01020304;
    rng_a = 0x05060708;
    room_col = 3;
    room_row = 2;
    restart_pending = true;
    restart_delay = 0x11223344;
    fruit_taken[29] = true;
    clock_minutes = -2;
    title_flash = -30;
    object_pool[0].x = fx_raw(0x12345678);
    object_pool[29].showing_stats = 1;
    Torvane_VC_save_state(block.data());
    auto u32_at = [&](size_t o) { uint32_t v; memcpy(&v, &block[o], 4); return v; };
    EXPECT_EQ(u32_at(0), 0x01020304u);
    EXPECT_EQ(u32_at(4), 0x05060708u);
    EXPECT_EQ(u32_at(8), 3u);
    EXPECT_EQ(u32_at(12), 2u);
    EXPECT_EQ(block[24], 1);
    EXPECT_EQ(u32_at(25), 0x11223344u);
    EXPECT_EQ(block[29 + 29], 1);
    // clock_minutes = -2 is stored low byte first, so its first two bytes are 0xFE and 0xFF.
    EXPECT_EQ(block[80], 0xFE);
    EXPECT_EQ(block[81], 0xFF);
    EXPECT_EQ(u32_at(91), static_cast<uint32_t>(-30));
    EXPECT_EQ(u32_at(1819 + 20), 0x12345678u);
    EXPECT_EQ(block[1819 + 29 * 2484 + 2480], 1);
}

TEST(SnapshotLayout, RoundTripRestoresEverythingButTheObjectCounter) {
    std::vector<unsigned char> saved(Torvane_VC_state_size());
    Torvane_VC_seed_rng(77);
    death_count = 5;
    clouds[16].width = fx_from_int(40);
    bg_alternate = true;
    next_object_id = 100;
    Torvane_VC_save_state(saved.data());

    death_count = 9;
    clouds[16].width = kFxZero;
    bg_alternate = false;
    rng_next();
    next_object_id = 200;
    Torvane_VC_load_state(saved.data());
    EXPECT_EQ(death_count, 5);
    EXPECT_EQ(clouds[16].width.raw, 0x280000);
    EXPECT_TRUE(bg_alternate);
    // next_object_id is not part of the block, so it keeps 200 after loading. Saving again still
    // produces identical bytes.
    EXPECT_EQ(next_object_id, 200);

    std::vector<unsigned char> again(Torvane_VC_state_size());
    Torvane_VC_save_state(again.data());
    EXPECT_EQ(saved, again);
}

TEST(SnapshotLayout, ForeignBytesInFlagsReadAsSet) {
    std::vector<unsigned char> block(Torvane_VC_state_size(), 0);
    // Any nonzero byte, not just 1, loads as true into a flag.
    block[24] = 0x7F;
    block[29] = 2;
    Torvane_VC_load_state(block.data());
    EXPECT_TRUE(restart_pending);
    EXPECT_TRUE(fruit_taken[0]);
}

}  // namespace
