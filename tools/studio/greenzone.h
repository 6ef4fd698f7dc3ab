// The greenzone: game states kept along the movie so that any frame can be
// shown again by loading the nearest state before it and running the few
// frames after it. Every frame near the cursor is kept, every 30th further
// away, and the whole stays within a budget of bytes: past the budget the
// states farthest from the cursor go first, those between the 30ths before
// the 30ths themselves.
#ifndef STUDIO_GREENZONE_H
#define STUDIO_GREENZONE_H

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <vector>

#include "slot.h"

namespace studio {

struct GreenzoneRules {
    long near = 60;             // every frame this close to the cursor is kept
    long spacing = 30;          // further away, every this many frames
    size_t budget_bytes = 64u << 20;
};

struct KeptState {
    std::vector<uint8_t> state;  // Torvane_VC_save_state's block after `frame` frames
    HostView host;
};

class Greenzone {
public:
    Greenzone(size_t state_size, GreenzoneRules rules = GreenzoneRules{});

    // Whether a state after `frame` frames is worth keeping with the cursor
    // at `cursor`.
    bool wanted(long frame, long cursor) const;
    // Keeps a copy of the state after `frame` frames when it is wanted, then
    // trims to the budget. The state of a frame already kept is replaced.
    void keep(long frame, long cursor, const uint8_t* state, const HostView& host);
    // The kept state with the greatest frame at or before `frame`, or null.
    const KeptState* at_or_before(long frame, long* found_frame) const;
    bool has(long frame) const { return states_.count(frame) != 0; }
    // The words of frame `frame` changed: every state after it is wrong now.
    void forget_after(long frame);
    void clear() { states_.clear(); }
    // Drops the states not wanted with the cursor here, then the farthest
    // from it until the budget holds.
    void trim(long cursor);

    size_t count() const { return states_.size(); }
    size_t bytes() const { return states_.size() * state_size_; }
    size_t most_states() const;
    // The kept frames from first to last (to mark on the roll).
    std::vector<long> frames() const;
    const GreenzoneRules& rules() const { return rules_; }

private:
    // The state farthest from the cursor, at either end.
    void drop_farthest(long cursor);

    size_t state_size_;
    GreenzoneRules rules_;
    std::map<long, KeptState> states_;
};

}  // namespace studio

#endif
