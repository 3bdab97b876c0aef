#include "hex_text.h"

#include "hex_digits.h"

namespace zembra {

char* FormatPatternHex(Pattern pattern, TPatternWidth width, char* out) noexcept {
  return FormatWideHex(WidePattern{pattern, 0}, FormatOfWidth(width), out);
}

std::string FormatPatternHex(Pattern pattern, TPatternWidth width) {
  return FormatWideHex(WidePattern{pattern, 0}, FormatOfWidth(width));
}

PatternResult ParseHexPattern(std::string_view text, TPatternWidth width) noexcept {
  const WidePatternResult r = ParseWideHex(text, FormatOfWidth(width));
  return {r.pattern.lo, r.error};
}

char* FormatWideHex(WidePattern pattern, FloatFormat format, char* out) noexcept {
  int digits = WideDigitCount(format);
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

}  // namespace zembra
