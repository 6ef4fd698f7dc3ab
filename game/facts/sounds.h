// Sound effect and music numbers: what the game asks HOSTCALL_SOUND and
// HOSTCALL_MUSIC for, what the data directory holds, and what the asset
// generator writes. The build reads kLoadedSounds and kMusicTracks from this
// file for its list of data files, so keep each on one line.
#ifndef TORVANE_FACTS_SOUNDS_H
#define TORVANE_FACTS_SOUNDS_H

constexpr int kSoundDeath = 0;
constexpr int kSoundJump = 1;
constexpr int kSoundWallJump = 2;
constexpr int kSoundDash = 3;
constexpr int kSoundSpawn = 4;
constexpr int kSoundLanding = 5;
constexpr int kSoundBalloonPopped = 6;
constexpr int kSoundBalloonOrFloorBack = 7;
constexpr int kSoundSpring = 8;
constexpr int kSoundDashRefused = 9;
constexpr int kSoundFruit = 13;
constexpr int kSoundWings = 14;
constexpr int kSoundFloorCrumbles = 15;
constexpr int kSoundBreakOpen = 16;
constexpr int kSoundKey = 23;
constexpr int kSoundTyping = 35;
constexpr int kSoundBigChest = 37;
constexpr int kSoundTitleStart = 38;
constexpr int kSoundOrb = 51;
constexpr int kSoundRefill = 54;
constexpr int kSoundFlag = 55;

// Every sound number the data directory provides, in loading order; the
// chimes 40 and 50 are loaded though the game never asks for them.
constexpr int kLoadedSoundCount = 23;
inline constexpr int kLoadedSounds[kLoadedSoundCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 23, 35, 37, 38, 40, 50, 51, 54, 55};
constexpr int kSoundSlotCount = 64;  // sound numbers 0..63; the rest play nothing

// Music: track t plays slot t / 10; -1 stops the music.
constexpr int kMusicStop = -1;
constexpr int kMusicFirstClimb = 0;
constexpr int kMusicAfterOrb = 10;
constexpr int kMusicUpperClimb = 20;
constexpr int kMusicOldSite = 30;
constexpr int kMusicTitle = 40;
constexpr int kMusicTrackCount = 5;
inline constexpr int kMusicTracks[kMusicTrackCount] = {0, 10, 20, 30, 40};
constexpr int kMusicSlotCount = 6;  // slot 5 is never loaded
constexpr int music_slot(int track) { return track / 10; }

#endif
