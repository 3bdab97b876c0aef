/*
 * Lends the fields' UTF-16 text to the form conversions as views, without copying it first, and
 * widens single-byte text back to QString.
 */
#include "field_text.h"

#include <QLocale>

#include "field_entry.h"

namespace zembra::ui {

namespace {

// The view borrows the string's buffer, so it holds only while the string lives unchanged.
std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

std::optional<std::string> SingleByteText(const QString& text) {
  return form::SingleByteText(Utf16(text));
}

bool DecimalBytesInto(const QString& text, char separator, std::string& bytes) {
  return form::DecimalBytesInto(Utf16(text), separator, bytes);
}

std::optional<std::string> DecimalBytes(const QString& text, char separator) {
  std::string bytes;
  if (!DecimalBytesInto(text, separator, bytes)) return std::nullopt;
  return bytes;
}

QString FieldText(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

char DecimalSeparatorOf(const QLocale& locale) {
  // The temporary string lives until the call returns, so the view into it holds.
  return form::DecimalSeparatorOf(Utf16(locale.decimalPoint()));
}

}  // namespace zembra::ui
