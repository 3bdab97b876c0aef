// The reader's second stage: the mantissa digits accumulated as the 80-bit
// rules say, M := round(M * 10), then M := round(M + d), each to a 64-bit
// significand, to nearest, ties to even. Up to 19 digits (and more while the
// value stays below 2^64) every step is exact, so the digits are gathered as
// a plain integer, eight at a time where they allow; past that, each step is
// rounded in extended precision: with its digit while the digit can still
// change M, then, the digits only counted, two multiplications at a time.
#pragma once

#include <bit>
#include <cstddef>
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

// round(M * 10) for M = sig * 2^(e - 63), sig normalized. The product
// X = sig * 10 lies in [2^66 * 5/4, 2^67 * 5/4), so it has 67 or 68 bits, and
// its word above the low 64 bits, in [5, 9], tells which: 68 when it is 8 or
// more. The kept word is X shifted right by s = 3 or 4 (the bits past 64),
// the dropped ones are X's low s bits, and the unit is 2^(e - 63 + s);
// nothing lies below them, so the one rounding is exact. It never carries out
// of the kept word: with s = 4 the kept word is below 2^64 * 10/16; with
// s = 3 it is floor(sig * 5/4) = 5a + q for sig = 4a + q, and 2^64 - 1 with
// q >= 2 (a rounding up) would need 5a = 2^64 - 3 or 2^64 - 4, neither a
// multiple of 5 (2^64 = 1 mod 5). Both shifts are one computation, without a
// branch: which one a significand takes is as good as random.
ZEMBRA_FORCE_INLINE constexpr std::uint64_t times_ten(std::uint64_t sig, int& e) noexcept {
  const ext::u128 x = ext::mul_64x64(sig, 10);
  const int s = 3 + static_cast<int>(x.hi >> 3);
  const std::uint64_t kept = (x.hi << (64 - s)) | (x.lo >> s);
  const std::uint64_t dropped = x.lo << (64 - s);
  e += s;
  return kept + static_cast<std::uint64_t>(ext::round_up(kept, dropped, false));
}

// 10^n for n = 0 to 19.
inline constexpr std::uint64_t kPowersOfTen[20] = {1u,
                                                   10u,
                                                   100u,
                                                   1000u,
                                                   10000u,
                                                   100000u,
                                                   1000000u,
                                                   10000000u,
                                                   100000000u,
                                                   1000000000u,
                                                   10000000000u,
                                                   100000000000u,
                                                   1000000000000u,
                                                   10000000000000u,
                                                   100000000000000u,
                                                   1000000000000000u,
                                                   10000000000000000u,
                                                   100000000000000000u,
                                                   1000000000000000000u,
                                                   10000000000000000000u};

// How many decimal digits x (1 to 10^19 - 1) has, without a loop: bit
// length * 1233 / 4096 (1233 / 4096 just above log10 2) is the count or one
// less, and the power of ten tells which.
constexpr int decimal_length(std::uint64_t x) noexcept {
  const int t = ((64 - std::countl_zero(x)) * 1233) >> 12;
  return t + static_cast<int>(x >= kPowersOfTen[t]);
}

// round(M + d) for an integer M = sig * 2^(e - 63) (e >= 63, sig normalized)
// and a digit d. With k = e - 63, M + d = (sig + d / 2^k) * 2^k: sig + the
// integer part of d / 2^k is the kept word (the digit's fraction bits the
// dropped ones), or, when that sum carries out of 64 bits, the sum halved with
// the carry as its top bit, its last bit then the first dropped one, and the
// unit doubled. Once k >= 5, d < 16 <= half a unit and the sum rounds back to
// M; k is taken at most 8, which gives the same. A rounding up carries out of
// the kept word only from 2^64 - 1 (no carry of the sum, whose halved form
// is below 2^63 + 8), to 2^63 with the unit doubled.
ZEMBRA_FORCE_INLINE constexpr std::uint64_t add_digit(std::uint64_t sig, int& e,
                                                      unsigned digit) noexcept {
  const int k = e - 63 < 8 ? e - 63 : 8;
  const std::uint64_t eighths = std::uint64_t{digit} << (8 - k);  // d / 2^k in units of 2^-8
  const std::uint64_t sum = sig + (eighths >> 8);
  const std::uint64_t carry = sum < sig ? 1u : 0u;
  const std::uint64_t kept = (sum >> carry) | (carry << 63);
  const std::uint64_t dropped = ((sum << 63) & (0 - carry)) | ((eighths << 56) >> carry);
  const std::uint64_t rounded =
      kept + static_cast<std::uint64_t>(ext::round_up(kept, dropped, false));
  const std::uint64_t out = rounded < kept ? 1u : 0u;
  e += static_cast<int>(carry + out);
  return rounded | (out << 63);
}

// The two steps M := round(M * 10), M := round(M * 10) in one, for sig
// normalized (M = sig * 2^(e - 63)), as the plain product P = sig * 100 cut
// at its scale and a small correction from a table.
//   The first step rounds X1 = sig * 10 at bit s1 (s1 = 4 from kTenCarry on,
// else 3), to y1 with y1 * 2^s1 = X1 + c1, |c1| <= 2^(s1 - 1). The second
// rounds y1 * 10 to 64 bits, which is rounding V = y1 * 10 * 2^s1 = P + 10 c1
// to 64 bits and taking the power of two with it (rounding to 64 significant
// bits does not see one). V lies within 80 of P, in [2^69, 2^71): its rounding
// cuts s = 6 or 7 bits, and as M after two steps grows with sig, s = 7 exactly
// from the least significand where it does, kHundredCarry (below kTenCarry).
//   With P = q * 2^s + f (0 <= f < 2^s), the result is q + round((f + 10 c1)
// / 2^s), a tie going to the even sum, so by the parity of q. That
// correction, -1 to 2, depends only on f, c1, s and the parity of q, that is
// on sig mod 256 (P mod 2^(s+1), X1 mod 32) and on which of the three ranges
// [2^63, kHundredCarry), [kHundredCarry, kTenCarry), [kTenCarry, 2^64) holds
// sig; the table gives it for each. The rounding of V is the second step's
// own, which never carries out of the kept word.
//   The latency is the point: the product and the table entry are reached
// in parallel from sig, where the two steps would be one chain.
namespace detail {

// The least normalized significand whose `steps` steps M := round(M * 10)
// scale M by one power of two more than those of 2^63 do.
constexpr std::uint64_t least_with_one_more_scale(int steps) noexcept {
  const auto scale = [steps](std::uint64_t sig) {
    int e = 0;
    for (int i = 0; i < steps; ++i) sig = times_ten(sig, e);
    return e;
  };
  const int low_scale = scale(std::uint64_t{1} << 63);
  std::uint64_t lo = std::uint64_t{1} << 63, hi = ~std::uint64_t{0};  // the answer is in (lo, hi]
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (scale(mid) > low_scale ? hi : lo) = mid;
  }
  return hi;
}

}  // namespace detail

// From here sig * 10 has 68 bits (s1 = 4), and M after two steps 71 (s = 7).
inline constexpr std::uint64_t kTenCarry = detail::least_with_one_more_scale(1);
inline constexpr std::uint64_t kHundredCarry = detail::least_with_one_more_scale(2);
static_assert(kTenCarry == 0xCCCCCCCCCCCCCCCDu);  // 2^68 / 10, rounded up
static_assert(kHundredCarry < kTenCarry);
static_assert(kHundredCarry == 0xA3D70A3D70A3D70Bu);  // 2^70 / 100, rounded up: P >= 2^70

// The range of sig: 0 below kHundredCarry, 1 below kTenCarry, 2 from there.
constexpr unsigned hundred_step_range(std::uint64_t sig) noexcept {
  return static_cast<unsigned>(sig >= kHundredCarry) + static_cast<unsigned>(sig >= kTenCarry);
}

// The plain part of two steps: q = sig * 100 cut at bit s, and s.
constexpr std::uint64_t hundred_step_plain(std::uint64_t sig, int& s) noexcept {
  const ext::u128 p = ext::mul_64x64(sig, 100);
  s = 6 + static_cast<int>(p.hi >> 6);  // sig >= kHundredCarry, as data rather than a branch
  return (p.hi << (64 - s)) | ((sig * 100) >> s);
}

namespace detail {

struct hundred_step_corrections {
  std::int8_t by_row[3 * 256];  // row: range * 256 + sig mod 256
};

constexpr hundred_step_corrections make_hundred_step_corrections() noexcept {
  hundred_step_corrections out{};
  // A significand of each range, with its low byte zero.
  const std::uint64_t bases[3] = {std::uint64_t{1} << 63, (kTenCarry - 512) & ~std::uint64_t{255},
                                  ~std::uint64_t{255}};
  for (unsigned row = 0; row < 3 * 256; ++row) {
    const std::uint64_t sig = bases[row / 256] | (row % 256);
    int e = 0, s = 0;
    const std::uint64_t y2 = times_ten(times_ten(sig, e), e);
    out.by_row[row] = static_cast<std::int8_t>(y2 - hundred_step_plain(sig, s));
  }
  return out;
}

}  // namespace detail

inline constexpr detail::hundred_step_corrections kHundredStepCorrections =
    detail::make_hundred_step_corrections();

ZEMBRA_FORCE_INLINE constexpr std::uint64_t times_hundred(std::uint64_t sig, int& e) noexcept {
  const std::size_t row = hundred_step_range(sig) * 256u + (sig & 255u);
  int s;
  const std::uint64_t q = hundred_step_plain(sig, s);
  e += s;
  return q + static_cast<std::uint64_t>(std::int64_t{kHundredStepCorrections.by_row[row]});
}

// The digits from the one that would take the 64-bit integer past 2^64 (or
// any digit once the accumulator is wide): the last exact digits by words,
// then each step rounded; kept out of line so that the common short texts do
// not pay for its registers. At least eight characters of the same text lie
// before p: the digits already read, the integer being at least 10^7 (the
// quick scan hands over at 10^11 or more, read_digits at 2^60 or more).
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
