// The reader's third stage: the accumulated mantissa scaled by the tables of
// extended powers of ten, 10^(p mod 32), then 10^(32 (r mod 16)), then
// 10^(512 (r div 16)) with r = p div 32, each step one rounded
// multiplication (or division for a negative power). scale() is the general
// road on extended values; the short road does the same steps on a mantissa
// below 2^4096 and a power below 10^512 in straight-line code and rounds the
// result to a double (and a single) at once, through the same rounding.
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

// The short road, for a mantissa M in [1, 2^4096) and a power below 10^512:
// the same table steps and roundings as the general road, in straight-line
// code on a normalized significand. Its values, and those between its two
// steps, lie in [10^-511, 2^4096 10^511), within [2^-1700, 2^5800], far
// inside the extended normal range [2^-16382, 2^16384): no step can
// overflow or underflow there.
struct normal_value {
  std::uint64_t sig;  // bit 63 set
  int e;              // value = sig * 2^(e - 63)
};

// The short road takes |power| < kShortPowerLimit: the small and medium
// tables alone; and a mantissa whose e is below kShortMantissaLimit.
inline constexpr int kShortPowerLimit = ext::kMediumTableReach;
static_assert(kShortPowerLimit == 512);
inline constexpr int kShortMantissaLimit = 4096;

// A mantissa of up to 64 bits as the short road takes it; m != 0.
ZEMBRA_FORCE_INLINE normal_value normal_mantissa(std::uint64_t m) noexcept {
  ZEMBRA_ASSERT(m != 0);
  const int lz = std::countl_zero(m);
  return {m << lz, 63 - lz};
}

// round(v * p), p a table entry: the product is exact in 128 bits.
ZEMBRA_FORCE_INLINE normal_value step_mul(normal_value v, extended p) noexcept {
  ext::u128 prod = ext::mul_64x64(v.sig, p.significand);
  int e = v.e + (p.biased_exponent() - ext::kExtBias) + 1;
  if ((prod.hi >> 63) == 0) {
    prod = ext::u128{(prod.hi << 1) | (prod.lo >> 63), prod.lo << 1};
    --e;
  }
  const std::uint64_t sig = ext::round_significand(prod.hi, prod.lo, false, e);
  return {sig, e};
}

// round(v / p) by an exact division, p a table entry with the reciprocal of
// its significand for divmod_preinv.
inline normal_value step_div_exact(normal_value v, extended p, std::uint64_t reciprocal) noexcept {
  const std::uint64_t b = p.significand;
  // v.sig * 2^64 / b = q + r / b; q has a 65th bit when v.sig >= b.
  const bool high = v.sig >= b;
  const ext::divmod64_result d = ext::divmod_preinv(high ? v.sig - b : v.sig, 0, b, reciprocal);
  int e = v.e - (p.biased_exponent() - ext::kExtBias) - (high ? 0 : 1);
  // The kept bits and what lies below them, for either case. With 65
  // quotient bits the last one is the half and the remainder the sticky;
  // with 64 the half is 2r >= b and the sticky 2r != b.
  const std::uint64_t gap = b - d.remainder;  // 2r >= b exactly when r >= gap
  const std::uint64_t kept = high ? (std::uint64_t{1} << 63) | (d.quotient >> 1) : d.quotient;
  const std::uint64_t half =
      high ? d.quotient & 1u : static_cast<std::uint64_t>(d.remainder >= gap);
  const bool sticky = high ? d.remainder != 0 : d.remainder != gap;
  const std::uint64_t sig = ext::round_significand(kept, half << 63, sticky, e);
  return {sig, e};
}

// One step of the short road: a multiplication or a division by a table
// entry p, both done as a multiplication by a 128-bit factor F. The top 128
// bits of the 192-bit product v.sig * F give the 64-bit result and the word
// below it, from which it is rounded (see quick_step).
//   - Multiplication: F = b 2^64, b = p's significand. The product is
//     v.sig * b exactly, and the word below the result is exact.
//   - Division: F = R = floor(2^191 / b), which is below 2^128 because no
//     entry divided by is a power of two. The word below is close, and
//     where it is too close to the half to tell, the exact division decides.
//   - Identity: F = 2^63 2^64 (a multiplication by 1), for a power whose
//     small or medium part is zero, so that both steps always run and the
//     road has no branch on the power.
struct step_factor {
  ext::u128 factor;
  int exponent;          // added to v.e: p's exponent + 1, or minus it
  bool divide;           // for the exact step
  extended entry;        // p itself
  std::uint64_t preinv;  // reciprocal(b) for divmod_preinv
};

// floor(2^191 / b) for a normalized b that is not a power of two (2^127 <
// result < 2^128), by two narrow divisions: 2^191 = 2^127 * 2^64.
constexpr ext::u128 wide_reciprocal(std::uint64_t b) {
  const ext::divmod_result top = ext::divmod_128_by_64(ext::u128{std::uint64_t{1} << 63, 0}, b);
  const ext::divmod_result low = ext::divmod_128_by_64(ext::u128{top.remainder, 0}, b);
  return {top.quotient.lo, low.quotient.lo};
}

constexpr step_factor make_step(extended p, bool divide) {
  const int pe = p.biased_exponent() - ext::kExtBias;
  if (!divide) return {ext::u128{p.significand, 0}, pe + 1, false, p, 0};
  return {wide_reciprocal(p.significand), -pe, true, p, ext::reciprocal(p.significand)};
}

// [0][n]: multiply by 10^n, [1][n]: divide; n = 0 is the identity either way.
inline constexpr auto kSmallSteps = [] {
  std::array<std::array<step_factor, 32>, 2> t{};
  for (int divide = 0; divide < 2; ++divide) {
    for (int n = 0; n < 32; ++n) {
      t[static_cast<std::size_t>(divide)][static_cast<std::size_t>(n)] =
          make_step(ext::pow10_small(n), n != 0 && divide != 0);
    }
  }
  return t;
}();
// [0][j]: multiply by 10^(32 j), [1][j]: divide; j = 0 is the identity.
inline constexpr auto kMediumSteps = [] {
  std::array<std::array<step_factor, 16>, 2> t{};
  for (int divide = 0; divide < 2; ++divide) {
    t[static_cast<std::size_t>(divide)][0] = make_step(ext::pow10_small(0), false);
    for (int j = 1; j < 16; ++j) {
      t[static_cast<std::size_t>(divide)][static_cast<std::size_t>(j)] =
          make_step(ext::pow10_32(j), divide != 0);
    }
  }
  return t;
}();

// The step done exactly, for the rare words in the window.
[[gnu::noinline]] inline normal_value exact_step(normal_value v, const step_factor& f) noexcept {
  return f.divide ? step_div_exact(v, f.entry, f.preinv) : step_mul(v, f.entry);
}

// How far below the half the word below a quick result may lie and still
// leave the rounding open.
inline constexpr std::uint64_t kQuickStepWindow = 4;

// round(v * p) or round(v / p) by the factor F of the step, where x = v.sig.
//
// Multiplication: x F = x b 2^64, so T = x b exactly; with T.hi and T.lo
// normalized as below, round_up sees the exact kept word and the exact
// dropped word, and rounds exactly. The window only sends the ties and a few
// of their neighbours to exact_step, which gives the same.
//
// Division: why the quick quotient rounds right outside the window. Let X =
// x 2^191 / b (a real number) and P = x R; X - P = x (2^191 / b - R) = t with
// 0 <= t < x < 2^64. As x / b lies in (1/2, 2), X lies in (2^190, 2^192). T
// = floor(P / 2^64) is taken and, when its top bit is clear, shifted up by
// one bit with a zero coming in; then T.hi is the 64-bit quotient and T.lo
// the word below it, in units of u = 2^64 of P (top bit set, the "high" case)
// or u = 2^63 (clear). Rounding X to 64 bits keeps K = floor(X / 2^s) and
// drops D = X - K 2^s (s = 128 or 127), whose half is H = 2^(s - 1) = 2^63 u.
//   - If P keeps the same K (t <= D): P - K 2^s = D - t lies in [T.lo u,
//     T.lo u + 2u), the bits below T.lo being less than 2u in either case,
//     and t < 2^64 <= 2u; so T.lo u <= D < (T.lo + 4) u. Where T.lo < 2^63 -
//     4, D < H and the rounding is down; where T.lo > 2^63, D > H and it is
//     up: in both, what T.lo says (round_up compares it with 2^63). The
//     window T.lo in [2^63 - 4, 2^63] is left open and goes to the exact
//     division; there also lie the ties, which a quotient of two 64-bit
//     numbers never makes, and every near-tie.
//   - If t > D: P keeps K - 1 and drops at least 2^s - 2^64, so T.lo is at
//     least 2^64 - 4, outside the window, and P rounds up to K; X drops D <
//     t < 2^64 < H and rounds down to K. The same. Should P fall below 2^191
//     while X is above it, P's kept word is all ones and rounds up to 2^64,
//     that is 2^63 one binary place higher (round_significand carries), and
//     X keeps 2^63 and rounds down: the same again.
ZEMBRA_FORCE_INLINE normal_value quick_step(normal_value v, const step_factor& f) noexcept {
  const ext::u128 low = ext::mul_64x64(v.sig, f.factor.lo);
  const ext::u128 top = ext::add_u128(ext::mul_64x64(v.sig, f.factor.hi), ext::u128{0, low.hi});
  // The shift of one bit when the top bit is clear, without a branch.
  const std::uint64_t shift = (top.hi >> 63) ^ 1u;
  const std::uint64_t kept = (top.hi << shift) | ((top.lo >> 63) & shift);
  const std::uint64_t dropped = top.lo << shift;
  if (dropped - (ext::kHalfUnit - kQuickStepWindow) <= kQuickStepWindow) [[unlikely]] {
    return exact_step(v, f);
  }
  int e = v.e + f.exponent - static_cast<int>(shift);
  // dropped is never the half itself here, so there is no tie to break.
  const std::uint64_t sig = ext::round_significand(kept, dropped, false, e);
  return {sig, e};
}

// M * 10^power on the short road, before the narrowing; |power| < 512,
// M = v below 2^kShortMantissaLimit.
ZEMBRA_FORCE_INLINE normal_value short_road(normal_value v, int power) noexcept {
  ZEMBRA_ASSERT((v.sig >> 63) != 0 && v.e >= 0 && v.e < kShortMantissaLimit);
  ZEMBRA_ASSERT(power > -kShortPowerLimit && power < kShortPowerLimit);
  // The direction is as good as random over the whole range, so it is an
  // index; a zero small or medium part is rare or steady, so it is a branch.
  const auto divide = static_cast<std::size_t>(power < 0);
  const auto n = static_cast<unsigned>(power < 0 ? -power : power);
  if (n % 32 != 0) v = quick_step(v, kSmallSteps[divide][n % 32]);
  if (n / 32 != 0) v = quick_step(v, kMediumSteps[divide][n / 32]);
  return v;
}

// The double of M * 10^power by the short road, M = m as short_road takes it.
ZEMBRA_FORCE_INLINE ext::narrow_result short_road_double(bool negative, normal_value m,
                                                         int power) noexcept {
  const normal_value v = short_road(m, power);
  // Far inside the extended range, so the one rounding left is the double's.
  return ext::round_pack_binary(negative, v.e, v.sig, false, binary64);
}

// The single of M * 10^power by the short road: the double first, then the
// single from it, two roundings as the reader's rules say; M = m as
// short_road takes it.
//
// Far outside the single's range the answer is known before any table step
// (the screen below). Let V = M 10^power exactly, and V' the short road's
// value: two steps, each rounded to 64 bits, so |V' / V - 1| < 2^-62. With
// 2^top <= M < 2^(top + 1) (top = m.e) and k = |power|, t = floor(3322 k /
// 2^10) lies in (3.2442 k - 1, 3.2442 k], and 3.2442 < log2(10) < 3.3220, so
// 2^t < 10^k (and 2^t = 10^k = 1 for k = 0).
//   - power >= 0 and top + t >= 129: V >= 2^(top + t) >= 2^129, so V' >
//     2^128 and the double is 2^128 or more (or overflows itself), beyond
//     the single's largest finite value: too large either way.
//   - power < 0 and top + 1 - t <= -151: V < 2^(top + 1 - t) <= 2^-151, so
//     V' < 2^-150; the double, rounded monotonically, is at most 2^-150 (a
//     double), half the smallest single subnormal, and the single is a zero
//     (the tie goes to the even zero) of the text's sign.
// Past the screen, power >= 0 gives t <= 128 - top, so 3.2442 k < 129 - top
// and V < 2^(top + 1) 10^k < 2^(top + 1 + 1.024 (129 - top)) <= 2^134;
// power < 0 gives t <= top + 151, so 3.2442 k < top + 152 and V >= 2^top
// 10^-k > 2^(top - 1.024 (top + 152)) > 2^(-156 - 0.024 top) >= 2^-255 (top <
// 4096). Both lie far inside the double's normal range, where the double's
// rounding is the rounding of the 64-bit significand to 53 bits.
inline constexpr int kSingleTooLargeScale = binary32.max_exponent() + 2;  // 2^129
inline constexpr int kSingleZeroScale =
    binary32.min_exponent() - binary32.fraction_bits - 2;  // 2^-151
static_assert(kSingleTooLargeScale == 129 && kSingleZeroScale == -151);

ZEMBRA_FORCE_INLINE ext::narrow_result short_road_single(bool negative, normal_value m,
                                                         int power) noexcept {
  const int top = m.e;
  const auto k = static_cast<unsigned>(power < 0 ? -power : power);
  const auto t = static_cast<int>((k * 3322u) >> 10);
  if (power >= 0 ? top + t >= kSingleTooLargeScale : top + 1 - t <= kSingleZeroScale) [[unlikely]] {
    const std::uint64_t sign_bit = static_cast<std::uint64_t>(negative)
                                   << (binary32.total_bits - 1);
    if (power < 0) return {sign_bit, false};
    return {sign_bit | (static_cast<std::uint64_t>(binary32.max_biased_exponent())
                        << binary32.fraction_bits),
            true};
  }
  normal_value v = short_road(m, power);
  const std::uint64_t as_double = ext::round_to_precision(v.sig, binary64.precision, v.e);
  return ext::round_pack_binary(negative, v.e, as_double, false, binary32);
}

// The direct road: the answer of the short road, in most cases, from one
// multiplication and no rounding of its own. Let V = M 10^power exactly, and
// V' the short road's value before the narrowing. Each of its steps rounds
// to 64 bits (a relative error of at most 2^-64) by an entry that is itself
// rounded to 64 bits (at most 2^-64 again, and for a division 2^-64 / (1 -
// 2^-64)); four such factors give |V' / V - 1| < 4.001 2^-64.
//
// The road multiplies M's significand x by t, the significand of the table
// entry for 10^power (|t - 10^power's| <= 2^-64 relatively), and keeps the
// top 64 bits of the 128-bit product, normalized, as `top`, in units of u =
// 2^(e - 63): top lies in [2^63, 2^64), and the product's value is top plus
// less than one unit. In those units V lies within (2^64 + 1) 2^-64 + 1 < 2.1
// of top, and V' within 4.001 (2^64 + 3) 2^-64 < 4.1 of V: |V' - top| < 7.
//
// Rounding to nearest is the same for every value between two neighbouring
// midpoints of the format it rounds to. The midpoints of a format of
// precision P in [2^e, 2^(e + 1)) lie at the units k 2^(64 - P) + 2^(63 - P),
// and those below 2^e are more than 2^(62 - P) units below top; so where
// top's last 64 - P bits (`dropped`) are more than a distance d from 2^(63 -
// P), no midpoint lies within d of top, every value within d of top rounds as
// top does, and top's rounding, with the `dropped` bits alone, is exact.
//   - The double: V' itself is rounded once, to P = 53 bits (inside the
//     double's normal range, where the road is taken, the double's rounding
//     is that of the significand); d = 7 (kDirectWindow).
//   - The single: V' is rounded to the double D, then D to P = 24 bits. D
//     lies within 2^-53 |V'| < 2^11 + 1 units of V', so within 2^11 + 8 of
//     top; d = 2^12 (kDirectSingleWindow).
// The grid below 2^e, normal or subnormal, is never finer than half the
// grid above it, so the nearest midpoint below 2^e lies at least 2^(62 - P)
// units from top, far beyond d; the nearest above 2^(e + 1), 2^(64 - P)
// units past it, beyond d too.
// A text whose `dropped` bits lie within d of the half, or whose result would
// not be normal (or would round into the infinity), takes the short road:
// about one double in 137 and one single in 2^27.
inline constexpr std::uint64_t kDirectWindow = 7;
inline constexpr std::uint64_t kDirectSingleWindow = std::uint64_t{1} << 12;

// The top 64 bits of M's significand times the entry for 10^power, normalized,
// and the power of two that its bit 63 weighs.
struct direct_product {
  std::uint64_t top;
  int e;
};

ZEMBRA_FORCE_INLINE direct_product direct_multiply(normal_value m, int power) noexcept {
  ZEMBRA_ASSERT(power >= -ext::kDirectReach && power <= ext::kDirectReach);
  const std::uint64_t t =
      ext::kDirectSignificands[static_cast<std::size_t>(power + ext::kDirectReach)];
  const ext::u128 prod = ext::mul_64x64(m.sig, t);  // in [2^126, 2^128)
  const std::uint64_t shift = (prod.hi >> 63) ^ 1u;
  const std::uint64_t top = (prod.hi << shift) | ((prod.lo >> 63) & shift);
  return {top, m.e + ext::direct_exponent(power) + 1 - static_cast<int>(shift)};
}

// The packed bits of top rounded to the binary format `fmt` at exponent e;
// false (and the bits are not the answer) where the window leaves the
// rounding open or the result is not normal, and the short road must answer.
ZEMBRA_FORCE_INLINE bool direct_round(bool negative, direct_product v, std::uint64_t window,
                                      const binary_format& fmt, std::uint64_t& bits) noexcept {
  const int drop = 64 - fmt.precision;
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t dropped = v.top & ((half << 1) - 1);
  // Normal, and one below the largest field so that a carry stays finite.
  const auto field = static_cast<unsigned>(v.e + fmt.bias);
  // Off the window there is no tie, and rounding to nearest is the one
  // comparison with the half (the whole of round_up in rounding.h, whose
  // ties this road leaves to the steps).
  const std::uint64_t rounded = (v.top >> drop) + static_cast<std::uint64_t>(dropped > half);
  // The hidden bit of `rounded` adds one to field - 1; a carry adds one more.
  bits = (static_cast<std::uint64_t>(negative) << (fmt.total_bits - 1)) |
         ((static_cast<std::uint64_t>(field - 1) << fmt.fraction_bits) + rounded);
  // Open where dropped lies in [half - window, half + window], or where the
  // result is not normal.
  return (dropped - (half - window) > 2 * window) &
         (field - 1 < static_cast<unsigned>(fmt.max_biased_exponent() - 2));
}

ZEMBRA_FORCE_INLINE bool direct_double(bool negative, normal_value m, int power,
                                       std::uint64_t& bits) noexcept {
  return direct_round(negative, direct_multiply(m, power), kDirectWindow, binary64, bits);
}

// The single, where the direct road can tell it: a normal single, rounded
// from the double as the reader's rules say (kDirectSingleWindow). A zero or
// an overflow, like every other open case, is left to the steps, whose screen
// answers it before any table step; most such texts never get here (the
// quick road of the reader answers them from the exponent alone).
ZEMBRA_FORCE_INLINE bool direct_single(bool negative, normal_value m, int power,
                                       std::uint64_t& bits) noexcept {
  return direct_round(negative, direct_multiply(m, power), kDirectSingleWindow, binary32, bits);
}

}  // namespace zembra::reader
