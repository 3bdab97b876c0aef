// The reader's extended value rounded to each format the program knows.
#include "decimal_reader.h"
#include "extended.h"
#include "read_extended.h"

namespace zembra {

WidePatternResult DecimalToWidePattern(std::string_view text, FloatFormat format,
                                       char decimal_separator) noexcept {
  switch (format) {
    case FloatFormat::bits32:
    case FloatFormat::bits64: {
      // Both widths go through DecimalToPattern, where a single is rounded from the double, so
      // bits32 is rounded twice on purpose.
      const TPatternWidth width =
          format == FloatFormat::bits32 ? TPatternWidth::pw32 : TPatternWidth::pw64;
      const PatternResult r = DecimalToPattern(text, width, decimal_separator);
      // The pattern fits in the first word, so the second stays zero.
      return {{r.pattern, 0}, r.error};
    }
    case FloatFormat::bits80: {
      const ExtendedResult r = ReadDecimalExtended(text, decimal_separator);
      if (!r.ok()) return {{}, r.error};
      // The extended value is already the answer: the significand fills the first word, sign and
      // exponent the second.
      return {{r.value.significand, r.value.sign_exponent}, ConvertError::none};
    }
    case FloatFormat::bits16:
    case FloatFormat::bf16: {
      const ExtendedResult r = ReadDecimalExtended(text, decimal_separator);
      if (!r.ok()) return {{}, r.error};
      // One rounding, straight from the extended value.
      const ext::narrow_result n = ext::narrow(r.value, FormatTraits(format));
      // A value the extended format holds can still exceed the narrower one, so too_large can
      // first arise here.
      if (n.overflow) return {{}, ConvertError::too_large};
      return {{n.bits, 0}, ConvertError::none};
    }
  }
  // Reached only when format holds none of the listed values.
  return {{}, ConvertError::not_a_number};
}

}  // namespace zembra
