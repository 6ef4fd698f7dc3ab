// The player's side of the host without a window: the settings file, the
// kept climb and its damage checks, what the counters read from a state
// block, the retry's clock, the pause menu's pages, and where the files go.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "climb_file.h"
#include "facts/tiles.h"
#include "pause_menu.h"
#include "player.h"
#include "settings.h"
#include "torvane.h"
#include "user_files.h"

namespace {

// Puts the process id in the name, so separate test processes running at once never share a file.
std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + "/" + std::to_string(getpid()) + "-" + name;
}

// Rewinds after writing so the read starts at the first line written.
Settings round_trip(const Settings& s) {
    FILE* f = tmpfile();
    write_settings(f, s);
    rewind(f);
    Settings back;
    read_settings(f, back);
    fclose(f);
    return back;
}

Settings read_text(const char* text) {
    FILE* f = tmpfile();
    fputs(text, f);
    rewind(f);
    Settings s;
    read_settings(f, s);
    fclose(f);
    return s;
}

TEST(Settings, DefaultsMatchTheBuiltInKeysAndEverythingRoundTrips) {
    Settings s;
    EXPECT_TRUE(s.screen_shake);
    EXPECT_FALSE(s.show_counters);
    EXPECT_EQ(s.game_speed, 100);
    EXPECT_EQ(s.keys.usages[TORVANE_BUTTON_JUMP][0], 29);  // Z, C, N
    EXPECT_EQ(s.keys.usages[TORVANE_BUTTON_JUMP][2], 17);
    EXPECT_EQ(s.keys.usages[TORVANE_BUTTON_LEFT][1], 0);

    s.screen_shake = false;
    s.music_volume = 3;
    s.effects_volume = 0;
    s.show_counters = true;
    s.game_speed = 50;
    bind_key(s.keys, TORVANE_BUTTON_JUMP, 44);  // space
    s.controls_seen = true;
    // Every field changed from its default must come back, the key map compared as raw bytes.
    const Settings back = round_trip(s);
    EXPECT_EQ(memcmp(&back.keys, &s.keys, sizeof s.keys), 0);
    EXPECT_FALSE(back.screen_shake);
    EXPECT_EQ(back.music_volume, 3);
    EXPECT_EQ(back.effects_volume, 0);
    EXPECT_TRUE(back.show_counters);
    EXPECT_EQ(back.game_speed, 50);
    EXPECT_TRUE(back.controls_seen);
}

TEST(Settings, BadLinesLeaveTheDefaults) {
    // Each line is out of range or malformed: volumes outside 0 to kVolumeSteps, a speed of 60
    // that the menu never offers, a word for a flag, key 0, a fourth dash key, a number with
    // trailing text, an unknown name, a name with no value and a commented line. None may change a
    // default.
    const Settings s = read_text(
        "music_volume 11\neffects_volume -1\ngame_speed 60\nscreen_shake maybe\nkeys.jump 0\n"
        "keys.dash 27,25,109,6\nkeys.left 80x\nunknown 3\nclock_and_counters\n# music_volume 2\n");
    const Settings defaults;
    EXPECT_EQ(s.music_volume, kVolumeSteps);
    EXPECT_EQ(s.effects_volume, kVolumeSteps);
    EXPECT_EQ(s.game_speed, 100);
    EXPECT_TRUE(s.screen_shake);
    EXPECT_FALSE(s.show_counters);
    EXPECT_EQ(memcmp(&s.keys, &defaults.keys, sizeof s.keys), 0);
}

TEST(Settings, ABoundKeyLeavesTheButtonItHadAndKeysReadBack) {
    KeyMap keys = default_key_map();
    // Binding 27 to jump takes it off dash, whose first key becomes 25, and Z stops mapping to any
    // button.
    bind_key(keys, TORVANE_BUTTON_JUMP, 27);  // X, a dash key
    EXPECT_EQ(button_of_key(keys, 27), TORVANE_BUTTON_JUMP);
    EXPECT_EQ(button_of_key(keys, 29), -1);  // Z no longer jumps
    EXPECT_EQ(keys.usages[TORVANE_BUTTON_DASH][0], 25);
    // The callback stands in for the keyboard: with 27 and 25 down, exactly the jump and dash bits
    // must be set.
    auto held = [](int usage, const void*) { return usage == 27 || usage == 25; };
    EXPECT_EQ(mapped_key_buttons(keys, held, nullptr), (1u << TORVANE_BUTTON_JUMP) | (1u << TORVANE_BUTTON_DASH));
}

KeptClimb sample_climb() {
    // Static to keep its two state-sized blocks off the stack; the two fill patterns differ, so
    // swapped or shifted arrays fail the comparisons.
    static KeptClimb climb;
    for (size_t i = 0; i < kStateSize; ++i) {
        climb.state[i] = static_cast<uint8_t>(i * 7);
        climb.room_arrival[i] = static_cast<uint8_t>(i * 13);
    }
    climb.music_track = 20;
    return climb;
}

TEST(ClimbFile, RoundTripsAndMissingIsNotDamage) {
    const std::string path = temp_path("climb.sav");
    std::string error;
    static KeptClimb back;
    // Before anything is written the status is missing, kept apart from damaged.
    EXPECT_EQ(read_climb_file(path.c_str(), back, error), ClimbFileStatus::missing);
    const KeptClimb climb = sample_climb();
    ASSERT_TRUE(write_climb_file(path.c_str(), climb, error)) << error;
    ASSERT_EQ(read_climb_file(path.c_str(), back, error), ClimbFileStatus::loaded) << error;
    EXPECT_EQ(memcmp(back.state, climb.state, kStateSize), 0);
    EXPECT_EQ(memcmp(back.room_arrival, climb.room_arrival, kStateSize), 0);
    EXPECT_EQ(back.music_track, 20);
    remove(path.c_str());
}

// Climbs kept before keep loading: the checksum is the standard CRC-32.
TEST(ClimbFile, TheChecksumIsCrc32AndBytesRoundTripWithoutAFile) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0xCBF43926 is CRC-32's standard check value for the digits 1 to 9; an empty input gives 0.
    EXPECT_EQ(climb_checksum(check, sizeof check), 0xCBF43926u);
    EXPECT_EQ(climb_checksum(check, 0), 0u);

    static uint8_t bytes[kClimbBytes];
    encode_climb(sample_climb(), bytes);
    static KeptClimb back;
    std::string error;
    ASSERT_TRUE(decode_climb(bytes, sizeof bytes, back, error)) << error;
    EXPECT_EQ(memcmp(back.state, sample_climb().state, kStateSize), 0);
    EXPECT_EQ(back.music_track, 20);
    // One bit flipped mid-block must be caught by the checksum, with exactly this message.
    bytes[kClimbBytes / 2] ^= 0x80;
    EXPECT_FALSE(decode_climb(bytes, sizeof bytes, back, error));
    EXPECT_EQ(error, "its checksum does not match");
}

TEST(ClimbFile, EveryKindOfDamageIsCaughtAndSetAside) {
    const std::string path = temp_path("damaged.sav");
    std::string error;
    ASSERT_TRUE(write_climb_file(path.c_str(), sample_climb(), error));
    FILE* f = fopen(path.c_str(), "rb");
    // The buffer has room for two state blocks and 64 bytes more; the resize keeps only the bytes
    // actually read.
    std::string good(2 * kStateSize + 64, '\0');
    good.resize(fread(&good[0], 1, good.size(), f));
    fclose(f);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Byte 0 lies in the file's magic and byte 16 in its recorded state size, going by the case
    // names below.
    std::string flipped = good, other_size = good, other_magic = good;
    flipped[100] = static_cast<char>(flipped[100] ^ 1);
    other_size[16] = static_cast<char>(other_size[16] + 1);
    other_magic[0] = 'X';
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"too long", good + "x"},
        {"one bit flipped", flipped},
        {"another state size", other_size},
        {"not a climb", other_magic},
    };
    // Every case overwrites the same path, and each must read as damaged with some error text.
    for (const Case& c : cases) {
        f = fopen(path.c_str(), "wb");
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        static KeptClimb back;
        error.clear();
        EXPECT_EQ(read_climb_file(path.c_str(), back, error), ClimbFileStatus::damaged) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The file moves to the same name with .damaged added, so the next read finds nothing at the
    // path.
    ASSERT_TRUE(set_damaged_file_aside(path.c_str()));
    static KeptClimb back;
    EXPECT_EQ(read_climb_file(path.c_str(), back, error), ClimbFileStatus::missing);
    EXPECT_EQ(access((path + ".damaged").c_str(), F_OK), 0);
    remove((path + ".damaged").c_str());
}

// memcpy lets a value be written at any byte offset, whatever its alignment in the state block.
template <typename T>
void put(uint8_t* state, size_t offset, T v) {
    memcpy(state + offset, &v, sizeof v);
}
// Reads back what put writes at the same offset.
template <typename T>
T get(const uint8_t* state, size_t offset) {
    T v;
    memcpy(&v, state + offset, sizeof v);
    return v;
}

TEST(ClimbFacts, CountersReadTheRoomClockDeathsAndFruitOfRoomsReached) {
    static uint8_t state[kStateSize] = {};
    bool fruit_rooms[kRoomsPlayed] = {};
    fruit_rooms[0] = fruit_rooms[3] = fruit_rooms[9] = fruit_rooms[12] = true;
    put<int32_t>(state, state_offset::room_col, 1);
    // Column 1 of row 1 is room 9, so each row of rooms holds eight.
    put<int32_t>(state, state_offset::room_row, 1);  // room 9
    put<int16_t>(state, state_offset::clock_minutes, 75);
    put<int32_t>(state, state_offset::clock_seconds, 7);
    put<int32_t>(state, state_offset::death_count, 12);
    // Fruit taken is one byte per room; marking rooms 3 and 9 gives a count of 2.
    state[state_offset::fruit_taken + 3] = 1;
    state[state_offset::fruit_taken + 9] = 1;
    const ClimbFacts f = read_climb_facts(state, fruit_rooms);
    EXPECT_EQ(f.room, 9);
    EXPECT_EQ(f.deaths, 12);
    EXPECT_EQ(f.fruit_taken, 2);
    EXPECT_EQ(f.fruit_offered, 3);  // rooms 0, 3 and 9; 12 is not reached
    // 75 minutes shows as 1:15:07, with hours; under an hour there is no hour field.
    EXPECT_EQ(clock_text(f.minutes, f.seconds), "1:15:07");
    EXPECT_EQ(clock_text(3, 5), "3:05");

    // A block with nonsense in it still reads as something to show.
    put<int32_t>(state, state_offset::room_row, -40);
    put<int32_t>(state, state_offset::clock_seconds, 99);
    put<int32_t>(state, state_offset::death_count, -5);
    const ClimbFacts odd = read_climb_facts(state, fruit_rooms);
    // A negative row falls back to the title room, and 99 seconds and -5 deaths both read as 0.
    EXPECT_EQ(odd.room, kTitleRoom);
    EXPECT_EQ(odd.seconds, 0);
    EXPECT_EQ(odd.deaths, 0);
}

TEST(ClimbFacts, FruitRoomsComeFromTheMap) {
    static uint8_t map[kMapBytes] = {};
    // Room r's top-left cell is at row (r / 8) * kRoomCells and column (r % 8) * kRoomCells. So
    // room 10 is row 1, column 2 and room 23 is row 2, column 7; fruit, chests and flying fruit
    // all mark a room.
    map[3 * kRoomCells + 5 * kMapColumns] = kTileFruit;                                 // room 3
    map[(kRoomCells + 2) * kMapColumns + 2 * kRoomCells] = kTileChest;                  // room 10
    map[(2 * kRoomCells) * kMapColumns + 7 * kRoomCells + 15] = kTileFlyFruit;          // room 23
    map[(3 * kRoomCells) * kMapColumns + 6 * kRoomCells] = kTileFakeWall;               // room 30: not played
    bool rooms[kRoomsPlayed];
    rooms_with_fruit(map, rooms);
    for (int r = 0; r < kRoomsPlayed; ++r) EXPECT_EQ(rooms[r], r == 3 || r == 10 || r == 23) << r;
}

TEST(Retry, TheRoomAsEnteredWithTheClockRunningOnAndOneDeathMore) {
    static uint8_t now[kStateSize], arrival[kStateSize], out[kStateSize];
    // The two blocks get different fill bytes, so each byte of the result shows which block it
    // came from.
    memset(now, 0xAA, sizeof now);
    memset(arrival, 0x11, sizeof arrival);
    put<int32_t>(now, state_offset::clock_frames, 17);
    put<int32_t>(now, state_offset::clock_seconds, 42);
    put<int16_t>(now, state_offset::clock_minutes, 3);
    put<int32_t>(now, state_offset::death_count, 4);
    now[state_offset::fruit_taken + 5] = 1;
    retry_state(now, arrival, out);
    EXPECT_EQ(get<int32_t>(out, state_offset::clock_frames), 17);
    EXPECT_EQ(get<int32_t>(out, state_offset::clock_seconds), 42);
    EXPECT_EQ(get<int16_t>(out, state_offset::clock_minutes), 3);
    // The clock and fruit carry over from now, and the death count goes from 4 to 5.
    EXPECT_EQ(get<int32_t>(out, state_offset::death_count), 5);
    EXPECT_EQ(out[state_offset::fruit_taken + 5], 1);
    // Everything else is the room as it was entered.
    EXPECT_EQ(get<int32_t>(out, state_offset::room_col), get<int32_t>(arrival, state_offset::room_col));
    EXPECT_EQ(out[state_offset::object_pool + 100], 0x11);
}

// Names each key k followed by its usage number, so expected lines read k44 and k27; every call
// reuses the one static buffer.
const char* name_of(int usage) {
    static char text[8];
    snprintf(text, sizeof text, "k%d", usage);
    return text;
}

TEST(PauseMenu, ThePagesAndWhatTheirLinesDo) {
    Settings s;
    PauseMenu m;
    // The main page opens on its first line, resume; its second line is retry room.
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::resume);
    EXPECT_EQ(menu_input(m, s, MenuInput::up), MenuAction::none);  // wraps to quit
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::quit);
    // open_menu puts the selection back on the first line, so one down reaches retry room.
    open_menu(m);
    menu_input(m, s, MenuInput::down);
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::retry_room);

    // Options: music volume down with left, screen shake off, speed round.
    open_menu(m);
    menu_input(m, s, MenuInput::down);
    menu_input(m, s, MenuInput::down);
    // The third main line opens options, whose first line toggles screen shake and whose second
    // sets music volume.
    menu_input(m, s, MenuInput::choose);
    EXPECT_EQ(m.page, MenuPage::options);
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::settings_changed);
    EXPECT_FALSE(s.screen_shake);
    menu_input(m, s, MenuInput::down);
    EXPECT_EQ(menu_input(m, s, MenuInput::left), MenuAction::settings_changed);
    EXPECT_EQ(s.music_volume, kVolumeSteps - 1);
    menu_input(m, s, MenuInput::right);
    EXPECT_EQ(menu_input(m, s, MenuInput::right), MenuAction::none);  // at the top already
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::settings_changed);  // comes round to 0
    EXPECT_EQ(s.music_volume, 0);
    // Three lines further down is the game speed, which choose cycles from 100 to 75 to 50 and
    // back to 100.
    for (int i = 0; i < 3; ++i) menu_input(m, s, MenuInput::down);
    menu_input(m, s, MenuInput::choose);
    EXPECT_EQ(s.game_speed, 75);
    menu_input(m, s, MenuInput::choose);
    menu_input(m, s, MenuInput::choose);
    EXPECT_EQ(s.game_speed, 100);

    // Keys: jump waits for a key; Escape cancels, another key binds.
    menu_input(m, s, MenuInput::down);
    menu_input(m, s, MenuInput::choose);
    EXPECT_EQ(m.page, MenuPage::keys);
    // Key lines follow button numbers, so TORVANE_BUTTON_JUMP downs from the top select jump.
    for (int i = 0; i < TORVANE_BUTTON_JUMP; ++i) menu_input(m, s, MenuInput::down);
    EXPECT_EQ(menu_input(m, s, MenuInput::choose), MenuAction::wait_for_key);
    EXPECT_EQ(menu_input(m, s, MenuInput::down), MenuAction::none);  // ignored while waiting
    // 41 is Escape's key usage: it ends the wait, and jump still has Z (29).
    EXPECT_EQ(menu_key_chosen(m, s, 41), MenuAction::none);
    EXPECT_EQ(s.keys.usages[TORVANE_BUTTON_JUMP][0], 29);
    // Choosing again starts a new wait, which 44 (space) ends by binding it.
    menu_input(m, s, MenuInput::choose);
    EXPECT_EQ(menu_key_chosen(m, s, 44), MenuAction::settings_changed);
    EXPECT_EQ(button_of_key(s.keys, 44), TORVANE_BUTTON_JUMP);

    // Back, back, back: keys to options to main, then out of the menu.
    menu_input(m, s, MenuInput::back);
    EXPECT_EQ(m.page, MenuPage::options);
    menu_input(m, s, MenuInput::back);
    EXPECT_EQ(m.page, MenuPage::main);
    EXPECT_EQ(menu_input(m, s, MenuInput::back), MenuAction::resume);

    char lines[16][32];
    // Lines are indexed by button number, and dash still lists its three default keys.
    const int n = controls_lines(m, s, name_of, lines, 16);
    EXPECT_STREQ(lines[TORVANE_BUTTON_JUMP], "jump: k44");
    EXPECT_STREQ(lines[TORVANE_BUTTON_DASH], "dash: k27 k25 k109");
    EXPECT_STREQ(lines[n - 1], "quit: delete");

    // A host without a quit key (the web page) lists none, and its own
    // quit line survives a new pause.
    m.quit_line = "quit to title";
    // With quit_key null the quit line is left out, giving one line fewer, and open_menu keeps the
    // host's own quit_line.
    m.quit_key = nullptr;
    open_menu(m);
    EXPECT_EQ(controls_lines(m, s, name_of, lines, 16), n - 1);
    EXPECT_STREQ(m.quit_line, "quit to title");
}

TEST(UserFiles, InstalledProgramsUseTheXdgFoldersAndBuildsTheirOwnDirectory) {
    // The last argument says whether the program is installed; when it is not, the folder comes
    // back empty.
    EXPECT_EQ(user_folder(UserFolder::config, "/x/conf", "/x/data", "/home/p", false), "");
    EXPECT_EQ(user_folder(UserFolder::config, "/x/conf", "/x/data", "/home/p", true), "/x/conf/torvane");
    EXPECT_EQ(user_folder(UserFolder::data, "/x/conf", "/x/data", "/home/p", true), "/x/data/torvane");
    // Unset or relative XDG variables fall back to the home's folders.
    EXPECT_EQ(user_folder(UserFolder::config, nullptr, "rel", "/home/p", true), "/home/p/.config/torvane");
    EXPECT_EQ(user_folder(UserFolder::data, "", "rel", "/home/p", true), "/home/p/.local/share/torvane");
    // With no XDG variables and no home there is nothing to build on, so the path is empty.
    EXPECT_EQ(user_folder(UserFolder::data, nullptr, nullptr, nullptr, true), "");
}

}  // namespace

namespace {

// The game speeds stretch each frame's budget: 33, 33, 34 ms at 100 %
// become 44, 44, 45 at 75 % and 66, 66, 68 at 50 %, less the frame's time.
TEST(GameSpeed, SlowerSpeedsStretchTheFrameBudget) {
    static Player player;
    const struct {
        int speed;
        uint32_t elapsed;
        uint32_t delays[3];
    } cases[] = {
        {100, 0, {33, 33, 34}}, {75, 0, {44, 44, 45}}, {50, 0, {66, 66, 68}},
        {50, 10, {56, 56, 58}}, {50, 80, {0, 0, 0}},   {75, 40, {4, 4, 5}},
    };
    // Each case starts a new FramePacer, so its three delays begin from the first frame of the
    // pattern. At 75 % with 40 ms already gone, 44 - 40 gives 4, and 80 ms at 50 % exceeds even
    // 68, so every delay is 0.
    for (const auto& c : cases) {
        player.settings.game_speed = c.speed;
        FramePacer pacer;
        for (uint32_t expected : c.delays)
            EXPECT_EQ(player_frame_delay(player, pacer, c.elapsed), expected) << c.speed << "% " << c.elapsed << " ms";
    }
}

}  // namespace
