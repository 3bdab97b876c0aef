// The two widths of a bit pattern and the text lengths that follow from them.
#pragma once

#include <cstdint>

#include "float_format.h"

namespace zembra {

// pw32: IEEE 754 binary32, 4 bytes, 8 hexadecimal digits.
// pw64: IEEE 754 binary64, 8 bytes, 16 hexadecimal digits.
enum class TPatternWidth : std::uint8_t { pw32, pw64 };

// A bit pattern of either width. A pw32 pattern occupies the low 32 bits; the
// high 32 bits are zero.
using Pattern = std::uint64_t;

// The window's widths as formats of the table.
constexpr FloatFormat FormatOfWidth(TPatternWidth width) noexcept {
  return width == TPatternWidth::pw32 ? FloatFormat::bits32 : FloatFormat::bits64;
}

constexpr int ByteCount(TPatternWidth width) noexcept {
  return WideByteCount(FormatOfWidth(width));
}

constexpr int DigitCount(TPatternWidth width) noexcept {
  return WideDigitCount(FormatOfWidth(width));
}

constexpr int MemoryOrderLength(TPatternWidth width, bool spaced) noexcept {
  return WideMemoryOrderLength(FormatOfWidth(width), spaced);
}

// The widest width's hexadecimal length, for buffers that serve both widths.
inline constexpr int kMaxDigitCount = DigitCount(TPatternWidth::pw64);

// Why a text did not convert. The window only needs to know that it failed;
// the command-line tool tells the user which of these it was.
enum class ConvertError : std::uint8_t {
  none,
  not_a_number,   // the decimal text is not accepted by the reader
  too_large,      // the value overflows the extended range or the width
  wrong_length,   // a hexadecimal text of other than 8 or 16 characters
  not_hex_digit,  // a character other than 0-9, A-F, a-f in a hexadecimal text
};

// A pattern, or the reason there is none.
struct PatternResult {
  Pattern pattern = 0;
  ConvertError error = ConvertError::none;

  constexpr bool ok() const noexcept { return error == ConvertError::none; }
  constexpr explicit operator bool() const noexcept { return ok(); }
};

// A pattern of any format, or the reason there is none.
struct WidePatternResult {
  WidePattern pattern{};
  ConvertError error = ConvertError::none;
  constexpr bool ok() const noexcept { return error == ConvertError::none; }
  constexpr explicit operator bool() const noexcept { return ok(); }
};

}  // namespace zembra
