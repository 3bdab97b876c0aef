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

namespace {

// How many digits the run from p has, counted eight at a time.
ZEMBRA_FORCE_INLINE std::size_t run_length(const char* p, const char* end) noexcept {
  std::size_t n = 0;
  for (;;) {
    const int k = leading_digit_count(word_at(p + n, end));
    n += static_cast<std::size_t>(k);
    if (k != 8) return n;
  }
}

}  // namespace

// The digits past the exact integer: M := round(M * 10), then
// M := round(M + d), each to a 64-bit significand, to nearest, ties to even.
// M is held as sig * 2^(e - 63) with sig normalized. Once M is 2^65 or more
// before a step, the product's unit is 32 or more and d, less than half of
// it, leaves it as it is (add_digit): from there on only the multiplications
// are done, the digits counted and then taken three at a time.
const char* read_wide_digits(const char* p, const char* end, mantissa_accumulator& m) noexcept {
  constexpr int kMaxExponent = ext::kExtMaxBiased - 1 - ext::kExtBias;  // 16383
  ZEMBRA_ASSERT(m.wide || m.small >= 10000000);      // eight digits before p, for word_at
  if (m.st.overflow) return p + run_length(p, end);  // the reading has failed; only the syntax
  std::uint64_t sig;
  int e;
  if (m.wide) {
    sig = m.value_wide.significand;
    e = m.value_wide.biased_exponent() - ext::kExtBias;
  } else {
    // The last exact digits, a word at a time: v * 10^n plus the word's n
    // digits, in 128 bits, is the integer while its high word is zero. When
    // it is not, the first j digits keep the integer below 2^64 for the
    // greatest j with high word < 10^(n - j): v * 10^j plus them is the
    // whole product divided by 10^(n - j), rounded down.
    std::uint64_t v = m.small;
    for (;;) {
      const std::uint64_t word = word_at(p, end);
      const int n = leading_digit_count(word);
      if (n == 0) {
        m.small = v;
        return p;
      }
      const ext::u128 all = ext::add_u128(ext::mul_64x64(v, kExactPowersOfTen[n]),
                                          ext::u128{0, parse_leading_digits(word, n)});
      if (all.hi == 0) {
        v = all.lo;
        p += n;
        if (n == 8) continue;
        m.small = v;
        return p;
      }
      const int j = n - decimal_length(all.hi);  // all.hi < 10^n, so 0 <= j < n
      if (j != 0) {
        v = v * kExactPowersOfTen[j] + parse_leading_digits(word, j);
        p += j;
      }
      break;
    }
    // v * 10 + 9 >= 2^64, so v > 2^60 and the first product is 2^63 or more.
    const int lz = std::countl_zero(v);
    sig = v << lz;
    e = 63 - lz;
    m.wide = true;
  }
  while (e < 63 + 2 && p != end && is_digit(*p)) {
    sig = times_ten(sig, e);
    sig = add_digit(sig, e, static_cast<unsigned>(*p - '0'));
    ++p;
  }
  // What follows only multiplies by ten; each step scales M by 2^3 or 2^4,
  // so past this many steps it overflows for sure.
  const std::size_t n = run_length(p, end);
  p += n;
  if (n > static_cast<std::size_t>(kMaxExponent - e) / 3) {
    m.st.overflow = true;
    return p;
  }
  int left = static_cast<int>(n);
  for (; left >= 3; left -= 3) sig = times_thousand(sig, e);
  if (left == 2) sig = times_hundred(sig, e);
  if (left == 1) sig = times_ten(sig, e);
  if (e > kMaxExponent) {
    m.st.overflow = true;
    return p;
  }
  m.value_wide = ext::make_extended(false, e + ext::kExtBias, sig);
  return p;
}

}  // namespace zembra::reader
