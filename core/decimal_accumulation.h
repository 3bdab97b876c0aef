// The reader's second stage: the mantissa digits accumulated as the 80-bit
// rules say, M := round(M * 10), then M := round(M + d), each to a 64-bit
// significand, to nearest, ties to even. Up to 19 digits (and more while the
// value stays below 2^64) every step is exact, so the digits are gathered as
// a plain integer, eight at a time where they allow; past that, one at a time
// in extended precision.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decimal_syntax.h"
#include "extended.h"
#include "force_inline.h"

namespace zembra::reader {

using decimal_syntax::is_digit;
using ext::extended;

// M := round(M * 10), M := round(M + d), held as a plain integer while it
// fits in 64 bits (where every step is exact) and as an extended value after.
struct mantissa_accumulator {
  std::uint64_t small = 0;
  bool wide = false;
  extended value_wide{};
  ext::status st{};

  extended value() const noexcept { return wide ? value_wide : ext::from_uint64(small); }
  bool overflow() const noexcept { return st.overflow; }
};

// Eight characters as one little-endian word, whatever the host's byte order.
ZEMBRA_FORCE_INLINE std::uint64_t load_eight(const char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    v = ((v & 0x00000000FFFFFFFFu) << 32) | (v >> 32);
    v = ((v & 0x0000FFFF0000FFFFu) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFu);
    v = ((v & 0x00FF00FF00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFu);
  }
  return v;
}

// True when all eight bytes of the word are the characters 0-9.
constexpr bool is_eight_digits(std::uint64_t v) noexcept {
  return ((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}

// The value of eight digit characters, the first most significant: pairs,
// then quads, then the whole, each by one multiplication.
constexpr std::uint64_t parse_eight_digits(std::uint64_t v) noexcept {
  v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// How many of the eight characters of a word, from its first, are digits
// (0 to 8). A byte is a digit when, XORed with '0', it is at most 9, which
// adding 0x76 carries into its top bit; a byte with the top bit already set
// is no digit either. A carry out of a byte only reaches later characters,
// and only from a byte that is no digit, so the first flagged byte is exact.
constexpr int leading_digit_count(std::uint64_t v) noexcept {
  const std::uint64_t x = v ^ 0x3030303030303030u;
  const std::uint64_t flags = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
  return std::countr_zero(flags) >> 3;  // 64 >> 3 = 8 when every byte is a digit
}

// The value of the first n (1 to 8) digit characters of a word: moved up to
// the top of the word, with zero bytes, read as leading zeros, below them.
constexpr std::uint64_t parse_leading_digits(std::uint64_t v, int n) noexcept {
  return parse_eight_digits(v << (64 - 8 * n));
}

// round(M * 10) for M = sig * 2^(e - 63), sig normalized, without a
// multiplication: M * 10 = (sig * 5/4) * 2^(e - 60), and sig * 5/4 = S +
// (sig mod 4) / 4 with S = sig + floor(sig / 4), which lies in [2^63 * 5/4,
// 2^66 * 5/4) and so has 64 or 65 bits.
//   - 64 bits (no carry out of the sum): S is the kept word, the two bits of
//     sig mod 4 the dropped ones, and the unit is 2^(e - 60).
//   - 65 bits: the kept word is S / 2 with the carry as its top bit, the
//     dropped bits are S's last bit and then sig mod 4, and the unit is 2^(e - 59).
// Nothing lies below the dropped bits, so the one rounding is exact: the
// same as rounding the 128-bit product sig * 10 to 64 bits. It never carries
// out of the kept word: with sig = 4a + q, S = 5a + q, and S = 2^64 - 1 with
// q >= 2 (a rounding up) would need 5a = 2^64 - 3 or 2^64 - 4, neither a
// multiple of 5 (2^64 = 1 mod 5); with 65 bits, S < 2^64 5/4, so the kept
// word is below 2^63 + 2^62.
ZEMBRA_FORCE_INLINE constexpr std::uint64_t times_ten(std::uint64_t sig, int& e) noexcept {
  const std::uint64_t sum = sig + (sig >> 2);
  const std::uint64_t quarters = sig & 3u;
  const bool carry = sum < sig;
  const std::uint64_t kept = carry ? ext::kHalfUnit | (sum >> 1) : sum;
  const std::uint64_t dropped = carry ? (sum << 63) | (quarters << 61) : quarters << 62;
  e += carry ? 4 : 3;
  return kept + static_cast<std::uint64_t>(ext::round_up(kept, dropped, false));
}

// The digits after the 64-bit integer is full, each step rounded; kept out
// of line so that the common short texts do not pay for its registers.
const char* read_wide_digits(const char* p, const char* end, mantissa_accumulator& m) noexcept;

// Reads a run of digits into the accumulator and returns where it ends.
ZEMBRA_FORCE_INLINE const char* read_digits(const char* p, const char* end,
                                            mantissa_accumulator& m) noexcept {
  if (!m.wide) {
    std::uint64_t v = m.small;
    // Eight digits at a time while they cannot overflow (v < 10^11), then one
    // at a time while v * 10 + d < 2^64.
    while (end - p >= 8 && v < 100000000000u) {
      const std::uint64_t word = load_eight(p);
      if (!is_eight_digits(word)) break;
      v = v * 100000000u + parse_eight_digits(word);
      p += 8;
    }
    for (; p != end && is_digit(*p); ++p) {
      const auto d = static_cast<unsigned>(*p - '0');
      // Below 10^18 any digit fits; from there, only while v * 10 + d < 2^64.
      if (v >= 1000000000000000000u &&
          (v > 1844674407370955161u || (v == 1844674407370955161u && d > 5))) {
        break;
      }
      v = v * 10 + d;
    }
    m.small = v;
  }
  return p != end && is_digit(*p) ? read_wide_digits(p, end, m) : p;
}

}  // namespace zembra::reader
