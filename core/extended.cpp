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

  std::uint64_t hi = sig.hi;
  const std::uint64_t lo = sig.lo;
  // Branch-free: the rounding direction is as good as random.
  const bool up = (lo > kTopBit) | ((lo == kTopBit) & (sticky | ((hi & 1u) != 0)));
  hi += static_cast<std::uint64_t>(up);
  if (up && hi == 0) {  // carried out of the significand: 1.111... became 10.000...
    hi = kTopBit;
    ++exponent;
  }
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
  const bool sign = ((bits >> (fmt.total_bits - 1)) & 1u) != 0;
  const std::uint64_t fraction_mask = (std::uint64_t{1} << fmt.fraction_bits) - 1;
  const std::uint64_t fraction = bits & fraction_mask;
  const int field = static_cast<int>((bits >> fmt.fraction_bits) &
                                     static_cast<std::uint64_t>(fmt.max_biased_exponent()));
  if (field == fmt.max_biased_exponent()) {
    // Infinity, or a quiet NaN carrying the fraction as its payload.
    if (fraction == 0) return infinity(sign);
    return make_extended(sign, kExtMaxBiased,
                         kTopBit | (kTopBit >> 1) | (fraction << (63 - fmt.fraction_bits)));
  }
  // value = integer * 2^power, exactly.
  const std::uint64_t integer = field == 0 ? fraction : (fraction | (fraction_mask + 1));
  const int power = (field == 0 ? 1 : field) - fmt.bias - fmt.fraction_bits;
  if (integer == 0) return signed_zero(sign);
  const int lz = std::countl_zero(integer);
  // Every binary32/binary64 value lies well inside the extended normal range.
  return make_extended(sign, power + 63 - lz + kExtBias, integer << lz);
}

extended mul(extended a, extended b, status& st) noexcept {
  const bool sign = a.sign() != b.sign();
  if (a.is_zero() || b.is_zero()) return signed_zero(sign);
  const unpacked x = unpack(a);
  const unpacked y = unpack(b);
  // x * y = (sx * sy) * 2^(ex + ey - 2 * bias - 126).
  return round_pack(sign, x.exponent + y.exponent - kExtBias + 1,
                    mul_64x64(x.significand, y.significand), false, st);
}

extended div(extended a, extended b, status& st) noexcept {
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
  const u128 sig = add(shift_left(q, 2), u128{0, extra});
  // x / y = (4q + extra) * 2^(ex - ey - 66).
  return round_pack(sign, x.exponent - y.exponent + kExtBias + 61, sig, r != 0, st);
}

extended add(extended a, extended b, status& st) noexcept {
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
  return round_pack(x.sign, x.exponent + 1, ext::add(big, small), sticky, st);
}

narrow_result narrow(extended v, const binary_format& fmt) noexcept {
  const std::uint64_t sign_bit = v.sign() ? std::uint64_t{1} << (fmt.total_bits - 1) : 0;
  if (v.is_zero()) return {sign_bit, false};
  const unpacked x = unpack(v);
  // Biased exponent the value would have in the target format.
  const int field = x.exponent - kExtBias + fmt.bias;
  // Keep `precision` bits of a normal result, fewer for a subnormal one: the
  // bits below the smallest subnormal step are rounded away in one go.
  const int drop = 64 - fmt.precision + (field < 1 ? 1 - field : 0);
  bool sticky = false;
  const u128 shifted = shift_right_jam(u128{x.significand, 0}, drop, sticky);
  std::uint64_t kept = shifted.hi;
  const std::uint64_t rest = shifted.lo;
  if (rest > kTopBit || (rest == kTopBit && (sticky || (kept & 1u) != 0))) ++kept;

  const std::uint64_t inf_bits =
      sign_bit | (static_cast<std::uint64_t>(fmt.max_biased_exponent()) << fmt.fraction_bits);
  if (field < 1) {
    // Subnormal: the kept bits are the fraction field; a carry into the
    // hidden bit position makes exactly the smallest normal encoding.
    return {sign_bit | kept, false};
  }
  int out_field = field;
  if (kept >> fmt.precision) {  // rounding carried to the next power of two
    kept >>= 1;
    ++out_field;
  }
  if (out_field >= fmt.max_biased_exponent()) return {inf_bits, true};
  const std::uint64_t fraction = kept & ((std::uint64_t{1} << fmt.fraction_bits) - 1);
  return {sign_bit | (static_cast<std::uint64_t>(out_field) << fmt.fraction_bits) | fraction,
          false};
}

narrow_result narrow_double_to_single(std::uint64_t bits) noexcept {
  const std::uint64_t sign_bit = (bits >> 63) << 31;
  const int field = static_cast<int>((bits >> binary64.fraction_bits) & 0x7FF);
  // A double subnormal lies far below half the smallest single.
  if (field == 0) return {sign_bit, false};
  const std::uint64_t sig =
      (bits & ((std::uint64_t{1} << binary64.fraction_bits) - 1)) | (std::uint64_t{1} << 52);
  const int single_field = field - binary64.bias + binary32.bias;
  const int drop =
      binary64.precision - binary32.precision + (single_field < 1 ? 1 - single_field : 0);
  if (drop > 54) return {sign_bit, false};  // below half the smallest subnormal
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t rest = sig & ((half << 1) - 1);
  std::uint64_t kept = sig >> drop;
  // Branch-free: the rounding direction is as good as random.
  kept += static_cast<std::uint64_t>((rest > half) | ((rest == half) & (kept & 1u)));
  // Subnormal: the kept bits are the fraction; a carry makes the smallest normal.
  if (single_field < 1) return {sign_bit | kept, false};
  int out_field = single_field;
  if (kept >> binary32.precision) {
    kept >>= 1;
    ++out_field;
  }
  if (out_field >= binary32.max_biased_exponent()) return {sign_bit | 0x7F800000u, true};
  return {sign_bit | (static_cast<std::uint64_t>(out_field) << binary32.fraction_bits) |
              (kept & 0x7FFFFFu),
          false};
}

std::uint64_t round_to_uint64(extended v) noexcept {
  if (v.is_zero()) return 0;
  const unpacked x = unpack(v);
  const int point = x.exponent - kExtBias;    // value = significand * 2^(point - 63)
  if (point >= 64) return ~std::uint64_t{0};  // outside the contract; saturate
  if (point == 63) return x.significand;
  bool sticky = false;
  // Integer part in .hi, the first 64 fraction bits in .lo.
  const u128 split = shift_right_jam(u128{x.significand, 0}, 63 - point, sticky);
  const std::uint64_t n = split.hi;
  // Branch-free: the rounding direction is as good as random.
  return n + static_cast<std::uint64_t>((split.lo > kTopBit) |
                                        ((split.lo == kTopBit) & (sticky | ((n & 1u) != 0))));
}

}  // namespace zembra::ext
