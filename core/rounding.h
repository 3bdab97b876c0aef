// The one rounding of the program: round to nearest, ties to even, in one
// step (round_up), and the exits that use it: a 64-bit significand rounded at
// its last bit (the extended format's own precision), and a significand
// rounded and packed into a binary format of the formats table (binary32,
// binary64, or any row added there). Every rounded operation of the extended
// arithmetic, every narrowing and every step of the reader's short road ends
// in one of these, so this is the one place to prove. (The reader's direct
// road decides only where no tie can be, and there compares with the half
// alone; decimal_scaling.h.)
#pragma once

#include <algorithm>
#include <cstdint>

#include "contract.h"
#include "float_format.h"
#include "uint128.h"

namespace zembra::ext {

// The bit that weighs half a unit of the last kept bit, in a word of dropped
// bits.
inline constexpr std::uint64_t kHalfUnit = std::uint64_t{1} << 63;

// Whether `kept` goes up by one unit when rounded to nearest, ties to even.
// `dropped` holds the bits cut off below kept's last bit, left-aligned (its
// top bit weighs half a unit); `sticky` tells whether any bit below those is
// set.
constexpr bool round_up(std::uint64_t kept, std::uint64_t dropped, bool sticky) noexcept {
  // Branch-free: the direction is as good as random.
  return (dropped > kHalfUnit) | ((dropped == kHalfUnit) & (sticky | ((kept & 1u) != 0)));
}

// A 64-bit significand rounded at its last bit: kept, plus one when
// round_up says so. When all 64 bits are ones and round up, the result is
// 2^63 and `exponent`, the power of two that bit 63 weighs, goes up by one.
constexpr std::uint64_t round_significand(std::uint64_t kept, std::uint64_t dropped, bool sticky,
                                          int& exponent) noexcept {
  const std::uint64_t sig = kept + static_cast<std::uint64_t>(round_up(kept, dropped, sticky));
  if (sig < kept) {  // carried out of the 64 bits: 1.111... became 10.000...
    ++exponent;
    return kHalfUnit;
  }
  return sig;
}

// A normalized 64-bit significand rounded to `precision` bits (below 64),
// to nearest, ties to even, and left normalized in 64 bits: for a value
// inside a format's normal range this is the format's own rounding, kept in
// the form a second rounding to a narrower format takes. A carry to the next
// power of two gives 2^63 and adds one to `exponent`.
constexpr std::uint64_t round_to_precision(std::uint64_t sig, int precision,
                                           int& exponent) noexcept {
  ZEMBRA_ASSERT((sig >> 63) != 0 && precision > 0 && precision < 64);
  const int drop = 64 - precision;
  const std::uint64_t kept = sig >> drop;
  const std::uint64_t rounded =
      kept + static_cast<std::uint64_t>(round_up(kept, sig << precision, false));
  const auto carry = static_cast<int>(rounded >> precision);  // 0, or 1 at 2^precision
  exponent += carry;
  return (rounded >> carry) << drop;
}

// A non-zero 128-bit number rounded to 64 significant bits (bit 63 set):
// v is about result * 2^s with s = 64 - leading zeros of v (+ 1 on a carry),
// and s is added to `exponent`.
constexpr std::uint64_t round_to_64_bits(u128 v, int& exponent) noexcept {
  ZEMBRA_ASSERT(v.hi != 0 || v.lo != 0);
  const int lz = leading_zeros(v);
  const u128 n = shift_left(v, lz);
  exponent += 64 - lz;
  return round_significand(n.hi, n.lo, false, exponent);
}

// A value rounded to a binary format, or the overflow.
struct narrow_result {
  std::uint64_t bits = 0;  // the encoding; the infinity's on overflow
  bool overflow = false;
};

// Rounds sig * 2^(exponent - 63), plus less than one unit of sig's last bit
// when `sticky`, to the binary format `fmt` (hidden integer bit, precision
// below 64), to nearest, ties to even, and packs sign, exponent and fraction.
// `sig` must be normalized (bit 63 set); `exponent` is unbiased and may lie
// anywhere. Below the normal range the result is a subnormal or a zero of the
// same sign, rounded once to the subnormal step; a rounded magnitude beyond
// the largest finite value gives the infinity and sets overflow.
constexpr narrow_result round_pack_binary(bool sign, int exponent, std::uint64_t sig, bool sticky,
                                          const binary_format& fmt) noexcept {
  ZEMBRA_ASSERT((sig >> 63) != 0);
  ZEMBRA_ASSERT(fmt.precision == fmt.fraction_bits + 1 && fmt.precision < 64);
  const std::uint64_t sign_bit = static_cast<std::uint64_t>(sign) << (fmt.total_bits - 1);
  const std::uint64_t infinity = static_cast<std::uint64_t>(fmt.max_biased_exponent())
                                 << fmt.fraction_bits;
  int field = exponent + fmt.bias;  // the biased exponent of a normal result
  if (field >= fmt.max_biased_exponent()) return {sign_bit | infinity, true};
  std::uint64_t kept;
  std::uint64_t dropped;
  if (field >= 1) [[likely]] {
    kept = sig >> (64 - fmt.precision);
    dropped = sig << fmt.precision;
  } else {
    // Below the normal range: fewer bits are kept, so that the one rounding
    // is to the subnormal step, and the field is that of the smallest normal
    // value less its hidden bit, which the pack below adds back only if the
    // rounding carried into it.
    const int drop = std::min(64 - fmt.precision + 1 - field, 65);
    kept = drop < 64 ? sig >> drop : 0;
    // From 65 bits down the value is below half the smallest subnormal.
    dropped = drop < 64 ? sig << (64 - drop) : drop == 64 ? sig : 0;
    field = 1;
  }
  const std::uint64_t rounded = kept + static_cast<std::uint64_t>(round_up(kept, dropped, sticky));
  // The hidden bit of `rounded` adds one to field - 1; a carry to the next
  // power of two adds one more and leaves a zero fraction.
  const std::uint64_t magnitude =
      (static_cast<std::uint64_t>(field - 1) << fmt.fraction_bits) + rounded;
  if (magnitude >= infinity) return {sign_bit | infinity, true};
  return {sign_bit | magnitude, false};
}

}  // namespace zembra::ext
