#include "hex_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "hex_digits.h"

#if (defined(__x86_64__) && defined(__SSE2__)) || defined(_M_X64)
#define ZEMBRA_HEX_SSE2 1
#include <emmintrin.h>
#endif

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

#ifdef ZEMBRA_HEX_SSE2
// The sixteen hexadecimal digits of `v` with SSE2 (every x86-64 processor
// has it): its bytes most significant first, each spread into its two
// nibbles, all sixteen to ASCII at once.
void sixteen_digits(std::uint64_t v, char* out) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  v = __builtin_bswap64(v);
#else
  v = (v >> 32) | (v << 32);
  v = ((v >> 16) & 0x0000FFFF0000FFFFu) | ((v & 0x0000FFFF0000FFFFu) << 16);
  v = ((v >> 8) & 0x00FF00FF00FF00FFu) | ((v & 0x00FF00FF00FF00FFu) << 8);
#endif
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(v));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i digits = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), nibble),
                                           _mm_and_si128(bytes, nibble));
  const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8(9)), _mm_set1_epi8(7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_add_epi8(digits, _mm_add_epi8(letters, _mm_set1_epi8('0'))));
}
#endif

// The last `count` (at most 16) hexadecimal digits of `v`.
char* write_digits(std::uint64_t v, int count, char* out) noexcept {
#ifdef ZEMBRA_HEX_SSE2
  if (count == 16) {
    sixteen_digits(v, out);
    return out + 16;
  }
#endif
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
