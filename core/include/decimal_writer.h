// Bit pattern to decimal text: six fraction digits, at most 19 (sometimes 20)
// significant digits worked out in extended arithmetic and zeros after them,
// at most 40 digits in all, the exponent layout from 10^40 on, and the four
// texts +INF, -INF, +NAN, -NAN.
#pragma once

#include <cstddef>
#include <string>

#include "float_format.h"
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

// The longest text WidePatternToDecimal writes: an 80-bit value may have a
// four-digit exponent.
inline constexpr std::size_t kMaxWideDecimalLength = 48;

// The same rules for every format. A 16-bit value widens exactly. At 80 bits
// the value is the extended value itself; the encodings whose integer bit
// contradicts their exponent field (unnormals, pseudo-infinities,
// pseudo-NaNs) are written as a NaN of their sign, and a pseudo-denormal has
// the value its bits give. From 10^1000 on the exponent has four digits.
// `out` must have room for kMaxWideDecimalLength characters. Never fails;
// does not throw or allocate.
char* WidePatternToDecimal(WidePattern pattern, FloatFormat format, char* out) noexcept;
std::string WidePatternToDecimal(WidePattern pattern, FloatFormat format);

}  // namespace zembra
