#include "decimal_writer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "extended.h"
#include "power_tables.h"

namespace zembra {
namespace {

using ext::extended;

// Digits worked out at most (one more when the estimate was one too small).
constexpr int kMaxWorkedDigits = 19;
// Digits written at most; from 10^40 on the exponent layout applies.
constexpr int kMaxDigits = 40;
constexpr int kFractionDigits = 6;

constexpr std::uint64_t kPow10[20] = {1u,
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
// 10^0 to 10^(the most digits worked out, one more included).
static_assert(std::size(kPow10) == kMaxWorkedDigits + 1);
// The longest text is the exponent layout: "-", a digit, ".", the other
// digits, "e+" and an exponent of three digits at most (the largest double
// is below 10^309).
static_assert(kMaxDecimalLength == 1 + 1 + 1 + (kMaxDigits - 1) + 2 + 3);
static_assert(binary64.max_exponent() * 30103 / 100000 + 1 < 1000);

// 10^n for 0 <= n < 8192: 10^(n mod 8) (exact), times 10^8, 10^16, 10^32,
// 10^64, 10^128, 10^256 for the bits 3 to 8 of n that are set, in that
// order, each product rounded. Binary32 and binary64 values need n below 512;
// 80-bit values go on with 10^512, 10^1024, 10^2048 and 10^4096 for the bits
// 9 to 12, the extended values nearest those powers.
extended pow10_chain(int n, ext::status& st) noexcept {
  // Up to 10^27 every product of the chain is exact, so it is the table's entry.
  if (n <= 27) return ext::pow10_small(n);
  extended v = ext::pow10_small(n % 8);
  if (n & (1 << 3)) v = ext::mul(v, ext::pow10_small(8), st);
  if (n & (1 << 4)) v = ext::mul(v, ext::pow10_small(16), st);
  for (int bit = 5; bit <= 8; ++bit) {
    if (n & (1 << bit)) v = ext::mul(v, ext::pow10_32(1 << (bit - 5)), st);
  }
  for (int bit = 9; bit <= 12; ++bit) {
    if (n & (1 << bit)) v = ext::mul(v, ext::pow10_512(1 << (bit - 9)), st);
  }
  return v;
}

// -1, 0 or 1 as a is below, equal to or above b; both positive and normal,
// where the packed form orders like the value.
constexpr int compare_normal(extended a, extended b) {
  if (a.sign_exponent != b.sign_exponent) return a.sign_exponent < b.sign_exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

// "00" to "99": two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ceil(d / 65536) for any sign of d.
constexpr int ceil_div_65536(int d) {
  return d >= 0 ? (d + 65535) / 65536 : -((-d) / 65536);
}

char* write_text(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// The text of the finite value x, which is positive or zero, with a "-"
// first when `negative`.
char* write_finite(bool negative, const extended x, char* out) noexcept {
  // The digit string and R, the number of digits before the point.
  char digits[kMaxDigits + 1];
  int count = 0;
  int R = 1;
  const auto zero_result = [&] {
    std::memset(digits, '0', kFractionDigits + 1);
    count = kFractionDigits + 1;
    R = 1;
  };

  if (x.is_zero()) {
    zero_result();
  } else {
    // Estimate the digits before the point from the binary exponent E and the
    // first seven fraction bits t: about log10(2) * (E + t / 128).
    const int lz = std::countl_zero(x.significand);
    const int E = (x.biased_exponent() == 0 ? 1 : x.biased_exponent()) - lz - ext::kExtBias;
    const int t = static_cast<int>((x.significand << lz) >> 56) & 0x7F;
    R = ceil_div_65536(19728 * E + 154 * t);
    int K = R + kFractionDigits;
    if (K < 0) {
      zero_result();
    } else {
      if (K > kMaxWorkedDigits) K = kMaxWorkedDigits;
      const int m = K - R;
      ext::status st;  // no step can overflow: 10^m stays inside the extended range
      extended y = x;
      if (m > 0) y = ext::mul(x, pow10_chain(m, st), st);
      if (m < 0) y = ext::div(x, pow10_chain(-m, st), st);

      // The estimate may be one off either way; correct R, not y.
      int k = K;
      const extended lower = K >= 1 ? ext::from_uint64(kPow10[K - 1])
                                    : ext::div(ext::pow10_small(0), ext::pow10_small(1), st);
      if (compare_normal(y, ext::from_uint64(kPow10[K])) > 0) {
        ++R;
        k = K + 1;
      } else if (compare_normal(y, lower) < 0) {
        --R;
        k = K - 1;
      }

      if (k < 0) {
        zero_result();
      } else {
        std::uint64_t N = ext::round_to_uint64(y);
        if (k == 0) {
          if (N == 0) {
            zero_result();
          } else {
            digits[count++] = '1';
            ++R;
          }
        } else {
          // The k lowest decimal digits of N, leading zeros included, two at
          // a time from the right.
          const bool all_zero = k < 20 ? N % kPow10[k] == 0 : N == 0;  // N < 2^64 < 10^20
          int i = k;
          while (i >= 2) {
            const auto pair = static_cast<std::size_t>(N % 100) * 2;
            N /= 100;
            digits[--i] = kDigitPairs[pair + 1];
            digits[--i] = kDigitPairs[pair];
          }
          if (i == 1) digits[0] = static_cast<char>('0' + N % 10);
          count = k;
          if (all_zero) {  // N rounded up to 10^k
            digits[0] = '1';
            digits[count++] = '0';
            ++R;
          }
        }
      }
    }
  }

  // Zeros stand for the digits that were not worked out.
  const int wanted = R + kFractionDigits < kMaxDigits ? R + kFractionDigits : kMaxDigits;
  while (count < wanted) digits[count++] = '0';

  if (negative) *out++ = '-';
  if (R > kMaxDigits) {
    *out++ = digits[0];
    *out++ = '.';
    std::memcpy(out, digits + 1, kMaxDigits - 1);
    out += kMaxDigits - 1;
    *out++ = 'e';
    *out++ = '+';
    const int e = R - 1;
    if (e >= 1000) *out++ = static_cast<char>('0' + e / 1000);
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100 % 10);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
  } else if (R >= 1) {
    std::memcpy(out, digits, static_cast<std::size_t>(R));
    out += R;
    if (R < kMaxDigits) {
      *out++ = '.';
      const int rest = count - R;
      std::memcpy(out, digits + R, static_cast<std::size_t>(rest));
      out += rest;
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -R; ++i) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    out += count;
  }
  return out;
}

char* write_special(bool negative, bool nan, char* out) noexcept {
  return write_text(out, nan ? (negative ? "-NAN" : "+NAN") : (negative ? "-INF" : "+INF"));
}

}  // namespace

char* PatternToDecimal(Pattern pattern, TPatternWidth width, char* out) noexcept {
  return WidePatternToDecimal(WidePattern{pattern, 0}, FormatOfWidth(width), out);
}

char* WidePatternToDecimal(WidePattern pattern, FloatFormat format, char* out) noexcept {
  if (format == FloatFormat::bits80) {
    const bool negative = (pattern.hi & 0x8000u) != 0;
    const int field = pattern.hi & 0x7FFF;
    const bool integer_bit = (pattern.lo >> 63) != 0;
    if (field == extended80.max_biased_exponent()) {
      const bool infinity = integer_bit && (pattern.lo << 1) == 0;
      return write_special(negative, !infinity, out);
    }
    // Unnormals: an integer bit of 0 under a non-zero exponent.
    if (field != 0 && !integer_bit) return write_special(negative, true, out);
    // A pseudo-denormal has the value of the same significand at field 1.
    const int stored = field == 0 && integer_bit ? 1 : field;
    return write_finite(negative, ext::make_extended(false, stored, pattern.lo), out);
  }
  const binary_format& fmt = FormatTraits(format);
  const std::uint64_t sign_bit = std::uint64_t{1} << (fmt.total_bits - 1);
  const std::uint64_t bits = fmt.total_bits == 64 ? pattern.lo : pattern.lo & ((sign_bit << 1) - 1);
  const bool negative = (bits & sign_bit) != 0;
  const std::uint64_t magnitude = bits & (sign_bit - 1);
  const std::uint64_t exponent_field = magnitude >> fmt.fraction_bits;
  if (exponent_field == static_cast<std::uint64_t>(fmt.max_biased_exponent())) {
    return write_special(negative, (magnitude & ((std::uint64_t{1} << fmt.fraction_bits) - 1)) != 0,
                         out);
  }
  // The working value: a single (or a 16-bit value) widens to a double
  // exactly, and every double is exact in the extended format, so one
  // widening does both.
  return write_finite(negative, ext::from_binary(magnitude, fmt), out);
}

std::string WidePatternToDecimal(WidePattern pattern, FloatFormat format) {
  char buffer[kMaxWideDecimalLength];
  return std::string(buffer, WidePatternToDecimal(pattern, format, buffer));
}

std::string PatternToDecimal(Pattern pattern, TPatternWidth width) {
  char buffer[kMaxDecimalLength];
  return std::string(buffer, PatternToDecimal(pattern, width, buffer));
}

}  // namespace zembra
