// Bit pattern to decimal text: six fraction digits, at most 19 (sometimes 20)
// significant digits worked out in extended arithmetic and zeros after them,
// at most 40 digits in all, the exponent layout from 10^40 on, and the four
// texts +INF, -INF, +NAN, -NAN.
#pragma once

#include <cstddef>
#include <string>

#include "pattern_width.h"

namespace zembra {

// The longest text PatternToDecimal writes: "-", one digit, ".", 39 digits,
// "e+" and a three-digit exponent.
inline constexpr std::size_t kMaxDecimalLength = 47;

// Writes the decimal text of the value that `pattern` encodes at `width` to
// `out`, which must have room for kMaxDecimalLength characters (no
// terminating zero is written), and returns one past the last character.
// Never fails: every pattern, NaNs and infinities included, has a text. The
// point is always "."; the exponent layout uses a lower-case "e".
// Does not throw or allocate.
char* PatternToDecimal(Pattern pattern, TPatternWidth width, char* out) noexcept;
std::string PatternToDecimal(Pattern pattern, TPatternWidth width);

}  // namespace zembra
