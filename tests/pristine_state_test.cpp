// Runs alone in its own process: the state before anything is seeded.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "torvane.h"

TEST(PristineState, SavedBeforeSeedingHoldsOnlyTheGeneratorStart) {
    std::vector<unsigned char> block(Torvane_VC_state_size(), 0xAA);
    Torvane_VC_save_state(block.data());
    uint32_t b, a;
    memcpy(&b, &block[0], 4);
    memcpy(&a, &block[4], 4);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(a, 1u);
    for (size_t i = 8; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << "offset " << i;
}
