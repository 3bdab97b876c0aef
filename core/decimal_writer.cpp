#include "decimal_writer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "contract.h"
#include "decimal_scaling.h"
#include "extended.h"
#include "float_fields.h"
#include "force_inline.h"
#include "power_tables.h"

namespace zembra {
namespace {

using ext::extended;

// Digits worked out at most (one more when the estimate was one too small).
constexpr int kMaxWorkedDigits = 19;
// Digits written at most; from 10^40 on the exponent layout applies.
constexpr int kMaxDigits = 40;
constexpr int kFractionDigits = 6;

using ext::kExactPowersOfTen;
// 10^0 to 10^(the most digits worked out, one more included).
static_assert(std::size(kExactPowersOfTen) == kMaxWorkedDigits + 1);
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

// The steps below are forced inline into write_finite: as separate calls
// they would pass the digits through memory, which cost an earlier split a
// seventh of the writer's speed on random patterns.

// The digits are written into a buffer of kMaxDigits + 1 characters; their count
// and R, the number of digits that stand before the point (zero or less when
// the value is below 0.1), travel apart from it, in registers.
struct digit_count {
  int count;
  int R;
};

// "0000000" with R = 1: the digits of a value that rounds to zero at six
// fraction digits although the estimate did not show it.
ZEMBRA_FORCE_INLINE digit_count zero_digits(char* digits) noexcept {
  std::memset(digits, '0', kFractionDigits + 1);
  return {kFractionDigits + 1, 1};
}

// The text of zero and of every value the estimate shows to be below
// 10^-7, written at once.
ZEMBRA_FORCE_INLINE char* write_zero(char* out) noexcept {
  constexpr char kZeroText[] = "0.000000";
  static_assert(sizeof kZeroText - 1 == 2 + kFractionDigits);
  std::memcpy(out, kZeroText, sizeof kZeroText - 1);
  return out + (sizeof kZeroText - 1);
}

// Estimate: R for x > 0 from its binary exponent E and its first seven
// fraction bits t, about log10(2) * (E + t / 128). It may be one too small or
// one too large.
ZEMBRA_FORCE_INLINE int estimate_digits_before_point(extended x) noexcept {
  const int lz = std::countl_zero(x.significand);
  const int E = (x.biased_exponent() == 0 ? 1 : x.biased_exponent()) - lz - ext::kExtBias;
  const int t = static_cast<int>((x.significand << lz) >> 56) & 0x7F;
  return ceil_div_65536(19728 * E + 154 * t);
}

// x scaled by the estimate so that K digits stand before its point, and k,
// the number of digits that really stand there.
struct scaled_value {
  extended y;
  int k;
};

// Correct: y = x * 10^(K - R), each product of the chain rounded, then k
// from where y lies between 10^(K-1) and 10^K. The estimate may be one off
// either way; k corrects it, y is kept. 0 <= K <= kMaxWorkedDigits.
ZEMBRA_FORCE_INLINE scaled_value scale_and_correct(extended x, int R, int K) noexcept {
  ZEMBRA_ASSERT(K >= 0 && K <= kMaxWorkedDigits);
  const int m = K - R;
  ext::status st;  // no step can overflow: 10^m stays inside the extended range
  extended y = x;
  if (m > 0) y = ext::mul(x, pow10_chain(m, st), st);
  if (m < 0) y = ext::div(x, pow10_chain(-m, st), st);
  const extended lower = K >= 1 ? ext::from_uint64(kExactPowersOfTen[K - 1])
                                : ext::div(ext::pow10_small(0), ext::pow10_small(1), st);
  if (compare_normal(y, ext::from_uint64(kExactPowersOfTen[K])) > 0) return {y, K + 1};
  if (compare_normal(y, lower) < 0) return {y, K - 1};
  return {y, K};
}

// Digits: the k lowest decimal digits of N, leading zeros included, with R
// digits before the point; when N was rounded up to 10^k, "1" and k zeros
// with R one larger. For k = 0, N is 0 or 1.
ZEMBRA_FORCE_INLINE digit_count digits_of(std::uint64_t N, int k, int R, char* digits) noexcept {
  if (k == 0) {
    if (N == 0) return zero_digits(digits);
    digits[0] = '1';
    return {1, R + 1};
  }
  // The bound lets the compiler unroll the digit loop, whose exits are then
  // predicted where one rolled exit is missed every few patterns.
  ZEMBRA_ASSUME(k >= 1 && k <= kMaxWorkedDigits + 1);
  const bool all_zero = k < 20 ? N % kExactPowersOfTen[k] == 0 : N == 0;  // N < 2^64 < 10^20
  // Two at a time from the right.
  int i = k;
  while (i >= 2) {
    const auto pair = static_cast<std::size_t>(N % 100) * 2;
    N /= 100;
    digits[--i] = kDigitPairs[pair + 1];
    digits[--i] = kDigitPairs[pair];
  }
  if (i == 1) digits[0] = static_cast<char>('0' + N % 10);
  if (all_zero) {
    digits[0] = '1';
    digits[k] = '0';
    return {k + 1, R + 1};
  }
  return {k, R};
}

// The digits worked out for x > 0 with the estimate R, K of them with
// 0 <= K <= kMaxWorkedDigits: correct, then digits.
ZEMBRA_FORCE_INLINE digit_count worked_digits(extended x, int R, int K, char* digits) noexcept {
  const scaled_value s = scale_and_correct(x, R, K);
  if (s.k < 0) return zero_digits(digits);
  // y is below 2^64 here; at 2^63 and above it is already an integer. The
  // estimate of R was off by as much as k differs from K.
  return digits_of(ext::round_to_uint64(s.y), s.k, R + (s.k - K), digits);
}

// Layout: zeros for the digits not worked out, then the fixed layout with
// six fraction digits (fewer from 10^34 on, none at 40 digits), or the
// exponent layout beyond 40 digits before the point, its exponent of two to
// four digits.
ZEMBRA_FORCE_INLINE char* lay_out(char* digits, digit_count d, char* out) noexcept {
  const int R = d.R;
  int count = d.count;
  const int wanted = R + kFractionDigits < kMaxDigits ? R + kFractionDigits : kMaxDigits;
  while (count < wanted) digits[count++] = '0';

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

// ---- The quick road ---------------------------------------------------------
//
// The same steps for every value whose scaling power m = K - R lies within
// the tables below (every binary32 and binary64 value, most 80-bit ones):
// the product of the chain of 10^m comes from a table worked out at compile
// time by the same rounded multiplications, the scaling is one step of the
// reader's short road (one rounded multiplication or division, both by
// multiplying), and the digits are made eight at a time and laid out in
// word-sized copies.

// The product of two powers of the chain, rounded as ext::mul rounds it;
// both normalized and far inside the extended range.
constexpr extended chain_mul(extended a, extended b) {
  ext::u128 prod = ext::mul_64x64(a.significand, b.significand);
  int e = (a.biased_exponent() - ext::kExtBias) + (b.biased_exponent() - ext::kExtBias) + 1;
  if ((prod.hi >> 63) == 0) {
    prod = ext::u128{(prod.hi << 1) | (prod.lo >> 63), prod.lo << 1};
    --e;
  }
  const std::uint64_t sig = ext::round_significand(prod.hi, prod.lo, false, e);
  return ext::make_extended(false, e + ext::kExtBias, sig);
}

// pow10_chain for 0 <= n < 512, at compile time.
constexpr extended chain_power(int n) {
  if (n <= 27) return ext::pow10_small(n);
  extended v = ext::pow10_small(n % 8);
  if (n & (1 << 3)) v = chain_mul(v, ext::pow10_small(8));
  if (n & (1 << 4)) v = chain_mul(v, ext::pow10_small(16));
  for (int bit = 5; bit <= 8; ++bit) {
    if (n & (1 << bit)) v = chain_mul(v, ext::pow10_32(1 << (bit - 5)));
  }
  return v;
}

// Divisions by 10^n, n = 1 .. kQuickDivisions - 1; binary64 values need
// n up to 290.
constexpr int kQuickDivisions = 512;
inline constexpr auto kDivisionSteps = [] {
  std::array<reader::step_factor, kQuickDivisions> t{};
  for (int n = 1; n < kQuickDivisions; ++n) {
    const extended p = chain_power(n);
    // The quick division needs a divisor that is not a power of two.
    if (p.significand == ext::kHalfUnit) throw "a power of ten rounded to a power of two";
    t[static_cast<std::size_t>(n)] = reader::make_step(p, true);
  }
  return t;
}();
// Multiplications by 10^m, m = 1 .. 27 (exact); m is at most 6 for every
// value that is not below 10^-7.
constexpr int kQuickMultiplications = 28;

// 10^k for k = 0 .. 19, normalized, and 10^-1 as 1 / 10 rounded.
struct normal_power {
  std::uint64_t sig;
  int e;
};
inline constexpr auto kPowersOfTen = [] {
  std::array<normal_power, kMaxWorkedDigits + 1> t{};
  for (int k = 0; k <= kMaxWorkedDigits; ++k) {
    const int lz = std::countl_zero(kExactPowersOfTen[k]);
    t[static_cast<std::size_t>(k)] = {kExactPowersOfTen[k] << lz, 63 - lz};
  }
  return t;
}();
inline constexpr normal_power kTenth = [] {
  // 2^67 / 10 = q + r / 10, rounded to nearest, ties to even: 0.1 = q 2^-67.
  const ext::divmod_result d = ext::divmod_128_by_64(ext::u128{8, 0}, 10);
  const std::uint64_t q = d.quotient.lo;
  const bool up = 2 * d.remainder > 10 || (2 * d.remainder == 10 && (q & 1u) != 0);
  return normal_power{q + (up ? 1u : 0u), -4};
}();

constexpr bool below(reader::normal_value y, normal_power p) {
  return y.e != p.e ? y.e < p.e : y.sig < p.sig;
}
constexpr bool above(reader::normal_value y, normal_power p) {
  return y.e != p.e ? y.e > p.e : y.sig > p.sig;
}

// Eight digits of x < 10^8, the first most significant, as the bytes of a
// little-endian word: x split into two halves of four digits, each into two
// of two, each into two of one, each split by a multiplication in every
// lane at once.
constexpr std::uint64_t eight_digits(std::uint64_t x) {
  std::uint64_t v = (x / 10000) | ((x % 10000) << 32);
  // a / 100 = a * 10486 >> 20 for a < 43699.
  std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007Fu;
  v = q | ((v - q * 100) << 16);
  // b / 10 = b * 103 >> 10 for b < 179.
  q = ((v * 103) >> 10) & 0x000F000F000F000Fu;
  v = q | ((v - q * 10) << 8);
  return v + 0x3030303030303030u;
}
static_assert(eight_digits(12345678) == 0x3837363534333231u);
static_assert(eight_digits(99999999) == 0x3939393939393939u);
static_assert(eight_digits(0) == 0x3030303030303030u);

ZEMBRA_FORCE_INLINE void store_eight(char* p, std::uint64_t v) noexcept {
  if constexpr (std::endian::native == std::endian::big) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
  } else {
    std::memcpy(p, &v, sizeof v);
  }
}

// Copies n characters in words of eight; writes up to seven more after them.
// (Within the writer's own buffers only.)
ZEMBRA_FORCE_INLINE void copy_words(char* to, const char* from, int n) noexcept {
  for (int i = 0; i < n; i += 8) std::memcpy(to + i, from + i, 8);
}

// Copies n characters exactly, in words of eight, the last one overlapping
// the one before it.
ZEMBRA_FORCE_INLINE char* copy_exact(char* to, const char* from, int n) noexcept {
  if (n < 8) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
    return to + n;
  }
  for (int i = 0; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
  std::memcpy(to + n - 8, from + n - 8, 8);
  return to + n;
}

// Layout, as lay_out, in word-sized copies: the text is put together in a
// buffer of its own, where the copies may run past its end, and then copied
// to `out` exactly. `digits` has room for 40 characters and 7 after them.
ZEMBRA_FORCE_INLINE char* lay_out_words(char* digits, digit_count d, char* out) noexcept {
  const int R = d.R;
  const int wanted = R + kFractionDigits < kMaxDigits ? R + kFractionDigits : kMaxDigits;
  // The zeros after the digits worked out, in words.
  for (int i = d.count; i < wanted; i += 8) std::memcpy(digits + i, "00000000", 8);
  char text[kMaxDecimalLength + 16];
  int n;
  if (R > kMaxDigits) {
    text[0] = digits[0];
    text[1] = '.';
    copy_words(text + 2, digits + 1, kMaxDigits - 1);
    char* p = text + 2 + kMaxDigits - 1;
    *p++ = 'e';
    *p++ = '+';
    const int e = R - 1;
    if (e >= 1000) *p++ = static_cast<char>('0' + e / 1000);
    if (e >= 100) *p++ = static_cast<char>('0' + e / 100 % 10);
    *p++ = static_cast<char>('0' + e / 10 % 10);
    *p++ = static_cast<char>('0' + e % 10);
    n = static_cast<int>(p - text);
  } else if (R >= 1 && R <= kMaxDigits - kFractionDigits) {
    // R digits, ".", six more.
    copy_words(text, digits, R);
    text[R] = '.';
    std::memcpy(text + R + 1, digits + R, 8);
    n = R + 1 + kFractionDigits;
  } else if (R <= 0) {
    // "0.", -R zeros and R + 6 digits: eight characters in all.
    std::memcpy(text, "0.000000", 8);
    std::memcpy(text + 2 - R, digits, 8);
    n = 2 + kFractionDigits;
  } else {
    return lay_out(digits, d, out);  // 35 to 40 digits before the point
  }
  return copy_exact(out, text, n);
}

// The text of x > 0 with the estimate R, K = min(R + 6, 19) and m = K - R
// within the tables.
ZEMBRA_FORCE_INLINE char* write_quick(extended x, int R, int K, int m, char* out) noexcept {
  const int lz = std::countl_zero(x.significand);
  reader::normal_value y{x.significand << lz,
                         (x.biased_exponent() == 0 ? 1 : x.biased_exponent()) - ext::kExtBias - lz};
  if (m > 0) y = reader::quick_step(y, reader::kSmallSteps[0][static_cast<std::size_t>(m)]);
  if (m < 0) y = reader::quick_step(y, kDivisionSteps[static_cast<std::size_t>(-m)]);
  // Correct, by y against 10^K and 10^(K - 1); y is kept.
  int k = K;
  if (above(y, kPowersOfTen[static_cast<std::size_t>(K)])) {
    k = K + 1;
  } else if (below(y, K >= 1 ? kPowersOfTen[static_cast<std::size_t>(K - 1)] : kTenth)) {
    k = K - 1;
  }
  char digits[24 + kMaxDigits + 8];
  if (k <= 0) {
    // Below 1 (k = 0) or below 0.1 (k = -1): the zero result, or "1".
    if (k < 0) return lay_out_words(digits, zero_digits(digits), out);
    const std::uint64_t N =
        ext::round_to_uint64(ext::make_extended(false, y.e + ext::kExtBias, y.sig));
    return lay_out_words(digits, digits_of(N, 0, R + (k - K), digits), out);
  }
  // N = y rounded to an integer; y < 2^64, so y.e <= 63, and y >= 1.
  std::uint64_t N = y.sig;
  if (y.e < 63) {
    const int shift = 63 - y.e;
    const std::uint64_t kept = y.sig >> shift;
    N = kept + static_cast<std::uint64_t>(ext::round_up(kept, y.sig << (64 - shift), false));
  }
  // All twenty digits of N in three words; the k lowest are the digit string.
  const std::uint64_t upper = N / 100000000;
  const std::uint64_t top = upper / 100000000;
  store_eight(digits, eight_digits(top));
  store_eight(digits + 8, eight_digits(upper - top * 100000000));
  store_eight(digits + 16, eight_digits(N - upper * 100000000));
  char* const first = digits + 24 - k;
  // The estimate was off by as much as k differs from K.
  int digits_R = R + (k - K);
  int count = k;
  // All k digits zero: N was rounded up to 10^k. N lies between 10^(k - 1)
  // and 10^k, so that is the one multiple of 10^k it can be besides 0 (for
  // k = 20, N < 2^64 is neither).
  if (k <= kMaxWorkedDigits && (N == kExactPowersOfTen[k] || N == 0)) {
    first[0] = '1';
    first[k] = '0';
    ++count;
    ++digits_R;
  }
  return lay_out_words(first, {count, digits_R}, out);
}

// The text of the finite value x, which is positive or zero, with a "-"
// first when `negative`: estimate, correct, digits, layout. Half of all
// bit patterns are below 10^-7, so that exit comes first and writes its text
// at once.
char* write_finite(bool negative, const extended x, char* out) noexcept {
  if (negative) *out++ = '-';
  if (x.is_zero()) return write_zero(out);
  const int R = estimate_digits_before_point(x);
  if (R + kFractionDigits < 0) return write_zero(out);
  const int K = R + kFractionDigits < kMaxWorkedDigits ? R + kFractionDigits : kMaxWorkedDigits;
  const int m = K - R;
  if (m > -kQuickDivisions && m < kQuickMultiplications) [[likely]] {
    return write_quick(x, R, K, m, out);
  }
  char digits[kMaxDigits + 1];
  return lay_out(digits, worked_digits(x, R, K, digits), out);
}

char* write_special(bool negative, bool nan, char* out) noexcept {
  return write_text(out, nan ? (negative ? "-NAN" : "+NAN") : (negative ? "-INF" : "+INF"));
}

}  // namespace

char* PatternToDecimal(Pattern pattern, TPatternWidth width, char* out) noexcept {
  return WidePatternToDecimal(WidePattern{pattern, 0}, FormatOfWidth(width), out);
}

char* WidePatternToDecimal(WidePattern pattern, FloatFormat format, char* out) noexcept {
  const float_fields f = decode(pattern, format);
  // The invalid 80-bit encodings (unnormals, pseudo-infinities, pseudo-NaNs)
  // are written as NaNs.
  if (!is_finite_class(f.value_class)) {
    return write_special(f.sign, f.value_class != FloatClass::infinity, out);
  }
  // Every finite encoding, a pseudo-denormal included, is exact in the
  // extended format.
  return write_finite(f.sign, ext::exact_extended(false, f.significand, f.scale), out);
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
