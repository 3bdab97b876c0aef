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

parsed_decimal parse(std::string_view text, char decimal_separator) noexcept {
  parsed_decimal out;
  const decimal_syntax::decimal_parts parts = decimal_syntax::scan_decimal(
      text, decimal_separator,
      [&out](const char* p, const char* end) { return reader::read_digits(p, end, out.mantissa); });
  out.negative = parts.negative;
  out.power = parts.scale_power();
  if (!parts.accepted) {
    out.error = ConvertError::not_a_number;
  } else if (out.mantissa.overflow()) {
    out.error = ConvertError::too_large;
  }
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
