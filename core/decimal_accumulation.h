// The reader's second stage: the mantissa digits accumulated as the 80-bit
// rules say, M := round(M * 10), then M := round(M + d), each to a 64-bit
// significand, to nearest, ties to even. Up to 19 digits (and more while the
// value stays below 2^64) every step is exact, so the digits are gathered as
// a plain integer, eight at a time where they allow; past that, each step is
// rounded in extended precision: with its digit while the digit can still
// change M, then, the digits only counted, three multiplications at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_syntax.h"
#include "extended.h"
#include "force_inline.h"
#include "power_tables.h"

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

// The eight characters from p, those past `end` read as zero bytes (which are
// no digits, blanks, signs or marks). With fewer than eight left, the word is
// loaded from end - 8: the text must hold eight characters before `end`.
ZEMBRA_FORCE_INLINE std::uint64_t word_at(const char* p, const char* end) noexcept {
  if (end - p >= 8) return load_eight(p);
  if (p == end) return 0;
  return load_eight(end - 8) >> (8 * (8 - (end - p)));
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

using ext::kExactPowersOfTen;

// How many decimal digits x (1 to 10^19 - 1) has, without a loop: bit
// length * 1233 / 4096 (1233 / 4096 just above log10 2) is the count or one
// less, and the power of ten tells which.
constexpr int decimal_length(std::uint64_t x) noexcept {
  const int t = ((64 - std::countl_zero(x)) * 1233) >> 12;
  return t + static_cast<int>(x >= kExactPowersOfTen[t]);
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

// k steps M := round(M * 10) in one (k = 2 or 3), for sig normalized
// (M = sig * 2^(e - 63)): the plain product P = sig * 10^k cut at the k
// steps' scale, and a small correction from a table.
//   Step i rounds y_(i-1) * 10 to 64 bits (y_0 = sig), cutting s_i = 3 or 4
// bits; let S_i = s_1 + ... + s_i. At sig's scale it rounds the exact
// V_i = y_(i-1) * 10 * 2^S_(i-1) at bit S_i (rounding to 64 significant bits
// does not see a power of two), and y_i * 2^S_i = V_i + c_i, c_i its change.
// So V_1 = 10 sig, V_(i+1) = 10 (V_i + c_i), V_k = P + 10^(k-1) c_1 + ... +
// 10 c_(k-1), and with P = q * 2^S_k + f (0 <= f < 2^S_k) the result is
// q + round((f + V_k - P) / 2^S_k), a tie going to the even sum, so by the
// parity of q.
//   c_i depends only on S_i and V_i mod 2^(S_i + 1) (the dropped bits and the
// parity of the kept ones), which depends on sig mod 2^(S_i + 1) and the
// earlier changes: so the correction depends only on sig mod 2^(S_k + 1) and
// the shifts. As M after i steps grows with sig, S_i takes its greater value
// exactly from a least significand on, kScaleCarry[i]; these borders fall in
// the order kScaleCarry[3] < kScaleCarry[2] < kScaleCarry[1], so the count of
// them at or below sig, its range, fixes every shift. The table holds the
// correction for each range and each value of sig mod 2^kLowBits
// (kLowBits >= S_k + 1). The last border is where P reaches
// 2^(64 + kLowShift), so S_k is read off P's high word. The rounding of V_k
// is the last step's own, which never carries out of the kept word.
//   The latency is the point: the product and the table entry are reached
// in parallel from sig, where the k steps would be one chain.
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

// From kScaleCarry[i] on, i steps scale M by one power of two more.
inline constexpr std::uint64_t kScaleCarry[4] = {0, detail::least_with_one_more_scale(1),
                                                 detail::least_with_one_more_scale(2),
                                                 detail::least_with_one_more_scale(3)};
// Where P = sig * 10^i reaches 2^68, 2^70, 2^73: those over 10^i, rounded up.
static_assert(kScaleCarry[1] == 0xCCCCCCCCCCCCCCCDu);  // 2^68 / 10
static_assert(kScaleCarry[2] == 0xA3D70A3D70A3D70Bu);  // 2^70 / 100
static_assert(kScaleCarry[3] == 0x83126E978D4FDF3Cu);  // 2^73 / 1000
static_assert(kScaleCarry[3] < kScaleCarry[2] && kScaleCarry[2] < kScaleCarry[1]);

template <int Steps>
struct steps_at_once {
  static_assert(Steps == 2 || Steps == 3);
  static constexpr std::uint64_t kFactor = Steps == 2 ? 100 : 1000;
  static constexpr int kLowShift = Steps == 2 ? 6 : 9;  // P has 64 + kLowShift (+ 1) bits
  static constexpr int kLowBits = kLowShift + 2;        // sig mod 2^kLowBits, per range
  static constexpr std::size_t kRows = std::size_t{Steps + 1} << kLowBits;

  // The count of borders kScaleCarry[1..Steps] at or below sig.
  static constexpr unsigned range(std::uint64_t sig) noexcept {
    unsigned r = 0;
    for (int i = 1; i <= Steps; ++i) r += static_cast<unsigned>(sig >= kScaleCarry[i]);
    return r;
  }

  // The plain part: q = P cut at bit s, and s, taken from P's high word as
  // data rather than from the range as a branch.
  static constexpr std::uint64_t plain(std::uint64_t sig, int& s) noexcept {
    const ext::u128 p = ext::mul_64x64(sig, kFactor);
    s = kLowShift + static_cast<int>(p.hi >> kLowShift);
    return (p.hi << (64 - s)) | ((sig * kFactor) >> s);
  }

  struct corrections {
    std::int8_t by_row[kRows];  // row: range << kLowBits | sig mod 2^kLowBits
  };

  static constexpr corrections make_corrections() noexcept {
    corrections out{};
    for (unsigned r = 0; r <= Steps; ++r) {
      // A significand of range r with its low bits zero: the range starts
      // more than 2^kLowBits past its border, and ends further still.
      const std::uint64_t base = ((r == 0 ? std::uint64_t{1} << 63 : kScaleCarry[Steps + 1 - r]) +
                                  (std::uint64_t{2} << kLowBits)) &
                                 ~((std::uint64_t{1} << kLowBits) - 1);
      for (std::uint64_t low = 0; low < (std::uint64_t{1} << kLowBits); ++low) {
        const std::uint64_t sig = base | low;
        int e = 0, s = 0;
        std::uint64_t y = sig;
        for (int i = 0; i < Steps; ++i) y = times_ten(y, e);
        const auto correction = static_cast<std::int64_t>(y - plain(sig, s));
        out.by_row[(std::size_t{r} << kLowBits) | low] = static_cast<std::int8_t>(correction);
      }
    }
    return out;
  }
  static constexpr corrections kCorrections = make_corrections();

  static constexpr std::uint64_t apply(std::uint64_t sig, int& e) noexcept {
    const std::size_t row = (std::size_t{range(sig)} << kLowBits) |
                            static_cast<std::size_t>(sig & ((std::uint64_t{1} << kLowBits) - 1));
    int s;
    const std::uint64_t q = plain(sig, s);
    e += s;
    return q + static_cast<std::uint64_t>(std::int64_t{kCorrections.by_row[row]});
  }
};

ZEMBRA_FORCE_INLINE constexpr std::uint64_t times_hundred(std::uint64_t sig, int& e) noexcept {
  return steps_at_once<2>::apply(sig, e);
}
ZEMBRA_FORCE_INLINE constexpr std::uint64_t times_thousand(std::uint64_t sig, int& e) noexcept {
  return steps_at_once<3>::apply(sig, e);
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
