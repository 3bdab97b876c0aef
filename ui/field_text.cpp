#include "field_text.h"

#include <algorithm>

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

bool DecimalBytesInto(const QString& text, char separator, std::string& bytes) {
  const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype size = text.size();
  bytes.clear();
  if (bytes.capacity() > 2 * static_cast<std::size_t>(size) + (std::size_t{1} << 20)) {
    std::string().swap(bytes);
  }
  bytes.reserve(static_cast<std::size_t>(size));
  const auto allowed = [separator](char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-' || c == u'E' ||
           c == u'e' || c == static_cast<unsigned char>(separator);
  };
  // Blocks of digits, the bulk of any long number, are narrowed in a loop the
  // compiler can vectorise; a block with anything else is checked closely.
  constexpr qsizetype kBlock = 1024;
  char block[kBlock];
  for (qsizetype from = 0; from < size; from += kBlock) {
    const qsizetype count = std::min(size - from, kBlock);
    bool other = false;
    for (qsizetype i = 0; i < count; ++i) {
      const char16_t c = chars[from + i];
      other |= static_cast<char16_t>(c - u'0') > 9;
      block[i] = static_cast<char>(c);
    }
    if (other) {
      for (qsizetype i = 0; i < count; ++i) {
        if (!allowed(chars[from + i])) return false;
      }
    }
    bytes.append(block, static_cast<std::size_t>(count));
  }
  return true;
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
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point.front().unicode() <= 0xFF) {
    return static_cast<char>(point.front().unicode());
  }
  return '.';
}

}  // namespace zembra::ui
