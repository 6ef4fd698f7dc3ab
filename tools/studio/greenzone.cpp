/*
 * Keeps copies of game states by frame in an ordered map, so a frame can be reached from the kept
 * state at or before it. keep stores a state only when the near and spacing rules want it, drops
 * the frame that just left the cursor's neighbourhood, then evicts from whichever end lies farther
 * from the cursor until the count fits most_states. trim applies the same rules after the cursor
 * moves, and forget_after drops states an edit made stale.
 */
#include "greenzone.h"

#include <string.h>

#include <iterator>

namespace studio {

namespace {

long distance(long a, long b) { return a > b ? a - b : b - a; }

}  // namespace

// Spacing below 1 would make frame % spacing divide by zero.
Greenzone::Greenzone(size_t state_size, GreenzoneRules rules) : state_size_(state_size), rules_(rules) {
    if (rules_.spacing < 1) rules_.spacing = 1;
    if (rules_.near < 0) rules_.near = 0;
}

// A 64 MiB budget with 262144-byte states allows 256; a zero state size or a tiny budget still
// allows one.
size_t Greenzone::most_states() const {
    const size_t n = state_size_ ? rules_.budget_bytes / state_size_ : 0;
    return n < 1 ? 1 : n;
}

// With near 60, spacing 30 and the cursor on 500: 450 is kept as near, 420 as a multiple of 30,
// 421 not at all.
bool Greenzone::wanted(long frame, long cursor) const {
    return distance(frame, cursor) <= rules_.near || frame % rules_.spacing == 0;
}

void Greenzone::keep(long frame, long cursor, const uint8_t* state, const HostView& host) {
    if (frame < 0 || !wanted(frame, cursor)) return;
    KeptState& k = states_[frame];
    k.state.assign(state, state + state_size_);
    k.host = host;
    // Running on, the frame that just left the cursor's neighbourhood goes
    // unless it is one of the spaced ones.
    const long left_behind = frame - rules_.near - 1;
    // With near 60, keeping frame 561 at the cursor drops 500, which is not a multiple of 30.
    if (frame == cursor && left_behind >= 0 && left_behind % rules_.spacing != 0) states_.erase(left_behind);
    while (states_.size() > most_states()) drop_farthest(cursor);
}

// Called only while the map holds more than most_states, which is at least one; a tie drops the
// later frame.
void Greenzone::drop_farthest(long cursor) {
    auto first = states_.begin();
    auto last = std::prev(states_.end());
    states_.erase(distance(first->first, cursor) > distance(last->first, cursor) ? first : last);
}

const KeptState* Greenzone::at_or_before(long frame, long* found_frame) const {
    // upper_bound finds the first frame after `frame`; the one before it is the greatest at or
    // before.
    auto it = states_.upper_bound(frame);
    if (it == states_.begin()) return nullptr;
    --it;
    if (found_frame) *found_frame = it->first;
    return &it->second;
}

// The state of `frame` itself stays.
void Greenzone::forget_after(long frame) { states_.erase(states_.upper_bound(frame), states_.end()); }

// States wanted only near the old cursor go first, then the budget is applied around the new one.
void Greenzone::trim(long cursor) {
    for (auto it = states_.begin(); it != states_.end();) it = wanted(it->first, cursor) ? std::next(it) : states_.erase(it);
    while (states_.size() > most_states()) drop_farthest(cursor);
}

std::vector<long> Greenzone::frames() const {
    std::vector<long> out;
    out.reserve(states_.size());
    for (const auto& kv : states_) out.push_back(kv.first);
    return out;
}

}  // namespace studio
