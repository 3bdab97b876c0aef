// Decimal text to pattern in four stages, each in its own file: the syntax
// (decimal_syntax.h), the accumulation of the mantissa digits
// (decimal_accumulation.h), the scaling by the power tables with its short
// road (decimal_scaling.h), and the narrowing to a double and a single
// (extended.h, through the rounding of rounding.h).
#include "decimal_reader.h"

#include <cstdint>

#include "decimal_accumulation.h"
#include "decimal_scaling.h"
#include "decimal_syntax.h"
#include "read_extended.h"

namespace zembra {
namespace {

using ext::extended;

// The text after the syntax and the accumulation: the sign, the mantissa
// digits as one number, and the power of ten that scales them.
struct parsed_decimal {
  bool negative = false;
  reader::mantissa_accumulator mantissa;
  std::int64_t power = 0;
  ConvertError error = ConvertError::none;
};

// The syntax of decimal_syntax.h, scanned left to right once; the runs of
// mantissa digits go to the accumulation as they are met. (Written out here
// rather than as a scanner template that takes the accumulation as a
// callback: that form cost the 17-digit texts 4 % more instructions.)
parsed_decimal parse(std::string_view text, char decimal_separator) noexcept {
  using decimal_syntax::is_digit;
  using decimal_syntax::is_exponent_mark;
  using decimal_syntax::is_sign;
  using decimal_syntax::kBlank;
  parsed_decimal out;
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == kBlank) ++p;
  if (p != end && is_sign(*p)) out.negative = *p++ == '-';

  const char* const integer_start = p;
  p = reader::read_digits(p, end, out.mantissa);
  bool has_mantissa = p != integer_start;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    p = reader::read_digits(p, end, out.mantissa);
    fraction_digits = p - fraction_start;
  }

  int exponent = 0;
  if (p != end && is_exponent_mark(*p)) {
    ++p;
    bool exponent_negative = false;
    if (p != end && is_sign(*p)) exponent_negative = *p++ == '-';
    while (p != end && is_digit(*p) && exponent < decimal_syntax::kExponentStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == kBlank) ++p;
  // An exponent digit left unread fails here too.
  if (!has_mantissa || p != end) {
    out.error = ConvertError::not_a_number;
  } else if (out.mantissa.overflow()) {
    out.error = ConvertError::too_large;
  }
  // The power of ten that scales the mantissa digits read as an integer.
  out.power = exponent - fraction_digits;
  return out;
}

// The extended value of a parsed text, scaled by the power tables.
ExtendedResult scale_parsed(const parsed_decimal& d) noexcept {
  if (d.error != ConvertError::none) return {{}, d.error};
  extended v = d.mantissa.value();
  if (d.power <= -decimal_syntax::kZeroScalePower) {
    v = {};
  } else if (d.power != 0 && !v.is_zero()) {
    ext::status st;
    v = reader::scale(v, d.power, st);
    if (st.overflow) return {{}, ConvertError::too_large};
  }
  if (d.negative) v = ext::negate(v);
  return {v, ConvertError::none};
}

}  // namespace

ExtendedResult ReadDecimalExtended(std::string_view text, char decimal_separator) noexcept {
  return scale_parsed(parse(text, decimal_separator));
}

PatternResult DecimalToPattern(std::string_view text, TPatternWidth width,
                               char decimal_separator) noexcept {
  const parsed_decimal d = parse(text, decimal_separator);
  if (d.error != ConvertError::none) return {0, d.error};
  ext::narrow_result as_double;
  if (!d.mantissa.wide && d.mantissa.small != 0 && d.power > -reader::kShortPowerLimit &&
      d.power < reader::kShortPowerLimit) {
    as_double = reader::short_road_double(d.negative, d.mantissa.small, static_cast<int>(d.power));
  } else {
    const ExtendedResult read = scale_parsed(d);
    if (!read.ok()) return {0, read.error};
    as_double = ext::narrow(read.value, binary64);
  }
  if (as_double.overflow) return {0, ConvertError::too_large};
  if (width == TPatternWidth::pw64) return {as_double.bits, ConvertError::none};
  // The single is rounded from the double, not from the extended value.
  const ext::narrow_result as_single = ext::narrow_double_to_single(as_double.bits);
  if (as_single.overflow) return {0, ConvertError::too_large};
  return {as_single.bits, ConvertError::none};
}

}  // namespace zembra
