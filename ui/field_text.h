// Between the fields' Unicode text and the single-byte texts of the
// conversions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

class QLocale;

namespace zembra::ui {

// The text as single bytes (Latin-1), or nothing when it holds a character
// that has no single byte; such a text is never a number or a pattern.
std::optional<std::string> SingleByteText(const QString& text);

// The text as single bytes when every character is one that a decimal text
// can hold (the blank, a sign, a digit, `separator`, E or e); nothing
// otherwise. Any other character makes the text no number, so a long text
// that is not one is told at its first such character, without a copy.
std::optional<std::string> DecimalBytes(const QString& text, char separator);
// The same into `bytes`, whose room is used again from text to text (and
// given back when it is far larger than the text); false when refused.
bool DecimalBytesInto(const QString& text, char separator, std::string& bytes);

// The single-byte text as field text (Latin-1).
QString FieldText(std::string_view bytes);

// The decimal separator the reader expects: the locale's, when it is one
// character with a single byte, else ".".
char DecimalSeparatorOf(const QLocale& locale);

}  // namespace zembra::ui
