/*
 * Turns a Slot into file bytes and back, and reads and writes slot files. Writer appends
 * little-endian integers to a byte vector. encode_slot writes the mark, format version, build
 * number, state size, fingerprint, frame, host view, words, state block and picture, then a
 * checksum over all of it. decode_slot reads the same order through Reader, which refuses any read
 * past the bytes given, and checks each field against this build before anything reaches out.
 * build_fingerprint chains one hash over the build number, state size, map and tile flag table.
 */
#include "slot.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "facts/playback.h"
#include "map_data.h"
#include "snapshot_view.h"
#include "torvane.h"

namespace studio {

namespace {

constexpr char kMark[8] = {'T', 'O', 'R', 'V', 'S', 'L', 'O', 'T'};
constexpr uint32_t kVersion = 1;

class Writer {
public:
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // Low byte first, as with every multi-byte value in the file.
    void u16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    std::vector<uint8_t> out;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    bool bytes(void* to, size_t n) {
        // A read past the end copies nothing and sets short_, leaving the position as it was.
        if (n > left_) return fail();
        memcpy(to, p_, n);
        p_ += n;
        left_ -= n;
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = 0;
        // Walking from b[3] down makes b[0] the lowest byte, matching Writer.
        for (int i = 3; i >= 0; --i) v = (v << 8) | b[i];
        return true;
    }
    bool u64(uint64_t& v) {
        uint8_t b[8];
        if (!bytes(b, 8)) return false;
        v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    size_t left() const { return left_; }
    bool short_read() const { return short_; }

private:
    bool fail() {
        short_ = true;
        return false;
    }
    const uint8_t* p_;
    size_t left_;
    bool short_ = false;
};

// Anchored is 1 and every other build 0; the number is both written to the file and hashed into
// the fingerprint.
uint32_t build_number(Build build) { return build == Build::Anchored ? 1 : 0; }

}  // namespace

uint64_t build_fingerprint(Build build) {
    const uint32_t size = Torvane_VC_state_size();
    const uint32_t number = build_number(build);
    uint64_t h = tas::fnv1a64(&number, sizeof number);
    h = tas::fnv1a64(&size, sizeof size, h);
    h = tas::fnv1a64(kMountainMap, sizeof kMountainMap, h);
    return tas::fnv1a64(tile_flag_table, sizeof tile_flag_table, h);
}

std::vector<uint8_t> encode_slot(const Slot& slot, Build build) {
    Writer w;
    w.bytes(kMark, sizeof kMark);
    w.u32(kVersion);
    w.u32(build_number(build));
    w.u32(static_cast<uint32_t>(slot.state.size()));
    w.u64(build_fingerprint(build));
    w.u64(static_cast<uint64_t>(slot.frame));
    w.i32(slot.host.camera_x);
    w.i32(slot.host.camera_y);
    w.bytes(slot.host.palette, sizeof slot.host.palette);
    w.i32(slot.host.music);
    w.u32(static_cast<uint32_t>(slot.words.size()));
    for (uint16_t word : slot.words) w.u16(word);
    w.bytes(slot.state.data(), slot.state.size());
    w.u32(static_cast<uint32_t>(slot.picture.size()));
    w.bytes(slot.picture.data(), slot.picture.size());
    // The checksum covers every byte written before it, header included.
    w.u64(tas::fnv1a64(w.out.data(), w.out.size()));
    return w.out;
}

bool decode_slot(const uint8_t* data, size_t size, Build build, Slot& out, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = why;
        return false;
    };
    // Eight bytes of mark and eight of checksum are the least any slot can have.
    if (size < 8 + 8) return refuse("too short to be a slot");
    uint64_t stored_sum = 0;
    // The trailing checksum is read little-endian from the last 8 bytes; Reader is given only the
    // bytes before it.
    for (int i = 7; i >= 0; --i) stored_sum = (stored_sum << 8) | data[size - 8 + static_cast<size_t>(i)];
    Reader r(data, size - 8);
    char mark[8];
    uint32_t version = 0, number = 0, state_size = 0, word_count = 0, picture_size = 0;
    uint64_t fingerprint = 0, frame = 0;
    Slot slot;
    if (!r.bytes(mark, sizeof mark) || memcmp(mark, kMark, sizeof mark) != 0) return refuse("not a slot file");
    if (!r.u32(version) || version != kVersion) return refuse("slot format " + std::to_string(version) + ", expected 1");
    if (!r.u32(number) || number != build_number(build))
        return refuse(std::string("saved by the ") + (number == 1 ? "anchored" : "plain") + " build, this is " +
                      build_name(build));
    if (!r.u32(state_size) || state_size != Torvane_VC_state_size())
        return refuse("state of " + std::to_string(state_size) + " bytes, this build's is " +
                      std::to_string(Torvane_VC_state_size()));
    if (!r.u64(fingerprint) || fingerprint != build_fingerprint(build))
        return refuse("saved by a build with another map or state layout");
    // The build and layout checks run first, so a slot from another build is refused for that
    // reason rather than as damaged.
    if (tas::fnv1a64(data, size - 8) != stored_sum) return refuse("checksum does not match: the file is damaged");
    // The frame must fit in 31 bits so the cast to long keeps its value.
    if (!r.u64(frame) || frame > 0x7fffffffu) return refuse("bad frame number");
    slot.frame = static_cast<long>(frame);
    if (!r.i32(slot.host.camera_x) || !r.i32(slot.host.camera_y) ||
        !r.bytes(slot.host.palette, sizeof slot.host.palette) || !r.i32(slot.host.music) || !r.u32(word_count))
        return refuse("cut short");
    // Words start only after the lead-in: with a lead-in of 80 frames, a slot at frame 100 must
    // hold 20 words, and one at frame 50 none.
    const long expected_words = slot.frame > kPlaybackLeadFrames ? slot.frame - kPlaybackLeadFrames : 0;
    if (static_cast<long>(word_count) != expected_words)
        return refuse("frame " + std::to_string(slot.frame) + " needs " + std::to_string(expected_words) +
                      " words before it, the slot holds " + std::to_string(word_count));
    // The count is checked against the bytes left before anything is resized, so a huge count is
    // refused without allocating, and the reads below cannot run short.
    if (static_cast<size_t>(word_count) * 2 > r.left()) return refuse("cut short");
    slot.words.resize(word_count);
    for (uint16_t& word : slot.words) {
        uint8_t b[2];
        r.bytes(b, 2);
        word = static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    slot.state.resize(state_size);
    if (!r.bytes(slot.state.data(), state_size) || !r.u32(picture_size)) return refuse("cut short");
    // An empty picture means none was captured.
    if (picture_size != 0 && picture_size != kSlotPictureBytes) return refuse("bad picture size");
    slot.picture.resize(picture_size);
    if (!r.bytes(slot.picture.data(), picture_size)) return refuse("cut short");
    // Bytes left over before the checksum mean the layout does not match.
    if (r.left() != 0) return refuse("unexpected bytes after the picture");
    if (slot.host.music < -1 || slot.host.music > 63) return refuse("bad music number");
    // out is written only here, so a refused file leaves it untouched.
    out = std::move(slot);
    return true;
}

std::string slot_path(const std::string& movie_path, int n) { return movie_path + ".slot" + std::to_string(n); }

bool write_slot_file(const std::string& path, const Slot& slot, Build build, std::string& error) {
    const std::vector<uint8_t> bytes = encode_slot(slot, build);
    return write_file_atomically(path, bytes.data(), bytes.size(), error);
}

bool read_slot_file(const std::string& path, Build build, Slot& out, std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    // A slot is well under a megabyte; anything far larger is not one.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (16u << 20)) bytes.insert(bytes.end(), buf, buf + n);
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    std::string why;
    if (!decode_slot(bytes.data(), bytes.size(), build, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace studio
