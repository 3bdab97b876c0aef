/*
 * Takes the text of one field (decimal, hexadecimal or memory order), reads it to a bit pattern
 * and derives the texts of the other fields from that pattern. FollowFieldText picks the reader by
 * source and leaves the pattern, texts and error in a FollowingTexts, whose show step runs only
 * after a successful reading. ConvertFieldText wraps this in strings and puts the upper-cased
 * entry back into the field it belongs to. The TPatternWidth overloads map the width to a format
 * and forward.
 */
#include "field_model.h"

#include "decimal_reader.h"
#include "decimal_writer.h"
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

// The memory text is made from the digits just written to `hex`, so `hex` needs room for the
// format's digit count even when the caller discards it. Only the end of the memory text is
// returned.
char* WritePatternFields(WidePattern pattern, FloatFormat format, bool spaced, char* hex,
                         char* memory) noexcept {
  const char* hex_end = FormatWideHex(pattern, format, hex);
  return HexToMemoryOrder(std::string_view(hex, static_cast<std::size_t>(hex_end - hex)), format,
                          spaced, memory);
}

// A text that converts: the forms of its pattern go into the fields other
// than the entered one. After a reversed paste the hexadecimal field already
// holds the pasted text, which is then the pattern's own.
void FollowingTexts::show(FieldSource entered, WidePattern pattern, FloatFormat format,
                          bool spaced) noexcept {
  pattern_ = pattern;
  // The formatted text is the hexadecimal field's own after a decimal entry.
  char formatted[kMaxWideDigitCount];
  char* const hex = entered == FieldSource::decimal ? hex_ : formatted;
  const char* memory_end = WritePatternFields(pattern, format, spaced, hex, memory_);
  memory_size_ = static_cast<std::uint8_t>(memory_end - memory_);
  if (entered == FieldSource::decimal) {
    // WritePatternFields does not report where the hexadecimal digits end, but their count is
    // fixed by the format.
    hex_size_ = static_cast<std::uint8_t>(WideDigitCount(format));
  } else {
    const char* end = WidePatternToDecimal(pattern, format, decimal_);
    decimal_size_ = static_cast<std::uint8_t>(end - decimal_);
    // From 10^40 on the writer uses a lower-case "e"; this makes "e+40" into "E+40", matching the
    // upper-cased entries.
    UpperCaseInPlace(decimal_, decimal_size_);
  }
}

FollowingTexts FollowReading(FieldSource entered, WidePatternResult reading, FloatFormat format,
                             bool spaced) noexcept {
  FollowingTexts texts;
  texts.error_ = reading.error;
  // On failure only the error is set and no field text is written.
  if (reading) texts.show(entered, reading.pattern, format, spaced);
  return texts;
}

FollowingTexts FollowReading(FieldSource entered, PatternResult reading, TPatternWidth width,
                             bool spaced) noexcept {
  // The narrow pattern fills the low word; the high word, used only at 80 bits, is zero.
  return FollowReading(entered, WidePatternResult{{reading.pattern, 0}, reading.error},
                       FormatOfWidth(width), spaced);
}

FollowingTexts FollowFieldText(FieldSource source, std::string_view text, FloatFormat format,
                               bool spaced, char decimal_separator) noexcept {
  switch (source) {
    case FieldSource::decimal:
      return FollowReading(source, DecimalToWidePattern(text, format, decimal_separator), format,
                           spaced);
    case FieldSource::hex:
      return FollowReading(source, ParseWideHex(text, format), format, spaced);
    case FieldSource::memory:
      break;
  }
  FollowingTexts texts;
  const char* end = MemoryOrderToHex(text, format, texts.hex_);
  if (end == nullptr) {
    // Pasted as it is: too few or too many characters for a pattern, or
    // blanks among them.
    texts.pasted_unchanged_ = true;
    // Parsed only for its error: seven characters at 32 bits give wrong_length, eight with a blank
    // among them not_hex_digit.
    texts.error_ = ParseWideHex(text, format).error;
    return texts;
  }
  texts.hex_size_ = static_cast<std::uint8_t>(end - texts.hex_);
  UpperCaseInPlace(texts.hex_, texts.hex_size_);
  // If a character is no hexadecimal digit, this sets the error and the reversed text still stays
  // in hex_.
  const WidePatternResult reading = ParseWideHex(texts.hex(), format);
  texts.error_ = reading.error;
  if (reading) texts.show(source, reading.pattern, format, spaced);
  return texts;
}

FollowingTexts FollowFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                               bool spaced, char decimal_separator) noexcept {
  return FollowFieldText(source, text, FormatOfWidth(width), spaced, decimal_separator);
}

FieldTexts ConvertFieldText(FieldSource source, std::string_view text, FloatFormat format,
                            bool spaced, char decimal_separator) {
  const std::string entered = UpperCased(text);
  const FollowingTexts following =
      FollowFieldText(source, entered, format, spaced, decimal_separator);
  FieldTexts fields;
  fields.error = following.error();
  fields.pattern = following.pattern();
  // A decimal entry keeps its own digits: "1.5" is not replaced by the writer's "1.500000".
  fields.decimal = source == FieldSource::decimal ? entered : std::string(following.decimal());
  if (source == FieldSource::hex || following.pasted_unchanged()) {
    fields.hex = entered;
  } else {
    fields.hex = following.hex();
  }
  // Never the entered text: even a memory entry is written anew from its pattern, with the spacing
  // `spaced` asks for.
  fields.memory = following.memory();
  return fields;
}

FieldTexts ConvertFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                            bool spaced, char decimal_separator) {
  return ConvertFieldText(source, text, FormatOfWidth(width), spaced, decimal_separator);
}

}  // namespace zembra
