// Where the player's files live. A build made for installing (the package)
// keeps its configuration and settings in the XDG configuration folder and
// the kept climb in the XDG data folder, each in a "torvane" folder of its
// own; a build run from its own directory keeps them in the working
// directory, beside the input configuration file it has always written.
#ifndef TORVANE_USER_FILES_H
#define TORVANE_USER_FILES_H

#include <string>

enum class UserFolder { config, data };

// True in a build made for installing.
bool installed_layout();

// The folder's path for this layout, from the environment: XDG_CONFIG_HOME
// or XDG_DATA_HOME when set to an absolute path, else under HOME
// (.config, .local/share); empty for the working directory.
std::string user_folder(UserFolder folder, const char* xdg_config_home, const char* xdg_data_home,
                        const char* home, bool installed);

// The path of a player's file, creating its folder when needed (an error in
// creating it shows when the file is opened).
std::string user_file(UserFolder folder, const char* name);

#endif
