// A software 80-bit extended-precision type: a 64-bit significand with an
// explicit integer bit and a 16-bit sign-and-exponent word (bias 16383), with
// the few operations the decimal reader and writer need. Every operation
// rounds its exact result to nearest, ties to even, through one routine
// (round_pack) that also handles subnormal results and overflow, and every
// narrowing to binary32 or binary64 through round_pack_binary; both round by
// the one step of rounding.h. So the bits are the same on every compiler and
// CPU, whatever its own long double is.
#pragma once

#include <bit>
#include <cstdint>

#include "contract.h"
#include "float_fields.h"
#include "float_format.h"
#include "rounding.h"
#include "uint128.h"

namespace zembra::ext {

struct extended {
  std::uint64_t significand = 0;    // bit 63 is the integer bit
  std::uint16_t sign_exponent = 0;  // bit 15 the sign, bits 14-0 the biased exponent

  constexpr bool sign() const { return (sign_exponent & 0x8000u) != 0; }
  constexpr int biased_exponent() const { return sign_exponent & 0x7FFF; }
  constexpr bool is_zero() const { return significand == 0 && biased_exponent() == 0; }
  constexpr bool is_inf() const {
    return biased_exponent() == 0x7FFF && significand == (std::uint64_t{1} << 63);
  }
  friend constexpr bool operator==(const extended&, const extended&) = default;
};

inline constexpr int kExtBias = extended80.bias;
inline constexpr int kExtMaxBiased = extended80.max_biased_exponent();

// Raised (never cleared) by an operation whose rounded result exceeds the
// largest finite extended value; the result is then an infinity.
struct status {
  bool overflow = false;
};

constexpr extended make_extended(bool sign, int biased_exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) |
                                                  static_cast<unsigned>(biased_exponent))};
}

// Rounds sig * 2^(exponent - 16383 - 127) (+ a fraction of one unit of sig's
// last bit when `sticky`) to an extended value. `sig` need not be normalized;
// `exponent` may lie outside the format's range. This is the one place where
// rounding, subnormal results and overflow happen.
extended round_pack(bool sign, int exponent, u128 sig, bool sticky, status& st) noexcept;

// Exact conversions.
extended from_uint64(std::uint64_t v) noexcept;
// significand * 2^scale with the sign, exactly: the value of decoded fields
// of a finite class (float_fields), whose scale is never below the 80-bit
// format's subnormal scale and whose value lies inside its range.
constexpr extended exact_extended(bool sign, std::uint64_t significand, int scale) noexcept {
  if (significand == 0) return make_extended(sign, 0, 0);
  const int lz = std::countl_zero(significand);
  const int biased = scale + 63 - lz + kExtBias;
  ZEMBRA_ASSERT(biased < kExtMaxBiased);
  if (biased >= 1) return make_extended(sign, biased, significand << lz);
  // Below the normal range a unit of the significand is 2^(1 - bias - 63).
  constexpr int kSubnormalScale = 1 - kExtBias - 63;
  ZEMBRA_ASSERT(scale >= kSubnormalScale);
  return make_extended(sign, 0, significand << (scale - kSubnormalScale));
}
// Widens an encoding of a format with a hidden integer bit (binary16 to
// binary64); infinities keep their sign, NaNs become quiet NaNs with the
// fraction as their payload.
extended from_binary(std::uint64_t bits, const binary_format& fmt) noexcept;

// Rounded arithmetic on finite operands (checked in Debug builds).
extended mul(extended a, extended b, status& st) noexcept;
extended div(extended a, extended b, status& st) noexcept;  // b must not be zero
extended add(extended a, extended b, status& st) noexcept;  // operands of the same sign
constexpr extended negate(extended a) {
  return {a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000u)};
}

// Rounds a finite extended value to a binary format of the formats table
// (binary32, binary64), to nearest, ties to even, with subnormal results.
// `overflow` is set (and the bits are those of the infinity) when the rounded
// magnitude does not fit the format.
narrow_result narrow(extended v, const binary_format& fmt) noexcept;
// The same for a finite encoding of format `from` rounded to format `to`.
narrow_result narrow_binary(std::uint64_t bits, const binary_format& from,
                            const binary_format& to) noexcept;
// A finite binary64 encoding rounded to binary32, on the bits.
inline narrow_result narrow_double_to_single(std::uint64_t bits) noexcept {
  return narrow_binary(bits, binary64, binary32);
}

// The value rounded to the nearest integer, ties to even; for 0 <= v < 2^64.
std::uint64_t round_to_uint64(extended v) noexcept;

}  // namespace zembra::ext
