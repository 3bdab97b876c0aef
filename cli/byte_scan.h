// Batch mode's first look at each piece of input, sixteen bytes at a time
// where the processor has SSE2 (every x86-64 one), else eight: letters to
// upper case (as the fields store them) and whether every byte may be echoed
// as it is, so that the common line of plain ASCII is copied to the output
// without going through the escaper byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define ZEMBRA_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace zembra::cli {

namespace byte_scan {
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

// 0x80 in each byte of `x` (all below 0x80) that equals `c`.
constexpr std::uint64_t equal_bytes(std::uint64_t x, unsigned char c) noexcept {
  const std::uint64_t y = x ^ (kOnes * c);
  return ~((y | kHigh) - kOnes) & ~y & kHigh;
}
// 0x80 in each byte of `x` whose low seven bits are at least `c`.
constexpr std::uint64_t at_least(std::uint64_t x, unsigned char c) noexcept {
  return ((x | kHigh) - kOnes * c) & kHigh;
}
}  // namespace byte_scan

// Upper-cases the ASCII letters of `data` in place and returns true when each
// byte is printable ASCII other than a backslash, or a line feed: bytes the
// escaper (escape.h) writes unchanged, and the line ends.
inline bool UpperCaseAndCheckPlain(char* data, std::size_t size) noexcept {
  using namespace byte_scan;
  std::uint64_t bad = 0;
  std::size_t i = 0;
#ifdef ZEMBRA_BYTE_SCAN_SSE2
  // The same tests on sixteen bytes as signed numbers, among which the bytes
  // from 0x80 up are negative: below 0x20 takes them in, and no letter range
  // does.
  {
    const __m128i below_space = _mm_set1_epi8(0x20);
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i after_a = _mm_set1_epi8('a' - 1);
    const __m128i before_z = _mm_set1_epi8('z' + 1);
    const __m128i case_bit = _mm_set1_epi8(0x20);
    __m128i bad16 = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i control =
          _mm_andnot_si128(_mm_cmpeq_epi8(x, feed), _mm_cmplt_epi8(x, below_space));
      bad16 = _mm_or_si128(
          bad16, _mm_or_si128(control,
                              _mm_or_si128(_mm_cmpeq_epi8(x, del), _mm_cmpeq_epi8(x, backslash))));
      const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, after_a), _mm_cmplt_epi8(x, before_z));
      x = _mm_sub_epi8(x, _mm_and_si128(lower, case_bit));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), x);
    }
    bad = static_cast<std::uint64_t>(_mm_movemask_epi8(bad16));
  }
#endif
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, data + i, 8);
    const std::uint64_t high = x & kHigh;
    const std::uint64_t low7 = x & ~kHigh;
    bad |= high | (~at_least(low7, 0x20) & ~equal_bytes(low7, '\n') & kHigh) |
           equal_bytes(low7, 0x7F) | equal_bytes(low7, '\\');
    // Lower-case letters, among the bytes below 0x80, lose 0x20.
    const std::uint64_t lower = at_least(low7, 'a') & ~at_least(low7, 'z' + 1) & ~high;
    x -= lower >> 2;
    std::memcpy(data + i, &x, 8);
  }
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if ((c < 0x20 && c != '\n') || c >= 0x7F || c == '\\') bad = 1;
    if (c >= 'a' && c <= 'z') data[i] = static_cast<char>(c - 0x20);
  }
  return bad == 0;
}

}  // namespace zembra::cli
