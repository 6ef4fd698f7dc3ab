// The pool: creation takes the lowest free slot, removal
// closes the gap, so slot order is always creation order.
#include "objects.h"

#include <stdio.h>
#include <string.h>

#include "state.h"

namespace {

// The summit and the title have no fruit flag; nothing gated is made there.
bool room_fruit_taken() {
    const int room = room_number();
    return room >= 0 && room < kRoomsPlayed && fruit_taken[room];
}

// Removals copy the last record down, so after a few of them the free slots
// at the end of the pool all hold the same bytes. Slots from this one to the
// last are known to be free and byte-identical (over the bytes a removal
// moves); copying one of them over another writes nothing new, so a removal
// stops its shift here. The last slot alone claims nothing. It is knowledge
// about the pool, not part of the saved state: a load forgets it.
int identical_free_tail = kPoolSlots - 1;

constexpr uint32_t kind_bit(int32_t kind) { return kind >= 0 && kind < KIND_COUNT ? 1u << kind : 0u; }
static_assert(KIND_COUNT <= 32, "one bit per kind");
static_assert(offsetof(GameObject, pad_2481) == kObjectMovedBytes && sizeof(GameObject) == kObjectMovedBytes + 3,
              "a removal moves everything but the record's last three bytes");

// Moves `count` whole records from slot + 1 on down by one slot, front to
// back in 32-byte steps (the source is always ahead of what is written). A
// plain loop: the library's copy of this size turns into a string
// instruction that is slow on some machines and unaligned here.
void move_down_one_record(int slot, int count) {
    unsigned char* to = reinterpret_cast<unsigned char*>(&object_pool[slot]);
    const unsigned char* from = to + sizeof(GameObject);
    size_t left = static_cast<size_t>(count) * sizeof(GameObject);
    constexpr size_t kStep = 32;
    for (; left >= kStep; left -= kStep, to += kStep, from += kStep) {
        unsigned char chunk[kStep];
        memcpy(chunk, from, kStep);
        memcpy(to, chunk, kStep);
    }
    for (; left > 0; --left) *to++ = *from++;
}

GameObject* lowest_free_slot() {
    for (GameObject& slot : object_pool)
        if (!slot.active) return &slot;
    return nullptr;
}

}  // namespace

uint32_t pool_kinds_maybe_live = 0;

GameObject* create_object(ObjectKind kind, fixed16 x, fixed16 y) {
    const KindInfo& info = kKindTable[kind];
    if (info.fruit_gated && room_fruit_taken()) return nullptr;
    GameObject* slot = lowest_free_slot();
    if (!slot) {
        fputs("exhausted object memory..\n", stdout);
        return nullptr;
    }
    GameObject& o = *slot;
    const int slot_index = static_cast<int>(slot - object_pool);
    if (slot_index == identical_free_tail && slot_index < kPoolSlots - 1) ++identical_free_tail;
    // Only the common members are set; each set-up writes the kind members
    // it uses, the rest keep what the slot last held.
    o.active = 1;
    o.id = next_object_id;
    next_object_id = static_cast<int16_t>(static_cast<uint16_t>(next_object_id) + 1u);
    o.kind = kind;
    pool_kinds_maybe_live |= kind_bit(kind);
    o.touchable = 1;
    o.stops_at_solids = 1;
    o.sprite = fx_from_int(info.tile);
    o.flip_x = 0;
    o.flip_y = 0;
    o.x = x;
    o.y = y;
    o.hitbox_x = 0;
    o.hitbox_y = 0;
    o.hitbox_w = 8;
    o.hitbox_h = 8;
    o.speed_x = kFxZero;
    o.speed_y = kFxZero;
    o.remainder_x = kFxZero;
    o.remainder_y = kFxZero;
    if (info.setup) info.setup(o);
    return &o;
}

void remove_object(GameObject& object) {
    // Only pool records can be removed; anything else (the dying player's
    // copy outside the pool) is left alone rather than shifting memory.
    int slot = 0;
    while (slot < kPoolSlots && &object_pool[slot] != &object) ++slot;
    if (slot == kPoolSlots) return;
    // Every later record moves down by one and the last slot is freed; the
    // copies within the identical free tail would change no byte, so the
    // shift ends where that tail begins.
    GameObject& last = object_pool[kPoolSlots - 1];
    const int tail = identical_free_tail;
    if (slot < tail) {
        const bool last_was_free = !last.active;
        // One move of whole records (far quicker than one copy per record),
        // then each slot gets back the tail padding a removal never moves.
        uint8_t kept_padding[kPoolSlots][sizeof object.pad_2481];
        for (int i = slot; i < tail; ++i) memcpy(kept_padding[i], object_pool[i].pad_2481, sizeof kept_padding[i]);
        move_down_one_record(slot, tail - slot);
        for (int i = slot; i < tail; ++i) memcpy(object_pool[i].pad_2481, kept_padding[i], sizeof kept_padding[i]);
        // The record copied into slot tail - 1 now matches the tail, unless
        // it was the last slot's live object, which stays live one slot lower.
        if (tail < kPoolSlots - 1 || last_was_free) identical_free_tail = tail - 1;
    }
    last.active = 0;
}

void pool_emptied() { pool_kinds_maybe_live = 0; }

void pool_replaced() {
    identical_free_tail = kPoolSlots - 1;
    pool_kinds_maybe_live = 0;
    for (const GameObject& o : object_pool)
        if (o.active) pool_kinds_maybe_live |= kind_bit(o.kind);
}

void reset_hair(GameObject& object, fixed16 x, fixed16 y) {
    static constexpr int32_t kRadius[kHairNodes] = {2, 2, 1, 1, 1};
    for (int i = 0; i < kHairNodes; ++i) {
        HairNode& node = object.hair[i];
        node.x = x;
        node.y = y;
        node.radius = fx_from_int(kRadius[i]);
        node.is_last = i == kHairNodes - 1;
    }
}
