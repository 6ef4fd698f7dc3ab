// Where the player's files go: the XDG folders for an installed program, the
// working directory for one run from its build.
#include <gtest/gtest.h>

#include "user_files.h"

namespace {

TEST(UserFiles, InstalledProgramsUseTheXdgFoldersAndBuildsTheirOwnDirectory) {
    EXPECT_EQ(user_folder(UserFolder::config, "/x/conf", "/x/data", "/home/p", false), "");
    EXPECT_EQ(user_folder(UserFolder::config, "/x/conf", "/x/data", "/home/p", true), "/x/conf/torvane");
    EXPECT_EQ(user_folder(UserFolder::data, "/x/conf", "/x/data", "/home/p", true), "/x/data/torvane");
    // Unset or relative XDG variables fall back to the home's folders.
    EXPECT_EQ(user_folder(UserFolder::config, nullptr, "rel", "/home/p", true), "/home/p/.config/torvane");
    EXPECT_EQ(user_folder(UserFolder::data, "", "rel", "/home/p", true), "/home/p/.local/share/torvane");
    // No home at all: the working directory.
    EXPECT_EQ(user_folder(UserFolder::data, nullptr, nullptr, nullptr, true), "");
}

}  // namespace
