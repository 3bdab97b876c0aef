#include "hex_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "hex_digits.h"

namespace zembra {
namespace {

// The eight hexadecimal digits of `v`, most significant first, as the bytes
// of a little-endian word: a few word operations instead of a table look-up
// a digit (batch mode formats a pattern a line).
constexpr std::uint64_t eight_digits(std::uint32_t v) noexcept {
  // One nibble a byte, the most significant in the lowest byte: each step
  // halves the pieces and moves the upper half of each to the lower address.
  std::uint64_t x = (v >> 16) | (std::uint64_t{v & 0xFFFFu} << 32);
  x = ((x >> 8) & 0x000000FF000000FFu) | ((x & 0x000000FF000000FFu) << 16);
  x = ((x >> 4) & 0x000F000F000F000Fu) | ((x & 0x000F000F000F000Fu) << 8);
  // 0-9 to '0'-'9'; from 10 up (which carries into 0x10 once 6 is added)
  // seven further, to 'A'-'F'.
  const std::uint64_t letters = ((x + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  return x + 0x3030303030303030u + 7 * letters;
}

// The last `count` (at most 16) hexadecimal digits of `v`.
char* write_digits(std::uint64_t v, int count, char* out) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if (count == 16) {
      const std::uint64_t words[2] = {eight_digits(static_cast<std::uint32_t>(v >> 32)),
                                      eight_digits(static_cast<std::uint32_t>(v))};
      std::memcpy(out, words, 16);
      return out + 16;
    }
    if (count == 8) {
      const std::uint64_t word = eight_digits(static_cast<std::uint32_t>(v));
      std::memcpy(out, &word, 8);
      return out + 8;
    }
  }
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
    *out++ = kHexDigits[(v >> shift) & 0xFu];
  return out;
}

static_assert(eight_digits(0x0123ABCFu) == 0x4643424133323130u);  // "0123ABCF"

}  // namespace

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
  if (format == FloatFormat::bits80)
    return write_digits(pattern.lo, 16, write_digits(pattern.hi, 4, out));
  return write_digits(pattern.lo, WideDigitCount(format), out);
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
