// Reference converters on the x86 80-bit long double: the hardware's own
// extended arithmetic (64-bit precision control, round to nearest, the
// default on Linux x86-64) with the power tables read by strtold, which
// rounds correctly. Only meaningful where long double has a 64-bit
// significand; elsewhere `available()` is false and the functions must not
// be called.
#pragma once

#include <cstdint>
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
// The writer's text of any long double value, and of one given by its
// 80 bits (the hardware's own reading of them: an unnormal is a NaN).
std::string value_to_decimal(long double value);
std::string extended_to_decimal(std::uint16_t sign_exponent, std::uint64_t significand);

}  // namespace zembra::ref::by_x87
