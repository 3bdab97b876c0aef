// The reader's third stage: the accumulated mantissa scaled by the tables of
// extended powers of ten, 10^(p mod 32), then 10^(32 (r mod 16)), then
// 10^(512 (r div 16)) with r = p div 32, each step one rounded
// multiplication (or division for a negative power). scale() is the general
// road on extended values; the short road does the same steps on a mantissa
// below 2^64 and a power below 10^512 in straight-line code and rounds the
// result to a double at once, through the same rounding.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "contract.h"
#include "decimal_syntax.h"
#include "extended.h"
#include "force_inline.h"
#include "power_tables.h"
#include "rounding.h"

namespace zembra::reader {

using ext::extended;

// The tables reach up to 10^(kZeroScalePower - 1): a smaller power is zero.
static_assert(decimal_syntax::kZeroScalePower == ext::kLargeTableReach);

// v * 10^p for p > 0, or v / 10^q for p = -q < 0, by the three tables, each
// step rounded; 0 < |p| < kLargeTableReach. Overflow and underflow follow
// the extended arithmetic (st.overflow is raised).
ZEMBRA_FORCE_INLINE extended scale(extended v, std::int64_t p, ext::status& st) noexcept {
  ZEMBRA_ASSERT(p != 0 && p > -ext::kLargeTableReach && p < ext::kLargeTableReach);
  const bool up = p > 0;
  const auto n = static_cast<int>(up ? p : -p);
  const auto step = [&](extended power) {
    v = up ? ext::mul(v, power, st) : ext::div(v, power, st);
  };
  if (n % 32 != 0) step(ext::pow10_small(n % 32));
  const int r = n / 32;
  if (r % 16 != 0) step(ext::pow10_32(r % 16));
  if (r / 16 != 0) step(ext::pow10_512(r / 16));
  return v;
}

// The short road, for a mantissa below 2^64 and a power below 10^512: the
// same table steps and roundings as the general road, in straight-line code
// on a normalized significand. Its values stay far inside the extended
// range, so no step can overflow or underflow there.
struct normal_value {
  std::uint64_t sig;  // bit 63 set
  int e;              // value = sig * 2^(e - 63)
};

// The short road takes |power| < kShortPowerLimit: the small and medium
// tables alone.
inline constexpr int kShortPowerLimit = ext::kMediumTableReach;
static_assert(kShortPowerLimit == 512);

// Reciprocals of the table entries' significands, so that the short road
// divides by multiplying.
inline constexpr auto kSmallReciprocals = [] {
  std::array<std::uint64_t, 32> r{};
  for (int n = 0; n < 32; ++n)
    r[static_cast<std::size_t>(n)] = ext::reciprocal(ext::pow10_small(n).significand);
  return r;
}();
inline constexpr auto kMediumReciprocals = [] {
  std::array<std::uint64_t, 16> r{};
  for (int j = 1; j < 16; ++j)
    r[static_cast<std::size_t>(j)] = ext::reciprocal(ext::pow10_32(j).significand);
  return r;
}();

// round(v * p), p a table entry.
ZEMBRA_FORCE_INLINE normal_value step_mul(normal_value v, extended p) noexcept {
  ext::u128 prod = ext::mul_64x64(v.sig, p.significand);
  int e = v.e + (p.biased_exponent() - ext::kExtBias) + 1;
  if ((prod.hi >> 63) == 0) {
    prod = ext::u128{(prod.hi << 1) | (prod.lo >> 63), prod.lo << 1};
    --e;
  }
  // The product is exact in 128 bits: no sticky bits below.
  const std::uint64_t sig = ext::round_significand(prod.hi, prod.lo, false, e);
  return {sig, e};
}

// round(v / p), p a table entry with its reciprocal.
ZEMBRA_FORCE_INLINE normal_value step_div(normal_value v, extended p,
                                          std::uint64_t reciprocal) noexcept {
  const std::uint64_t b = p.significand;
  // v.sig * 2^64 / b = q + r / b; q has a 65th bit when v.sig >= b.
  const bool high = v.sig >= b;
  const ext::divmod64_result d = ext::divmod_preinv(high ? v.sig - b : v.sig, 0, b, reciprocal);
  int e = v.e - (p.biased_exponent() - ext::kExtBias) - (high ? 0 : 1);
  // The kept bits and what lies below them, for either case, chosen without
  // branches: which one applies is as good as random. With 65 quotient bits
  // the last one is the half and the remainder the sticky; with 64 the half
  // is 2r >= b and the sticky 2r != b.
  const std::uint64_t gap = b - d.remainder;  // 2r >= b exactly when r >= gap
  const std::uint64_t kept = high ? (std::uint64_t{1} << 63) | (d.quotient >> 1) : d.quotient;
  const std::uint64_t half =
      high ? d.quotient & 1u : static_cast<std::uint64_t>(d.remainder >= gap);
  const bool sticky = high ? d.remainder != 0 : d.remainder != gap;
  const std::uint64_t sig = ext::round_significand(kept, half << 63, sticky, e);
  return {sig, e};
}

// The double of m * 10^power by the short road; |power| < 512, m != 0.
ZEMBRA_FORCE_INLINE ext::narrow_result short_road_double(bool negative, std::uint64_t m,
                                                         int power) noexcept {
  ZEMBRA_ASSERT(m != 0 && power > -kShortPowerLimit && power < kShortPowerLimit);
  const int lz = std::countl_zero(m);
  normal_value v{m << lz, 63 - lz};
  const bool up = power > 0;
  const int n = up ? power : -power;
  const auto small = static_cast<std::size_t>(n % 32);
  const auto medium = static_cast<std::size_t>(n / 32);
  if (small != 0) {
    const extended p = ext::pow10_small(static_cast<int>(small));
    v = up ? step_mul(v, p) : step_div(v, p, kSmallReciprocals[small]);
  }
  if (medium != 0) {
    const extended p = ext::pow10_32(static_cast<int>(medium));
    v = up ? step_mul(v, p) : step_div(v, p, kMediumReciprocals[medium]);
  }
  // Far inside the extended range, so the one rounding left is the double's.
  return ext::round_pack_binary(negative, v.e, v.sig, false, binary64);
}

}  // namespace zembra::reader
