/*
 * Connects the player's core to the desktop host. player_start fills the core's service table with
 * callbacks that each take the Player as owner and reach the Host through it, reads the settings
 * file and, unless a playback file is open, the kept climb, then hands over to player_core_start.
 * At quit, player_quit writes the settings and, when the core says so, the climb. Key names come
 * from SDL, volumes go to the mixer and the game speed stretches each frame's delay.
 */
#include "player.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "audio.h"
#include "console.h"
#include "host.h"
#include "hotkeys.h"
#include "log.h"
#include "user_files.h"

namespace {

constexpr const char* kSettingsFile = "settings.txt";
constexpr const char* kClimbFile = "climb.sav";

const char* key_name(int usage) {
    // The text lives in one static buffer, so each call overwrites the previous name.
    static char text[16];
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(usage));
    if (!name || name[0] == '\0') {
        // A key SDL cannot name reads as "key" and its number.
        snprintf(text, sizeof text, "key %d", usage);
        return text;
    }
    size_t i = 0;
    // Lowercased and cut to 15 characters so the NUL still fits.
    for (; name[i] != '\0' && i + 1 < sizeof text; ++i) text[i] = static_cast<char>(tolower(static_cast<unsigned char>(name[i])));
    text[i] = '\0';
    return text;
}

void save_settings(const Player& player) {
    FILE* file = fopen(player.settings_path.c_str(), "w");
    if (!file) {
        log_error("settings: cannot write %s\n", player.settings_path.c_str());
        return;
    }
    write_settings(file, player.settings);
    fclose(file);
}

// The volumes through the mixer; the settings into their file.
void apply_settings(void* owner) {
    const Settings& s = static_cast<const Player*>(owner)->settings;
    // Multiplying before dividing keeps small steps from rounding to zero; a volume of
    // kVolumeSteps gives MIX_MAX_VOLUME. Channel -1 sets every effects channel.
    Mix_VolumeMusic(s.music_volume * MIX_MAX_VOLUME / kVolumeSteps);
    Mix_Volume(-1, s.effects_volume * MIX_MAX_VOLUME / kVolumeSteps);
}
void keep_settings(void* owner) { save_settings(*static_cast<const Player*>(owner)); }

void pause_with_sound(void* owner, bool paused) { set_paused(*static_cast<Player*>(owner)->host, paused); }
void request_quit(void* owner) { static_cast<Player*>(owner)->host->quit_requested = true; }

// Music tracks as the game numbers them: slot track / 10.
int music_track(void* owner) {
    // Returns the index of the slot holding the playing music times ten, so slot 2 gives 20; -1
    // when nothing plays or the music is in no slot.
    const Audio& audio = static_cast<Player*>(owner)->host->audio;
    if (!audio.active_music) return -1;
    for (int slot = 0; slot < kMusicSlotCount; ++slot)
        if (audio.music_slots[slot] == audio.active_music) return slot * 10;
    return -1;
}

void restore_music(void* owner, int track) {
    Audio& audio = static_cast<Player*>(owner)->host->audio;
    // The inverse of music_track: tracks 20 and 25 both restore slot 2; a negative or too-large
    // track restores no music.
    audio_restore_music(audio, track < 0 || track / 10 >= kMusicSlotCount ? nullptr : audio.music_slots[track / 10]);
}

}  // namespace

void player_start(Player& player, Host& host, Console& c, bool continue_now) {
    player.host = &host;
    player.services.owner = &player;
    player.services.apply_settings = apply_settings;
    player.services.keep_settings = keep_settings;
    player.services.set_paused = pause_with_sound;
    player.services.quit = request_quit;
    player.services.music_track = music_track;
    player.services.restore_music = restore_music;
    player.services.key_name = key_name;
    player.settings_path = user_file(UserFolder::config, kSettingsFile);
    player.climb_path = user_file(UserFolder::data, kClimbFile);
    if (FILE* file = fopen(player.settings_path.c_str(), "r")) {
        read_settings(file, player.settings);
        fclose(file);
    }
    const bool first_start = !player.settings.controls_seen;

    ClimbFileStatus climb = ClimbFileStatus::missing;
    // A playback run leaves the kept climb unread, so the status stays missing.
    if (!host.playback.file) {
        std::string error;
        climb = read_climb_file(player.climb_path.c_str(), player.kept, error);
        // The damaged file is moved aside so the next start does not find it again.
        if (climb == ClimbFileStatus::damaged) {
            log_error("%s: damaged (%s); set aside, not loaded\n", player.climb_path.c_str(), error.c_str());
            set_damaged_file_aside(player.climb_path.c_str());
        }
    }
    player_core_start(player, host, c, climb, continue_now, first_start);
}

bool player_key(Player& player, Host& host, Console& c, SDL_Scancode key) {
    return player_core_key(player, host, c, static_cast<int>(key));
}

uint16_t player_keyboard_buttons(Player& player, const Uint8* keys, int numkeys) {
    struct KeyState {
        const Uint8* keys;
        int numkeys;
    } state{keys, numkeys};
    // Capture-less, so it can be passed as a plain callback; the array and its size travel in
    // state through the context pointer.
    auto held = [](int usage, const void* context) {
        const KeyState& s = *static_cast<const KeyState*>(context);
        return s.keys && usage < s.numkeys && s.keys[usage] != 0;
    };
    return mapped_key_buttons(player.settings.keys, held, &state);
}

uint32_t player_frame_delay(const Player& player, FramePacer& pacer, uint32_t elapsed) {
    const uint32_t speed = static_cast<uint32_t>(player.settings.game_speed);
    // Speed 0 is paced like 100, which also keeps the divisions below from dividing by zero.
    if (speed == 100 || speed == 0) return pace_delay(pacer, elapsed);
    // A slower game stretches each frame's budget: budget * 100 / speed.
    return pace_delay(pacer, elapsed * speed / 100) * 100 / speed;
}

void player_quit(Player& player, Host& host) {
    // Settings are written even when no climb is kept.
    save_settings(player);
    if (!player_core_climb_to_keep(player, host)) return;
    const ClimbFacts f = read_climb_facts(player.kept.state, player.fruit_rooms);
    std::string error;
    if (write_climb_file(player.climb_path.c_str(), player.kept, error))
        printf("climb kept: room %d, %s, %d deaths\n", f.room, clock_text(f.minutes, f.seconds).c_str(), f.deaths);
    else
        log_error("climb not kept: %s\n", error.c_str());
}
