// How many int arguments each host call code carries, in the order of the
// codes in game/torvane.h. HOSTCALL_PRINT's text comes first and is not
// counted.
#ifndef TORVANE_FACTS_HOST_CALL_ARGS_H
#define TORVANE_FACTS_HOST_CALL_ARGS_H

#include "torvane.h"

constexpr int kHostCallCount = HOSTCALL_MAP_DRAW + 1;
inline constexpr int kHostCallIntArgs[kHostCallCount] = {3, 7, 1, 1, 2, 0, 4, 3, 5, 5, 2, 2, 2, 7};
// The most any code carries, for readers that take them into an array.
constexpr int kHostCallMostIntArgs = 7;

#endif
