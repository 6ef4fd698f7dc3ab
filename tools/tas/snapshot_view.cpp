/*
 * Answers questions about a saved state block by reading fixed offsets and scanning the object
 * pool in slot order, and hashes blocks with FNV-1a.
 */
#include "snapshot_view.h"

#include <stdio.h>

namespace tas {

int SnapshotView::fruit_collected() const {
    int n = 0;
    // Counts the played rooms whose fruit_taken byte is nonzero, one byte per room.
    for (int i = 0; i < kRoomsPlayed; ++i) n += u8(off::fruit_taken + static_cast<size_t>(i)) != 0;
    return n;
}

void SnapshotView::clock_text(char out[32]) const {
    const int minutes = clock_minutes();
    // Each field is padded to two digits: 125 minutes and 7 seconds give 02:05:07.
    snprintf(out, 32, "%.2i:%.2i:%.2i", minutes / 60, minutes % 60, clock_seconds());
}

int SnapshotView::find(int32_t kind) const {
    for (int s = 0; s < off::slots; ++s)
        if (object_active(s) && object_kind(s) == kind) return s;
    return -1;
}

bool SnapshotView::summit_flag_touched() const {
    for (int s = 0; s < off::slots; ++s)
        if (object_active(s) && object_kind(s) == kFlag && object(s)[off::showing_stats] != 0) return true;
    return false;
}

uint64_t state_hash(const uint8_t* block) {
    uint64_t h = 0xcbf29ce484222325ull;
    size_t at = 0;
    for (int slot = 0; slot < off::slots; ++slot) {
        const size_t id = off::object_pool + off::record * static_cast<size_t>(slot) + off::id;
        // Hashes the bytes up to this slot's two-byte id, then two zero bytes in its place, and
        // resumes just past it.
        h = fnv1a64(block + at, id - at, h);
        const uint8_t zero[2] = {0, 0};
        h = fnv1a64(zero, 2, h);
        at = id + 2;
    }
    return fnv1a64(block + at, kStateSize - at, h);
}

uint64_t fnv1a64(const void* data, size_t size, uint64_t seed) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = seed;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace tas
