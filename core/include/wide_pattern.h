// Bit patterns of every format the program knows, the window's two widths
// and three more: binary16, bfloat16 and the 80-bit extended format, whose
// pattern is 80 bits wide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats.h"
#include "pattern_width.h"

namespace zembra {

enum class FloatFormat : std::uint8_t { bits16, bf16, bits32, bits64, bits80 };

// A pattern of any format. Formats of 64 bits or fewer use the low bits of
// `lo` and leave the rest zero; the 80-bit format keeps its 64-bit
// significand (with the explicit integer bit) in `lo` and its sign-and-
// exponent word in `hi`.
struct WidePattern {
  std::uint64_t lo = 0;
  std::uint16_t hi = 0;
  friend constexpr bool operator==(const WidePattern&, const WidePattern&) = default;
};

constexpr const binary_format& FormatTraits(FloatFormat format) noexcept {
  switch (format) {
    case FloatFormat::bits16:
      return binary16;
    case FloatFormat::bf16:
      return bfloat16;
    case FloatFormat::bits32:
      return binary32;
    case FloatFormat::bits64:
      return binary64;
    case FloatFormat::bits80:
      return extended80;
  }
  return binary64;
}

constexpr int WideByteCount(FloatFormat format) noexcept {
  return FormatTraits(format).total_bits / 8;
}
constexpr int WideDigitCount(FloatFormat format) noexcept {
  return 2 * WideByteCount(format);
}
constexpr int WideMemoryOrderLength(FloatFormat format, bool spaced) noexcept {
  return WideDigitCount(format) + (spaced ? WideByteCount(format) - 1 : 0);
}

// The 80-bit format is the widest.
inline constexpr int kMaxWideDigitCount = WideDigitCount(FloatFormat::bits80);
inline constexpr int kMaxWideMemoryOrderLength = WideMemoryOrderLength(FloatFormat::bits80, true);

// The window's widths as formats.
constexpr FloatFormat FormatOfWidth(TPatternWidth width) noexcept {
  return width == TPatternWidth::pw32 ? FloatFormat::bits32 : FloatFormat::bits64;
}

// The name a user gives a format: "16", "bf16", "32", "64", "80".
std::string_view FormatName(FloatFormat format) noexcept;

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
