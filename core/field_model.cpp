#include "field_model.h"

#include <algorithm>

#include "decimal_reader.h"
#include "hex_text.h"
#include "memory_order.h"

namespace zembra {

void UpperCaseInPlace(char* text, std::size_t size) noexcept {
  for (std::size_t i = 0; i < size; ++i) text[i] = ToUpperAscii(text[i]);
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  UpperCaseInPlace(upper.data(), upper.size());
  return upper;
}

std::string ReversedPasteText(std::string_view text, TPatternWidth width) {
  return UpperCased(MemoryOrderToHex(text, width));
}

// A text that converts: the forms of its pattern go into the fields other
// than the entered one. After a reversed paste the hexadecimal field already
// holds the pasted text, which is then the pattern's own.
void FollowingTexts::show(FieldSource entered, Pattern pattern, TPatternWidth width,
                          bool spaced) noexcept {
  char formatted[kMaxDigitCount];
  const char* hex_end = FormatPatternHex(pattern, width, formatted);
  const std::string_view hex(formatted, static_cast<std::size_t>(hex_end - formatted));
  if (entered == FieldSource::decimal) {
    std::copy(hex.begin(), hex.end(), hex_);
    hex_size_ = static_cast<std::uint8_t>(hex.size());
  } else {
    const char* end = PatternToDecimal(pattern, width, decimal_);
    decimal_size_ = static_cast<std::uint8_t>(end - decimal_);
    UpperCaseInPlace(decimal_, decimal_size_);
  }
  const char* memory_end = HexToMemoryOrder(hex, width, spaced, memory_);
  memory_size_ = static_cast<std::uint8_t>(memory_end - memory_);
}

FollowingTexts FollowReading(FieldSource entered, PatternResult reading, TPatternWidth width,
                             bool spaced) noexcept {
  FollowingTexts texts;
  texts.error_ = reading.error;
  if (reading) texts.show(entered, reading.pattern, width, spaced);
  return texts;
}

FollowingTexts FollowFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                               bool spaced, char decimal_separator) noexcept {
  switch (source) {
    case FieldSource::decimal:
      return FollowReading(source, DecimalToPattern(text, width, decimal_separator), width, spaced);
    case FieldSource::hex:
      return FollowReading(source, ParseHexPattern(text, width), width, spaced);
    case FieldSource::memory:
      break;
  }
  FollowingTexts texts;
  const char* end = MemoryOrderToHex(text, width, texts.hex_);
  if (end == nullptr) {
    // Pasted as it is: too few or too many characters for a pattern, or
    // blanks among them.
    texts.pasted_unchanged_ = true;
    texts.error_ = ParseHexPattern(text, width).error;
    return texts;
  }
  texts.hex_size_ = static_cast<std::uint8_t>(end - texts.hex_);
  UpperCaseInPlace(texts.hex_, texts.hex_size_);
  const PatternResult reading = ParseHexPattern(texts.hex(), width);
  texts.error_ = reading.error;
  if (reading) texts.show(source, reading.pattern, width, spaced);
  return texts;
}

FieldTexts ConvertFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                            bool spaced, char decimal_separator) {
  const std::string entered = UpperCased(text);
  const FollowingTexts following =
      FollowFieldText(source, entered, width, spaced, decimal_separator);
  FieldTexts fields;
  fields.error = following.error();
  fields.decimal = source == FieldSource::decimal ? entered : std::string(following.decimal());
  if (source == FieldSource::hex || following.pasted_unchanged()) {
    fields.hex = entered;
  } else {
    fields.hex = following.hex();
  }
  fields.memory = following.memory();
  return fields;
}

}  // namespace zembra
