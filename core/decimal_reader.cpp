#include "decimal_reader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "power_tables.h"
#include "read_extended.h"

namespace zembra {
namespace {

using ext::extended;

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The exponent digits are read until their value reaches this.
constexpr int kExponentStop = 500;
// A scale power of -5120 or below gives zero whatever the digits.
constexpr std::int64_t kZeroScale = 5120;

// M := round(M * 10), M := round(M + d), held as a plain integer while it
// fits in 64 bits (where every step is exact) and as an extended value after.
struct mantissa_accumulator {
  std::uint64_t small = 0;
  bool wide = false;
  extended value_wide{};
  ext::status st{};

  extended value() const noexcept { return wide ? value_wide : ext::from_uint64(small); }
  bool overflow() const noexcept { return st.overflow; }
};

// Eight characters as one little-endian word, whatever the host's byte order.
inline std::uint64_t load_eight(const char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    v = ((v & 0x00000000FFFFFFFFu) << 32) | (v >> 32);
    v = ((v & 0x0000FFFF0000FFFFu) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFu);
    v = ((v & 0x00FF00FF00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFu);
  }
  return v;
}

// True when all eight bytes of the word are the characters 0-9.
constexpr bool is_eight_digits(std::uint64_t v) noexcept {
  return ((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}

// The value of eight digit characters, the first most significant: pairs,
// then quads, then the whole, each by one multiplication.
constexpr std::uint64_t parse_eight_digits(std::uint64_t v) noexcept {
  v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

#if defined(__GNUC__) || defined(__clang__)
#define ZEMBRA_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define ZEMBRA_NOINLINE __declspec(noinline)
#else
#define ZEMBRA_NOINLINE
#endif

// The digits after the 64-bit integer is full: M := round(M * 10), then
// M := round(M + d), each to a 64-bit significand, to nearest, ties to even.
// M is an integer of 64 bits or more here, held as sig * 2^(e - 63) with sig
// normalized; both steps are exact in 128 bits before their rounding. Kept
// out of line so that the common short texts do not pay for its registers.
ZEMBRA_NOINLINE const char* read_wide_digits(const char* p, const char* end,
                                             mantissa_accumulator& m) noexcept {
  constexpr int kMaxExponent = ext::kExtMaxBiased - 1 - ext::kExtBias;  // 16383
  std::uint64_t sig;
  int e;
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
  for (; p != end && is_digit(*p); ++p) {
    if (m.st.overflow) continue;  // the reading has failed; only the syntax is checked
    const auto digit = static_cast<unsigned>(*p - '0');
    // round(M * 10): sig * 10 has 67 or 68 bits, rounded to 64.
    sig = ext::round_to_64_bits(ext::mul_64x64(sig, 10), e);
    // round(M + d): once a unit in the last place is 32 or more, d is less
    // than half of it and the sum rounds back to M.
    if (digit != 0 && e - 63 < 5) {
      // M = sig * 2^(e - 63) is an integer below 2^68.
      const ext::u128 sum =
          ext::add(ext::shift_left(ext::u128{0, sig}, e - 63), ext::u128{0, digit});
      e = 63;  // the sum's unit is 2^0
      sig = ext::round_to_64_bits(sum, e);
    }
    if (e > kMaxExponent) m.st.overflow = true;
  }
  if (!m.st.overflow) m.value_wide = ext::make_extended(false, e + ext::kExtBias, sig);
  return p;
}

// Reads a run of digits into the accumulator and returns where it ends.
inline const char* read_digits(const char* p, const char* end, mantissa_accumulator& m) noexcept {
  if (!m.wide) {
    std::uint64_t v = m.small;
    // Eight digits at a time while they cannot overflow (v < 10^11), then one
    // at a time while v * 10 + d < 2^64.
    while (end - p >= 8 && v < 100000000000u) {
      const std::uint64_t word = load_eight(p);
      if (!is_eight_digits(word)) break;
      v = v * 100000000u + parse_eight_digits(word);
      p += 8;
    }
    for (; p != end && is_digit(*p); ++p) {
      const auto d = static_cast<unsigned>(*p - '0');
      // Below 10^18 any digit fits; from there, only while v * 10 + d < 2^64.
      if (v >= 1000000000000000000u &&
          (v > 1844674407370955161u || (v == 1844674407370955161u && d > 5))) {
        break;
      }
      v = v * 10 + d;
    }
    m.small = v;
  }
  return p != end && is_digit(*p) ? read_wide_digits(p, end, m) : p;
}

// v * 10^p for p > 0, or v / 10^q for p = -q < 0, by the three power tables:
// 10^(p mod 32), then 10^(32 (r mod 16)), then 10^(512 (r div 16)) with
// r = p div 32, each step rounded.
extended scale(extended v, std::int64_t p, ext::status& st) noexcept {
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

// The text taken apart: the sign, the mantissa digits as one number, and the
// power of ten that scales them (the exponent less the fraction digits).
struct parsed_decimal {
  bool negative = false;
  mantissa_accumulator mantissa;
  std::int64_t power = 0;
  ConvertError error = ConvertError::none;
};

parsed_decimal parse(std::string_view text, char decimal_separator) noexcept {
  parsed_decimal out;
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == ' ') ++p;
  if (p != end && (*p == '+' || *p == '-')) out.negative = *p++ == '-';

  const char* const integer_start = p;
  p = read_digits(p, end, out.mantissa);
  bool has_mantissa = p != integer_start;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    p = read_digits(p, end, out.mantissa);
    fraction_digits = p - fraction_start;
  }

  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
    while (p != end && is_digit(*p) && exponent < kExponentStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == ' ') ++p;
  // An exponent digit left unread fails here too.
  if (!has_mantissa || p != end) {
    out.error = ConvertError::not_a_number;
  } else if (out.mantissa.overflow()) {
    out.error = ConvertError::too_large;
  }
  out.power = exponent - fraction_digits;
  return out;
}

// The extended value of a parsed text, scaled by the power tables.
ExtendedResult scale_parsed(const parsed_decimal& d) noexcept {
  if (d.error != ConvertError::none) return {{}, d.error};
  extended v = d.mantissa.value();
  if (d.power <= -kZeroScale) {
    v = {};
  } else if (d.power != 0 && !v.is_zero()) {
    ext::status st;
    v = scale(v, d.power, st);
    if (st.overflow) return {{}, ConvertError::too_large};
  }
  if (d.negative) v = ext::negate(v);
  return {v, ConvertError::none};
}

// The short road, for a mantissa below 2^64 and a power below 10^512: the
// same table steps and roundings as the general road, in straight-line code
// on a normalized significand. Its values stay far inside the extended
// range, so no step can overflow or underflow there.
struct normal_value {
  std::uint64_t sig;  // bit 63 set
  int e;              // value = sig * 2^(e - 63)
};

constexpr int kShortPowerLimit = 512;

// Reciprocals of the table entries' significands, so that the short road
// divides by multiplying.
constexpr auto kSmallReciprocals = [] {
  std::array<std::uint64_t, 32> r{};
  for (int n = 0; n < 32; ++n)
    r[static_cast<std::size_t>(n)] = ext::reciprocal(ext::pow10_small(n).significand);
  return r;
}();
constexpr auto kMediumReciprocals = [] {
  std::array<std::uint64_t, 16> r{};
  for (int j = 1; j < 16; ++j)
    r[static_cast<std::size_t>(j)] = ext::reciprocal(ext::pow10_32(j).significand);
  return r;
}();

// round(v * p), p a table entry.
inline normal_value step_mul(normal_value v, extended p) noexcept {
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
inline normal_value step_div(normal_value v, extended p, std::uint64_t reciprocal) noexcept {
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
ext::narrow_result short_road_double(bool negative, std::uint64_t m, int power) noexcept {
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

}  // namespace

ExtendedResult ReadDecimalExtended(std::string_view text, char decimal_separator) noexcept {
  return scale_parsed(parse(text, decimal_separator));
}

PatternResult DecimalToPattern(std::string_view text, TPatternWidth width,
                               char decimal_separator) noexcept {
  const parsed_decimal d = parse(text, decimal_separator);
  if (d.error != ConvertError::none) return {0, d.error};
  std::uint64_t double_bits;
  if (!d.mantissa.wide && d.mantissa.small != 0 && d.power > -kShortPowerLimit &&
      d.power < kShortPowerLimit) {
    const ext::narrow_result as_double =
        short_road_double(d.negative, d.mantissa.small, static_cast<int>(d.power));
    if (as_double.overflow) return {0, ConvertError::too_large};
    double_bits = as_double.bits;
  } else {
    const ExtendedResult read = scale_parsed(d);
    if (!read.ok()) return {0, read.error};
    const ext::narrow_result as_double = ext::narrow(read.value, binary64);
    if (as_double.overflow) return {0, ConvertError::too_large};
    double_bits = as_double.bits;
  }
  if (width == TPatternWidth::pw64) return {double_bits, ConvertError::none};
  // The single is rounded from the double, not from the extended value.
  const ext::narrow_result as_single = ext::narrow_double_to_single(double_bits);
  if (as_single.overflow) return {0, ConvertError::too_large};
  return {as_single.bits, ConvertError::none};
}

}  // namespace zembra
