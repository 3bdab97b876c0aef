// Reference converters on the x86 80-bit long double: the hardware's own
// extended arithmetic (64-bit precision control, round to nearest, the
// default on Linux x86-64) with the power tables read by strtold, which
// rounds correctly. Only meaningful where long double has a 64-bit
// significand; elsewhere `available()` is false and the functions must not
// be called.
#pragma once

#include <string>
#include <string_view>

#include "pattern_width.h"
#include "reference_common.h"

namespace zembra::ref::by_x87 {

// True when long double is the x87 extended format and its arithmetic
// rounds to 64 bits (checked at run time).
bool available();

ReaderOutcome read_decimal(std::string_view text, char decimal_separator = '.');
std::string pattern_to_decimal(Pattern pattern, TPatternWidth width);

}  // namespace zembra::ref::by_x87
