#include "hex_text.h"

#include "hex_digits.h"

namespace zembra {

char* FormatPatternHex(Pattern pattern, TPatternWidth width, char* out) noexcept {
  const int digits = DigitCount(width);
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = kHexDigits[pattern & 0xF];
    pattern >>= 4;
  }
  return out + digits;
}

std::string FormatPatternHex(Pattern pattern, TPatternWidth width) {
  std::string text(static_cast<std::size_t>(DigitCount(width)), '0');
  FormatPatternHex(pattern, width, text.data());
  return text;
}

PatternResult ParseHexPattern(std::string_view text, TPatternWidth width) noexcept {
  if (text.size() != static_cast<std::size_t>(DigitCount(width))) {
    return {0, ConvertError::wrong_length};
  }
  // Reading the 64-bit text as eight two-digit groups, most significant
  // first, and the 32-bit text as one number give the same value: the
  // digits taken most significant first.
  Pattern pattern = 0;
  for (const char c : text) {
    const int v = hex_value(c);
    if (v < 0) return {0, ConvertError::not_hex_digit};
    pattern = (pattern << 4) | static_cast<Pattern>(v);
  }
  return {pattern, ConvertError::none};
}

}  // namespace zembra
