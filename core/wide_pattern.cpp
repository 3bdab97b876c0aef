/*
 * Turns a WidePattern into hexadecimal digits, and hexadecimal or decimal text into a WidePattern.
 * The low 64 bits are in lo; hi is used for bits80 alone, where it holds the sign and exponent
 * above the significand. The parsers report failure through the result's ConvertError.
 */
#include "wide_pattern.h"

#include "decimal_reader.h"
#include "extended.h"
#include "hex_digits.h"
#include "read_extended.h"

namespace zembra {

// Writes no terminating NUL and returns the end of the digits, which the std::string overload
// takes as the end of its range.
char* FormatWideHex(WidePattern pattern, FloatFormat format, char* out) noexcept {
  int digits = WideDigitCount(format);
  // The top four digits come from hi and the other 16 from lo, so 1.0 is 3FFF, then
  // 8000000000000000.
  if (format == FloatFormat::bits80) {
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(pattern.hi >> shift) & 0xFu];
    digits = 16;
  }
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    *out++ = kHexDigits[(pattern.lo >> shift) & 0xFu];
  }
  return out;
}

std::string FormatWideHex(WidePattern pattern, FloatFormat format) {
  char buffer[kMaxWideDigitCount];
  return std::string(buffer, FormatWideHex(pattern, format, buffer));
}

WidePatternResult ParseWideHex(std::string_view text, FloatFormat format) noexcept {
  // With the length checked first, no digit can be shifted out of hi or lo.
  if (text.size() != static_cast<std::size_t>(WideDigitCount(format))) {
    return {{}, ConvertError::wrong_length};
  }
  WidePattern p;
  const std::size_t low_start = format == FloatFormat::bits80 ? 4 : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int v = hex_value(text[i]);
    if (v < 0) return {{}, ConvertError::not_hex_digit};
    if (i < low_start) {
      p.hi = static_cast<std::uint16_t>((p.hi << 4) | v);
    } else {
      p.lo = (p.lo << 4) | static_cast<std::uint64_t>(v);
    }
  }
  return {p, ConvertError::none};
}

WidePatternResult DecimalToWidePattern(std::string_view text, FloatFormat format,
                                       char decimal_separator) noexcept {
  switch (format) {
    case FloatFormat::bits32:
    case FloatFormat::bits64: {
      const TPatternWidth width =
          format == FloatFormat::bits32 ? TPatternWidth::pw32 : TPatternWidth::pw64;
      const PatternResult r = DecimalToPattern(text, width, decimal_separator);
      return {{r.pattern, 0}, r.error};
    }
    case FloatFormat::bits80: {
      const ExtendedResult r = ReadDecimalExtended(text, decimal_separator);
      if (!r.ok()) return {{}, r.error};
      return {{r.value.significand, r.value.sign_exponent}, ConvertError::none};
    }
    case FloatFormat::bits16:
    case FloatFormat::bf16: {
      const ExtendedResult r = ReadDecimalExtended(text, decimal_separator);
      if (!r.ok()) return {{}, r.error};
      // One rounding, straight from the extended value.
      const ext::narrow_result n = ext::narrow(r.value, FormatTraits(format));
      // A number too large for the format is refused here, not turned into infinity.
      if (n.overflow) return {{}, ConvertError::too_large};
      return {{n.bits, 0}, ConvertError::none};
    }
  }
  // Reached only when format holds none of the enumerators above.
  return {{}, ConvertError::not_a_number};
}

}  // namespace zembra
