// Bit patterns of every format the program knows, the window's two widths
// and three more: binary16, bfloat16 and the 80-bit extended format, whose
// pattern is 80 bits wide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "float_format.h"
#include "pattern_width.h"

namespace zembra {

// Hexadecimal text of a pattern: WideDigitCount(format) upper-case digits,
// most significant first, zero-padded. `out` needs room for 20 characters;
// returns one past the last. Does not throw or allocate.
char* FormatWideHex(WidePattern pattern, FloatFormat format, char* out) noexcept;
std::string FormatWideHex(WidePattern pattern, FloatFormat format);

// Reads exactly WideDigitCount(format) hexadecimal digits of either case,
// nothing skipped. Fails with wrong_length or not_hex_digit as
// ParseHexPattern does. Does not throw or allocate.
struct WidePatternResult {
  WidePattern pattern{};
  ConvertError error = ConvertError::none;
  constexpr bool ok() const noexcept { return error == ConvertError::none; }
  constexpr explicit operator bool() const noexcept { return ok(); }
};
WidePatternResult ParseWideHex(std::string_view text, FloatFormat format) noexcept;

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
