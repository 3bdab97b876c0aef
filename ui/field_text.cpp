#include "field_text.h"

#include <QLocale>

namespace zembra::ui {

std::optional<std::string> SingleByteText(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c.unicode()));
  }
  return bytes;
}

QString FieldText(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

char DecimalSeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point.front().unicode() <= 0xFF) {
    return static_cast<char>(point.front().unicode());
  }
  return '.';
}

}  // namespace zembra::ui
