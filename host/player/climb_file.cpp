/*
 * Serialises a kept climb to a fixed-size byte image and back: a magic string, the state size and
 * music track as little-endian 32-bit words, the two state blocks, then a CRC-32 of everything
 * before it. decode_climb checks size, magic, state size and checksum in that order before copying
 * anything out. The file functions wrap these, writing to a temporary file that is then renamed,
 * and reading one byte more than the image so an overlong file is caught. The rest reads counters
 * out of a state block and builds a room retry.
 */
#include "climb_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "facts/tiles.h"

namespace {

constexpr char kMagic[16] = "TORVANE CLIMB 1";  // 15 characters and a NUL
// 16 + 4 + 4 = 24 bytes precede the first state block.
constexpr size_t kHeaderSize = sizeof kMagic + 4 + 4;  // magic, state size, music track
constexpr size_t kFileSize = kHeaderSize + 2 * kStateSize + 4;  // ... the two states, the checksum
static_assert(kFileSize == kClimbBytes, "the climb's layout and its size agree");

void put_u32(uint8_t* p, uint32_t v) {
    // Least significant byte first, so the layout does not depend on the machine.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get_u32(const uint8_t* p) {
    uint32_t v = 0;
    // Built from the last byte down, the inverse of put_u32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

template <typename T>
T read_field(const uint8_t* state, size_t offset) {
    T v;
    // memcpy reads the field at any offset, aligned or not.
    memcpy(&v, state + offset, sizeof v);
    return v;
}

template <typename T>
void copy_field(uint8_t* out, const uint8_t* from, size_t offset) {
    memcpy(out + offset, from + offset, sizeof(T));
}

}  // namespace

uint32_t climb_checksum(const uint8_t* bytes, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        // Reflected CRC-32, bit by bit; the mask is all ones when the low bit is set and zero
        // otherwise, so the polynomial is XORed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void encode_climb(const KeptClimb& climb, uint8_t bytes[kClimbBytes]) {
    memcpy(bytes, kMagic, sizeof kMagic);
    put_u32(bytes + sizeof kMagic, kStateSize);
    put_u32(bytes + sizeof kMagic + 4, static_cast<uint32_t>(climb.music_track));
    memcpy(bytes + kHeaderSize, climb.state, kStateSize);
    memcpy(bytes + kHeaderSize + kStateSize, climb.room_arrival, kStateSize);
    // The checksum covers every byte before it, header included.
    put_u32(bytes + kFileSize - 4, climb_checksum(bytes, kFileSize - 4));
}

bool decode_climb(const uint8_t* bytes, size_t n, KeptClimb& climb, std::string& error) {
    if (n != kFileSize) {
        // Size is checked first so every offset below lies within the bytes.
        error = n < kFileSize ? "the file is cut short" : "the file is too long";
        return false;
    }
    if (memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        error = "not a kept climb";
        return false;
    }
    if (get_u32(bytes + sizeof kMagic) != kStateSize) {
        // A different stored state size means a different layout, so the blocks cannot be copied.
        error = "a climb of another version of the game";
        return false;
    }
    if (get_u32(bytes + kFileSize - 4) != climb_checksum(bytes, kFileSize - 4)) {
        error = "its checksum does not match";
        return false;
    }
    // Nothing is copied into climb until every check has passed.
    climb.music_track = static_cast<int32_t>(get_u32(bytes + sizeof kMagic + 4));
    memcpy(climb.state, bytes + kHeaderSize, kStateSize);
    memcpy(climb.room_arrival, bytes + kHeaderSize + kStateSize, kStateSize);
    return true;
}

bool write_climb_file(const char* path, const KeptClimb& climb, std::string& error) {
    static uint8_t bytes[kFileSize];
    encode_climb(climb, bytes);

    // Writing beside the target and renaming keeps a failure mid-write from leaving a cut-short
    // file at path.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) {
        error = temporary + ": " + strerror(errno);
        return false;
    }
    const bool written = fwrite(bytes, 1, kFileSize, file) == kFileSize;
    // fclose is checked too, since buffered data may fail to reach the file only then.
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path) != 0) {
        error = std::string(path) + ": " + strerror(errno);
        // The temporary file is removed on any failure.
        remove(temporary.c_str());
        return false;
    }
    return true;
}

ClimbFileStatus read_climb_file(const char* path, KeptClimb& climb, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (!file) return ClimbFileStatus::missing;
    // One byte more than the image, so an overlong file reads as kFileSize + 1 bytes and is
    // reported too long.
    static uint8_t bytes[kFileSize + 1];
    const size_t n = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    return decode_climb(bytes, n, climb, error) ? ClimbFileStatus::loaded : ClimbFileStatus::damaged;
}

bool set_damaged_file_aside(const char* path) {
    const std::string aside = std::string(path) + ".damaged";
    return rename(path, aside.c_str()) == 0;
}

void rooms_with_fruit(const uint8_t* map, bool out[kRoomsPlayed]) {
    for (int room = 0; room < kRoomsPlayed; ++room) {
        out[room] = false;
        // Each room is a kRoomCells square of the map, its corner at the room's column and row
        // times kRoomCells.
        const int x0 = room_column(room) * kRoomCells, y0 = room_row_of(room) * kRoomCells;
        for (int y = y0; y < y0 + kRoomCells; ++y)
            for (int x = x0; x < x0 + kRoomCells; ++x) {
                const uint8_t tile = map[y * kMapColumns + x];
                if (tile == kTileFruit || tile == kTileFlyFruit || tile == kTileChest || tile == kTileFakeWall)
                    out[room] = true;
            }
    }
}

ClimbFacts read_climb_facts(const uint8_t* state, const bool fruit_rooms[kRoomsPlayed]) {
    ClimbFacts f;
    const int32_t col = read_field<int32_t>(state, state_offset::room_col);
    const int32_t row = read_field<int32_t>(state, state_offset::room_row);
    // The column is reduced modulo the rooms across; 64-bit arithmetic keeps a large row from
    // overflowing, and any result outside the rooms reads as the title.
    const int64_t room = static_cast<int64_t>(col % kRoomsAcross) + static_cast<int64_t>(row) * kRoomsAcross;
    f.room = room >= 0 && room < kRoomCount ? static_cast<int>(room) : kTitleRoom;
    f.minutes = static_cast<uint16_t>(read_field<int16_t>(state, state_offset::clock_minutes));
    const int32_t seconds = read_field<int32_t>(state, state_offset::clock_seconds);
    // Seconds outside 0..59 read as 0, and a negative death count as 0.
    f.seconds = seconds >= 0 && seconds < 60 ? seconds : 0;
    const int32_t deaths = read_field<int32_t>(state, state_offset::death_count);
    f.deaths = deaths > 0 ? deaths : 0;
    // Room 3 counts rooms 0 to 3; the summit counts every played room; the title counts none.
    const int reached = f.room < kRoomsPlayed ? f.room + 1 : f.room == kSummitRoom ? kRoomsPlayed : 0;
    for (int r = 0; r < reached; ++r) {
        if (state[state_offset::fruit_taken + r] != 0) ++f.fruit_taken;
        if (fruit_rooms[r]) ++f.fruit_offered;
    }
    return f;
}

std::string clock_text(int minutes, int seconds) {
    char text[32];
    // 75 minutes and 3 seconds print "1:15:03"; 12 minutes and 3 seconds print "12:03".
    if (minutes >= 60)
        snprintf(text, sizeof text, "%d:%02d:%02d", minutes / 60, minutes % 60, seconds);
    else
        snprintf(text, sizeof text, "%d:%02d", minutes, seconds);
    return text;
}

void retry_state(const uint8_t* now, const uint8_t* arrival, uint8_t* out) {
    // Everything comes from the arrival state except the clock and the fruit taken, which run on
    // from now.
    memcpy(out, arrival, kStateSize);
    copy_field<int32_t>(out, now, state_offset::clock_frames);
    copy_field<int32_t>(out, now, state_offset::clock_seconds);
    copy_field<int16_t>(out, now, state_offset::clock_minutes);
    memcpy(out + state_offset::fruit_taken, now + state_offset::fruit_taken, kRoomsPlayed);
    const int32_t deaths = read_field<int32_t>(now, state_offset::death_count);
    // Incremented as unsigned, so a death count at the largest int32_t wraps instead of
    // overflowing as signed.
    const int32_t more = static_cast<int32_t>(static_cast<uint32_t>(deaths) + 1u);
    memcpy(out + state_offset::death_count, &more, sizeof more);
}
