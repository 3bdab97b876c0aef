// Between the fields' text and the single-byte texts of the conversions, and
// the rule the two conversion handlers follow when the user changes a field.
//
// Both windows hold field texts in UTF-16 (QString; the wide Win32 edit
// control). The conversions read single bytes: a character up to U+00FF is
// that byte (Latin-1); a text with any other character is no number and no
// pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field_model.h"
#include "pattern_width.h"

namespace zembra::form {

// The three fields, in tab order: Edit1 the decimal text, Edit2 the
// hexadecimal text of the pattern, Edit3 the memory-order text (read-only).
enum class Field : std::uint8_t { decimal, hex, memory };

// The text as single bytes, or nothing when it holds a character above
// U+00FF.
std::optional<std::string> SingleByteText(std::u16string_view text);

// The text as single bytes into `bytes` when every character is one a
// decimal text can hold (the blank, a sign, a digit, `separator`, E or e);
// false otherwise, told at the first other character, so a long text that is
// no number is not copied. The room of `bytes` is used again from text to
// text, and given back when it is far larger than the text.
bool DecimalBytesInto(std::u16string_view text, char separator, std::string& bytes);

// The single-byte text as field text (Latin-1 widened).
std::u16string FieldText(std::string_view bytes);

// What follows when the user has changed the field `entered` (Field::decimal
// or Field::hex, whose focus guard let the handler go on) to `text`, at
// `width`, with the memory-order text spaced when `spaced`. The handler then
// writes, in field order, every field but the entered one: decimal() into
// Edit1, hex() into Edit2, memory() into Edit3. A hexadecimal text of the
// wrong length is refused without a copy. `scratch` holds the single-byte
// copy between calls. Does not throw except std::bad_alloc.
FollowingTexts FollowEntry(Field entered, std::u16string_view text, TPatternWidth width,
                           bool spaced, char decimal_separator, std::string& scratch);

// The decimal separator the reader expects from the locale's: the locale's
// when it is one character up to U+00FF, else ".".
char DecimalSeparatorOf(std::u16string_view locale_point);

}  // namespace zembra::form
