// Names fixed by the outside contract. Players' set-ups, scripts and data
// directories made for other builds rely on these exact spellings, so they
// stay as they are whatever the project or its programs are called. (The
// library's Torvane_VC_ prefix is fixed the same way, in game/torvane.h;
// the program names in host/CMakeLists.txt.)
#ifndef TORVANE_FACTS_OUTSIDE_NAMES_H
#define TORVANE_FACTS_OUTSIDE_NAMES_H

// Environment variables and files in the working directory.
constexpr const char* kStartFullscreenVariable = "BRAMVIK_START_FULLSCREEN";
constexpr const char* kStartFullscreenMarker = "bramvik-start-fullscreen.txt";
constexpr const char* kInputCfgVariable = "BRAMVIK_INPUT_CFG_PATH";
constexpr const char* kInputCfgFile = "bramvik-input-cfg.txt";
constexpr const char* kControllerDbFile = "gamecontrollerdb.txt";

// The data directory and its files.
constexpr const char* kDataDirectory = "data";
constexpr const char* kSpriteSheetFile = "gfx.bmp";
constexpr const char* kFontSheetFile = "font.bmp";
constexpr const char* kSoundFileFormat = "snd%i.wav";  // by sound number
constexpr const char* kMusicFileFormat = "mus%i.ogg";  // by track number

#endif
