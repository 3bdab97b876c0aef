// Decimal text to bit pattern, by the rules of 80-bit extended arithmetic.
//
// The reader is deliberately not a correctly rounding parser: the mantissa is
// accumulated digit by digit in extended precision and scaled by tables of
// extended powers of ten, each step rounded to nearest, ties to even. A few
// texts therefore give a pattern one unit away from the nearest double (83E25
// gives 4585747AB143E354, not ...353); that is the intended result.
#pragma once

#include <string_view>

#include "float_format.h"
#include "pattern_width.h"

namespace zembra {

// The syntax, read left to right:
//   blanks* [+|-] digits* [sep digits*] [(E|e) [+|-] digits*] blanks* end
// Only 0x20 is a blank. The mantissa needs at least one digit or the
// separator. The exponent digits are read until the value reaches 500 (so its
// magnitude is at most 4999); no digits mean exponent 0; a digit left over is
// a failure.
//
// Reads the text to its extended value (a text with scale power of -5120 or
// below is zero), rounds that to a double and, for pw32, that double to a
// single (two roundings, each to nearest, ties to even). Fails with
// not_a_number when the syntax is not met, and with too_large when a step
// overflows the extended range or a narrowing overflows: a magnitude of at
// least 2^1024 - 2^970 for the double, 2^128 - 2^103 for the single.
// Underflow gives subnormals or a zero of the same sign and is no failure.
// Linear in the length of the text. Does not throw or allocate.
PatternResult DecimalToPattern(std::string_view text, TPatternWidth width,
                               char decimal_separator = '.') noexcept;

// Decimal text to pattern for every format. The text is read by the same
// extended steps as DecimalToPattern (ReadDecimalExtended). binary32 and
// binary64 give exactly what DecimalToPattern gives. At 80 bits the pattern
// is the extended value itself. binary16 and bfloat16 round the extended
// value once, to nearest with ties to even; a value that becomes infinite
// there fails with too_large, as at the other widths. Does not throw or
// allocate.
WidePatternResult DecimalToWidePattern(std::string_view text, FloatFormat format,
                                       char decimal_separator = '.') noexcept;

}  // namespace zembra
