// Reference converters on MPFR: 64-bit precision, the exponent range of the
// 80-bit extended format and subnormal emulation after every rounded
// operation, so that each step gives the extended value nearest to its exact
// result (ties to even). Written from the description of the two algorithms
// alone; slow, and meant to be.
#pragma once

#include <string>
#include <string_view>

#include "pattern_width.h"
#include "reference_common.h"

namespace zembra::ref::by_mpfr {

// Reads a decimal text as the program's reader does and narrows the value
// to a double and from that to a single.
ReaderOutcome read_decimal(std::string_view text, char decimal_separator = '.');

// The decimal text of a pattern as the program's writer gives it.
std::string pattern_to_decimal(Pattern pattern, TPatternWidth width);

}  // namespace zembra::ref::by_mpfr
