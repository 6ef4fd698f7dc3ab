// The kind table and the pool of 30 slots; the object record itself is part
// of the saved state block (facts/state_layout.h).
#ifndef TORVANE_OBJECTS_H
#define TORVANE_OBJECTS_H

#include <stddef.h>
#include <stdint.h>

#include "facts/object_kinds.h"
#include "facts/state_layout.h"
#include "fixed.h"

using ObjectHandler = void (*)(GameObject& object);

struct KindInfo {
    const char* name;
    int32_t tile;  // the map tile that creates this kind, -1 for none
    ObjectHandler setup;
    ObjectHandler update;
    ObjectHandler draw;
    bool fruit_gated;  // not created in a room whose fruit is taken
};

extern const KindInfo kKindTable[KIND_COUNT];
// The row of a kind; a kind number outside the table (only a foreign saved
// block can hold one) has no tile and no handlers.
const KindInfo& kind_info(int32_t kind);

GameObject* create_object(ObjectKind kind, fixed16 x, fixed16 y);
void remove_object(GameObject& object);
// One bit per kind created since the pool was last emptied or loaded: a
// clear bit means no live object of that kind, so a search for one can be
// skipped. Removals leave their bit set; it only ever says too much.
extern uint32_t pool_kinds_maybe_live;
inline bool pool_may_hold(ObjectKind kind) { return (pool_kinds_maybe_live >> kind & 1u) != 0; }
// Every slot was freed (a room entered).
void pool_emptied();
// The pool's records were replaced wholesale (a loaded state): what the
// pool knew about itself is worked out again.
void pool_replaced();
void reset_hair(GameObject& object, fixed16 x, fixed16 y);

#endif
