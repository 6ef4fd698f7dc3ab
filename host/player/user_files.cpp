/*
 * Builds the paths of the player's files: user_file reads XDG_CONFIG_HOME, XDG_DATA_HOME and HOME,
 * asks user_folder for the folder, creates it, and joins the name; an empty folder leaves the bare
 * name, opened in the working directory.
 */
#include "user_files.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

// mkdir -p, for folders under the player's home.
void make_folders(const std::string& path) {
    // Starting at 1 skips the root's own slash, so "/home/a/torvane" runs mkdir on "/home",
    // "/home/a" and "/home/a/torvane"; the results are not checked, so existing folders pass.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0700);
    }
}

}  // namespace

bool installed_layout() {
#ifdef TORVANE_INSTALLED_DATA_DIR
    return true;
#else
    return false;
#endif
}

std::string user_folder(UserFolder folder, const char* xdg_config_home, const char* xdg_data_home,
                        const char* home, bool installed) {
    if (!installed) return "";
    const char* xdg = folder == UserFolder::config ? xdg_config_home : xdg_data_home;
    std::string base;
    // A relative XDG value is ignored and HOME is used instead.
    if (absolute(xdg)) base = xdg;
    else if (home && home[0] != '\0') base = std::string(home) + (folder == UserFolder::config ? "/.config" : "/.local/share");
    else return "";  // no home: the working directory, as a build run in place
    return base + "/torvane";
}

std::string user_file(UserFolder folder, const char* name) {
    const std::string dir =
        user_folder(folder, getenv("XDG_CONFIG_HOME"), getenv("XDG_DATA_HOME"), getenv("HOME"), installed_layout());
    if (dir.empty()) return name;
    make_folders(dir);
    return dir + "/" + name;
}
