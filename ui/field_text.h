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

// The single-byte text as field text (Latin-1).
QString FieldText(std::string_view bytes);

// The decimal separator the reader expects: the locale's, when it is one
// character with a single byte, else ".".
char DecimalSeparatorOf(const QLocale& locale);

}  // namespace zembra::ui
