/*
 * Checks that tas::state_size_matches accepts the linked game's state size and refuses sizes one
 * off either way, or zero, with a reason naming both sizes.
 */
#include <gtest/gtest.h>

#include <string>

#include "facts/state_layout.h"
#include "session.h"
#include "torvane.h"

namespace {

TEST(StateSize, TheLinkedGameHasTheSizeTheToolReads) {
    std::string why;
    EXPECT_TRUE(tas::state_size_matches(Torvane_VC_state_size(), why)) << why;
}

TEST(StateSize, AnotherSizeIsRefusedNamingBothSizes) {
    for (const unsigned size : {kStateSize - 1, kStateSize + 1, 0u}) {
        std::string why;
        EXPECT_FALSE(tas::state_size_matches(size, why)) << size;
        // The reason must quote the refused size with its unit, such as "0 bytes".
        EXPECT_NE(why.find(std::to_string(size) + " bytes"), std::string::npos) << why;
        EXPECT_NE(why.find(std::to_string(kStateSize)), std::string::npos) << why;
    }
}

}  // namespace
