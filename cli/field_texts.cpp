/*
 * Converts a text by way of the bit pattern it stands for. A memory-order text is first turned
 * into hexadecimal and then takes the same path as a hexadecimal entry, so both report errors
 * alike. The fields start empty, and the converted ones are filled only after a successful
 * reading.
 */
#include "field_texts.h"

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "hex_text.h"
#include "memory_order.h"

namespace zembra::cli {

void UpperCaseInPlace(char* text, std::size_t size) noexcept {
  for (std::size_t i = 0; i < size; ++i) text[i] = ToUpperAscii(text[i]);
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  UpperCaseInPlace(upper.data(), upper.size());
  return upper;
}

FieldTexts ConvertFieldText(Source source, std::string_view text, TPatternWidth width,
                            bool spaced, char decimal_separator) {
  FieldTexts fields;
  if (source == Source::decimal) {
    fields.decimal = UpperCased(text);
    const PatternResult result = DecimalToPattern(fields.decimal, width, decimal_separator);
    fields.error = result.error;
    if (result) {
      fields.hex = FormatPatternHex(result.pattern, width);
      fields.memory = HexToMemoryOrder(fields.hex, width, spaced);
    }
    return fields;
  }
  // For a memory-order entry this holds the reordered text, and it stays in the field even when
  // the reading below fails.
  fields.hex = UpperCased(source == Source::memory ? MemoryOrderToHex(text, width) : text);
  const PatternResult result = ParseHexPattern(fields.hex, width);
  fields.error = result.error;
  if (result) {
    fields.decimal = UpperCased(PatternToDecimal(result.pattern, width));
    fields.memory = HexToMemoryOrder(fields.hex, width, spaced);
  }
  return fields;
}

}  // namespace zembra::cli
