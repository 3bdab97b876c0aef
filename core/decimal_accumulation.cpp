#include "decimal_accumulation.h"

#include "rounding.h"

namespace zembra::reader {

// Any 19 digits fit the plain integer, and a 64-bit integer holds every
// 19-digit number: the eight-digit steps stop below 10^11, so that eight more
// digits stay below 10^19.
static_assert(decimal_syntax::kExactMantissaDigits == 19);
// A mantissa of kMaxSignificantDigits digits overflows the extended range,
// whose largest value is below 2^16384 < 10^4933.
static_assert(decimal_syntax::kMaxSignificantDigits - 1 >= 4933);

// The digits after the 64-bit integer is full: M := round(M * 10), then
// M := round(M + d), each to a 64-bit significand, to nearest, ties to even.
// M is an integer of 64 bits or more here, held as sig * 2^(e - 63) with sig
// normalized; both steps are exact in 128 bits before their rounding. Once a
// unit in the last place is 32 or more, d is less than half of it and the
// sum rounds back to M: from there on only the multiplications are done,
// eight digits counted at a time where eight are left.
const char* read_wide_digits(const char* p, const char* end, mantissa_accumulator& m) noexcept {
  constexpr int kMaxExponent = ext::kExtMaxBiased - 1 - ext::kExtBias;  // 16383
  constexpr int kDigitsCount = 5;  // a unit of 2^5 or more leaves the digits out
  std::uint64_t sig;
  int e;
  if (m.st.overflow) {  // the reading has failed; only the syntax is checked
    while (p != end && is_digit(*p)) ++p;
    return p;
  }
  if (m.wide) {
    sig = m.value_wide.significand;
    e = m.value_wide.biased_exponent() - ext::kExtBias;
  } else {
    // small * 10 + d would pass 2^64: small is at least 2^60, and after the
    // first multiplication M is at least 2^63.
    const int lz = std::countl_zero(m.small);
    sig = m.small << lz;
    e = 63 - lz;
    m.wide = true;
  }
  for (; p != end && is_digit(*p) && e - 63 < kDigitsCount; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    sig = times_ten(sig, e);
    if (digit != 0 && e - 63 < kDigitsCount) {
      // M = sig * 2^(e - 63) is an integer below 2^68.
      const ext::u128 sum =
          ext::add_u128(ext::shift_left(ext::u128{0, sig}, e - 63), ext::u128{0, digit});
      e = 63;  // the sum's unit is 2^0
      sig = ext::round_to_64_bits(sum, e);
    }
  }
  // What follows only multiplies by ten.
  for (;;) {
    int n;
    if (end - p >= 8) {
      const std::uint64_t word = load_eight(p);
      n = leading_digit_count(word);
    } else {
      n = 0;
      while (n < end - p && is_digit(p[n])) ++n;
    }
    if (n == 0) break;
    p += n;
    if (m.st.overflow) continue;  // the reading has failed; only the syntax is checked
    for (int i = 0; i < n; ++i) sig = times_ten(sig, e);
    // e only grows, so a check after the word finds what one after each
    // digit would.
    if (e > kMaxExponent) m.st.overflow = true;
  }
  if (!m.st.overflow) m.value_wide = ext::make_extended(false, e + ext::kExtBias, sig);
  return p;
}

}  // namespace zembra::reader
