// The shortest decimal text that a correctly rounding reader (to nearest,
// ties to even) reads back to a value: the fewest digits that lie between
// the midpoints to its neighbours.
#pragma once

#include "exact_decimal.h"

namespace zembra::exact {

// The fewest digits between the two midpoints of `n`, of several the one
// nearest the value, an exact tie to the even last digit. The midpoints
// themselves count when `inclusive` (the value's significand is even, so a
// reader's tie goes to it). Returns the digits (no leading or trailing
// zeros) and their exponent.
decimal shortest_between(const neighbourhood& n, bool inclusive);

}  // namespace zembra::exact
