// What the two reference converters (MPFR and the x86 long double) share:
// the syntax of a decimal text, which involves no arithmetic, and the
// integer-only tail of the decimal writer (digits, padding, layout). The
// arithmetic itself is written twice, once in each reference, and never
// taken from the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern_width.h"

namespace zembra::ref {

// A decimal text taken apart by the reader's syntax.
//   blanks* [+|-] digits* [sep digits*] [(E|e) [+|-] digits*] blanks* end
struct ParsedDecimal {
  bool ok = false;
  bool negative = false;
  std::string digits;            // every mantissa digit, integer part first, as '0'..'9'
  std::int64_t scale_power = 0;  // the exponent minus the number of fraction digits
};
ParsedDecimal parse_decimal(std::string_view text, char decimal_separator);

// What a reference reader gives for one text: the extended value (or why
// there is none) and the patterns of both widths (or why there are none).
struct ReaderOutcome {
  ConvertError read_error = ConvertError::none;
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  PatternResult p64;
  PatternResult p32;
};

// ceil(d / 65536) for any sign of d.
std::int64_t ceil_div_65536(std::int64_t d);

// The writer's steps from "N is known" on: digit string of N with k digits
// (k == 0 included), padding and layout. `r` is R after the correction step.
std::string finish_decimal(bool negative, std::uint64_t n, int k, int r);
// The text of a value whose digits are all zero ("0.000000" with its sign).
std::string zero_decimal(bool negative);

std::string_view error_name(ConvertError e);
// "4585747AB143E354", "failure(too_large)" and the like, for messages.
std::string describe(const PatternResult& r, TPatternWidth width);
std::string describe_extended(ConvertError error, std::uint64_t significand,
                              std::uint16_t sign_exponent);
// A text short enough for a message: long texts show their ends and length.
std::string quote(std::string_view text);

}  // namespace zembra::ref
