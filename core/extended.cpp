#include "extended.h"

#include <bit>
#include <utility>

namespace zembra::ext {
namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// A finite non-zero extended value with its significand normalized (bit 63
// set): value = significand * 2^(exponent - 16383 - 63). Subnormal inputs get
// an exponent below 1.
struct unpacked {
  bool sign;
  int exponent;
  std::uint64_t significand;
};

constexpr unpacked unpack(extended v) {
  const int lz = std::countl_zero(v.significand);
  // A stored exponent of 0 scales like 1 (subnormal numbers).
  const int e = v.biased_exponent() == 0 ? 1 : v.biased_exponent();
  return {v.sign(), e - lz, v.significand << lz};
}

constexpr extended signed_zero(bool sign) {
  return make_extended(sign, 0, 0);
}

// Significand and sign of an infinity.
constexpr extended infinity(bool sign) {
  return make_extended(sign, kExtMaxBiased, kTopBit);
}

}  // namespace

extended round_pack(bool sign, int exponent, u128 sig, bool sticky, status& st) noexcept {
  if (sig.hi == 0 && sig.lo == 0) return signed_zero(sign);  // callers never pass sticky alone
  const int lz = leading_zeros(sig);
  sig = shift_left(sig, lz);
  exponent -= lz;

  if (exponent <= 0) {
    // Below the normal range: align to the subnormal scale first, so that the
    // one rounding below is the rounding of the exact value.
    sig = shift_right_jam(sig, 1 - exponent, sticky);
    exponent = 1;
  }

  const std::uint64_t hi = round_significand(sig.hi, sig.lo, sticky, exponent);
  if ((hi & kTopBit) == 0) return make_extended(sign, 0, hi);  // subnormal (or zero)
  if (exponent >= kExtMaxBiased) {
    st.overflow = true;
    return infinity(sign);
  }
  return make_extended(sign, exponent, hi);
}

extended from_uint64(std::uint64_t v) noexcept {
  if (v == 0) return {};
  const int lz = std::countl_zero(v);
  return make_extended(false, kExtBias + 63 - lz, v << lz);
}

extended from_binary(std::uint64_t bits, const binary_format& fmt) noexcept {
  const float_fields f = decode({bits, 0}, fmt);
  if (f.value_class == FloatClass::infinity) return infinity(f.sign);
  if (is_nan_class(f.value_class)) {
    return make_extended(f.sign, kExtMaxBiased,
                         kTopBit | (kTopBit >> 1) | (f.fraction << (63 - fmt.fraction_bits)));
  }
  // Every binary16 to binary64 value lies well inside the extended normal range.
  return exact_extended(f.sign, f.significand, f.scale);
}

extended mul(extended a, extended b, status& st) noexcept {
  ZEMBRA_ASSERT(a.biased_exponent() != kExtMaxBiased && b.biased_exponent() != kExtMaxBiased);
  const bool sign = a.sign() != b.sign();
  if (a.is_zero() || b.is_zero()) return signed_zero(sign);
  const unpacked x = unpack(a);
  const unpacked y = unpack(b);
  // x * y = (sx * sy) * 2^(ex + ey - 2 * bias - 126).
  return round_pack(sign, x.exponent + y.exponent - kExtBias + 1,
                    mul_64x64(x.significand, y.significand), false, st);
}

extended div(extended a, extended b, status& st) noexcept {
  ZEMBRA_ASSERT(b.significand != 0);
  ZEMBRA_ASSERT(a.biased_exponent() != kExtMaxBiased && b.biased_exponent() != kExtMaxBiased);
  const bool sign = a.sign() != b.sign();
  if (a.is_zero()) return signed_zero(sign);
  const unpacked x = unpack(a);
  const unpacked y = unpack(b);
  // (sx * 2^64) / sy = q + r / sy, with q of 64 or 65 bits; sx >= sy makes
  // the 65th bit, which is taken out first so one narrow division remains.
  const bool high = x.significand >= y.significand;
  const divmod64_result d =
      divmod_narrow(high ? x.significand - y.significand : x.significand, 0, y.significand);
  // Two more quotient bits from the remainder, then whether anything is left:
  // all that rounding needs.
  std::uint64_t extra = 0;
  std::uint64_t r = d.remainder;
  for (int i = 0; i < 2; ++i) {
    // 2r >= sy, without letting 2r overflow 64 bits.
    const bool bit = r >= y.significand - r;
    r = bit ? r - (y.significand - r) : 2 * r;
    extra = (extra << 1) | (bit ? 1u : 0u);
  }
  const u128 q{high ? 1u : 0u, d.quotient};
  const u128 sig = add_u128(shift_left(q, 2), u128{0, extra});
  // x / y = (4q + extra) * 2^(ex - ey - 66).
  return round_pack(sign, x.exponent - y.exponent + kExtBias + 61, sig, r != 0, st);
}

extended add(extended a, extended b, status& st) noexcept {
  ZEMBRA_ASSERT(a.sign() == b.sign());
  ZEMBRA_ASSERT(a.biased_exponent() != kExtMaxBiased && b.biased_exponent() != kExtMaxBiased);
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  unpacked x = unpack(a);
  unpacked y = unpack(b);
  if (x.exponent < y.exponent) std::swap(x, y);
  // Both significands sit one bit below the top of 128 bits, so the sum cannot
  // carry out; the smaller is aligned with its lost bits kept as sticky.
  bool sticky = false;
  const u128 big{x.significand >> 1, x.significand << 63};
  const u128 small = shift_right_jam(u128{y.significand, 0}, 1 + (x.exponent - y.exponent), sticky);
  return round_pack(x.sign, x.exponent + 1, add_u128(big, small), sticky, st);
}

narrow_result narrow(extended v, const binary_format& fmt) noexcept {
  ZEMBRA_ASSERT(v.biased_exponent() != kExtMaxBiased);
  if (v.is_zero()) return {static_cast<std::uint64_t>(v.sign()) << (fmt.total_bits - 1), false};
  const unpacked x = unpack(v);
  return round_pack_binary(x.sign, x.exponent - kExtBias, x.significand, false, fmt);
}

narrow_result narrow_binary(std::uint64_t bits, const binary_format& from,
                            const binary_format& to) noexcept {
  const float_fields f = decode({bits, 0}, from);
  ZEMBRA_ASSERT(is_finite_class(f.value_class));
  if (f.significand == 0) return {static_cast<std::uint64_t>(f.sign) << (to.total_bits - 1), false};
  // Normalized to bit 63: value = (significand << lz) * 2^(scale + 63 - lz - 63).
  const int lz = std::countl_zero(f.significand);
  return round_pack_binary(f.sign, f.scale + 63 - lz, f.significand << lz, false, to);
}

std::uint64_t round_to_uint64(extended v) noexcept {
  if (v.is_zero()) return 0;
  const unpacked x = unpack(v);
  const int point = x.exponent - kExtBias;  // value = significand * 2^(point - 63)
  ZEMBRA_ASSERT(!v.sign() && point < 64);
  if (point >= 64) return ~std::uint64_t{0};  // outside the contract; saturate
  if (point == 63) return x.significand;
  bool sticky = false;
  // Integer part in .hi, the first 64 fraction bits in .lo.
  const u128 split = shift_right_jam(u128{x.significand, 0}, 63 - point, sticky);
  // Below 2^63 here, so rounding up cannot carry out of the 64 bits.
  return split.hi + static_cast<std::uint64_t>(round_up(split.hi, split.lo, sticky));
}

}  // namespace zembra::ext
