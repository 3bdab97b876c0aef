/*
 * Takes a floating-point bit pattern apart into its fields, decimal texts, neighbouring patterns
 * and integer readings. The pattern is first masked to the format's width, then decoded, and the
 * value class picks which decimal stages run. Those stages share one digit string and exponent,
 * trimmed along the way, so their order matters. A result that does not apply keeps its initial
 * value.
 */
#include "anatomy.h"

#include <cstddef>

#include "digit_strings.h"
#include "exact_decimal.h"
#include "hex_digits.h"
#include "neighbours.h"
#include "roundtrip_search.h"
#include "shortest_rounding.h"

namespace zembra {
namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// Rounds the width up to whole digits and keeps leading zeros: 23 bits give 6 digits, 52 give 13.
std::string hex_digits(std::uint64_t v, int bits) {
  const int digits = (bits + 3) / 4;
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHexDigits[v & 0xFu];
    v >>= 4;
  }
  return out;
}

}  // namespace

// The assembly: the fields, the class and the stages each of them calls
// for.
Anatomy Explain(WidePattern pattern, FloatFormat format) {
  const binary_format& fmt = FormatTraits(format);
  const bool wide = format == FloatFormat::bits80;
  // Stray bits above the format's width must not reach decode or the integer readings. A 64-bit
  // format skips the mask, as a shift by 64 is undefined.
  if (!wide) {
    pattern.hi = 0;
    if (fmt.total_bits < 64) pattern.lo &= (std::uint64_t{1} << fmt.total_bits) - 1;
  }
  const float_fields f = decode(pattern, format);
  Anatomy a;
  a.sign = f.sign;
  a.exponent_field = static_cast<std::uint32_t>(f.exponent_field);
  a.value_class = f.value_class;
  a.fraction = hex_digits(f.fraction, fmt.fraction_bits);

  const bool all_ones = f.exponent_field == fmt.max_biased_exponent();
  if (!all_ones) {
    // Field 0 shares the scale of field 1: with a bias of 127 both give -126.
    a.exponent_unbiased = (f.exponent_field == 0 ? 1 : f.exponent_field) - fmt.bias;
  }
  const std::string minus = f.sign ? "-" : "";
  switch (f.value_class) {
    case FloatClass::quiet_nan:
    case FloatClass::signalling_nan: {
      const int payload_bits = fmt.fraction_bits - 1;
      a.payload = hex_digits(f.fraction & ((std::uint64_t{1} << payload_bits) - 1), payload_bits);
      a.exact = "NaN";
      break;
    }
    case FloatClass::invalid:
      a.exact = "NaN";
      break;
    case FloatClass::infinity:
      a.exact = minus + "Infinity";
      break;
    case FloatClass::zero:
      a.exact = minus + "0";
      a.shortest = a.exact;
      a.roundtrip = a.exact;
      break;
    case FloatClass::subnormal:
    case FloatClass::normal:
    case FloatClass::pseudo_denormal: {
      // At a power of two the gap below is half the gap above, except at field 1, whose lower
      // neighbours are spaced as it is.
      const bool narrow_below =
          f.exponent_field > 1 &&
          f.significand == (wide ? kTopBit : std::uint64_t{1} << fmt.fraction_bits);
      const exact::neighbourhood n =
          exact::expand_neighbourhood(f.significand, narrow_below, f.scale);
      // The exact value: an integer in full, a fraction without trailing zeros.
      std::string digits(digits::without_leading_zeros(n.mid));
      int exponent = n.exponent;
      // Stops at exponent 0, so an integer keeps its zeros: 1500 with exponent -3 becomes 15 with
      // -1.
      while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
      }
      a.exact = minus + exact::scientific_string(digits, exponent);
      // No reader makes a pseudo-denormal (it gives the normal encoding of
      // the same value), so no text reads back to one.
      if (f.value_class == FloatClass::pseudo_denormal) break;
      // Under ties to even, the midpoints to both neighbours read back to an even significand,
      // hence the parity.
      const exact::decimal s = exact::shortest_between(n, f.significand % 2 == 0);
      a.shortest = minus + exact::shortest_form(
                               s.digits, s.exponent,
                               exponent == 0 ? std::string_view(digits) : std::string_view{});
      // Searched on the magnitude: the reader applies the sign last.
      WidePattern magnitude = pattern;
      if (wide) {
        magnitude.hi &= 0x7FFF;
      } else {
        magnitude.lo &= ~(std::uint64_t{1} << (fmt.total_bits - 1));
      }
      // Now an integer's zeros go too, 1500 with exponent 0 becoming 15 with 2. This has to wait
      // until shortest_form has had the integer in full.
      while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
      }
      const auto r = shortest_for_reader({digits, exponent}, magnitude, format, f.significand,
                                         kRoundtripMaxDigits);
      if (r) a.roundtrip = minus + *r;
      break;
    }
  }
  const neighbour_patterns around = neighbours(f, format);
  a.next_up = around.next_up;
  a.next_down = around.next_down;
  if (!wide) {
    const int bits = fmt.total_bits;
    const std::uint64_t u = bits == 64 ? pattern.lo : pattern.lo & ((std::uint64_t{1} << bits) - 1);
    a.as_uint = u;
    // Two's complement: the sign bit extended over the upper bits.
    const std::uint64_t upper = bits == 64 ? 0 : ~((std::uint64_t{1} << bits) - 1);
    // For 16 bits, 0xC000 is 49152 unsigned and, with the upper 48 bits set, -16384 signed.
    a.as_int = static_cast<std::int64_t>((u >> (bits - 1)) != 0 ? u | upper : u);
  }
  return a;
}

Anatomy Explain(Pattern pattern, TPatternWidth width) {
  return Explain(WidePattern{pattern, 0}, FormatOfWidth(width));
}

}  // namespace zembra
