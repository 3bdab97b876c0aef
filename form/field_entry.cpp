#include "field_entry.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zembra::form {

std::optional<std::string> SingleByteText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t c : text) {
    if (c > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

bool DecimalBytesInto(std::u16string_view text, char separator, std::string& bytes) {
  const std::size_t size = text.size();
  bytes.clear();
  if (bytes.capacity() > 2 * size + (std::size_t{1} << 20)) std::string().swap(bytes);
  bytes.reserve(size);
  const auto allowed = [separator](char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-' || c == u'E' ||
           c == u'e' || c == static_cast<unsigned char>(separator);
  };
  // Blocks of digits, the bulk of any long number, are narrowed in a loop the
  // compiler can vectorise; a block with anything else is checked closely.
  constexpr std::size_t kBlock = 1024;
  char block[kBlock];
  for (std::size_t from = 0; from < size; from += kBlock) {
    const std::size_t count = std::min(size - from, kBlock);
    bool other = false;
    for (std::size_t i = 0; i < count; ++i) {
      const char16_t c = text[from + i];
      other |= static_cast<char16_t>(c - u'0') > 9;
      block[i] = static_cast<char>(c);
    }
    if (other) {
      for (std::size_t i = 0; i < count; ++i) {
        if (!allowed(text[from + i])) return false;
      }
    }
    bytes.append(block, count);
  }
  return true;
}

std::u16string FieldText(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  std::transform(bytes.begin(), bytes.end(), text.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  return text;
}

FollowingTexts FollowEntry(Field entered, std::u16string_view text, TPatternWidth width,
                           bool spaced, char decimal_separator, std::string& scratch) {
  const FieldSource source = entered == Field::decimal ? FieldSource::decimal : FieldSource::hex;
  // Only what can convert is copied as single bytes: a decimal text is
  // refused at its first character no number holds, a hexadecimal text of
  // the wrong length at once; a character that has no single byte belongs to
  // no number and no pattern.
  bool readable = false;
  ConvertError refusal = ConvertError::not_a_number;
  if (source == FieldSource::decimal) {
    readable = DecimalBytesInto(text, decimal_separator, scratch);
  } else if (text.size() == static_cast<std::size_t>(DigitCount(width))) {
    if (auto hex = SingleByteText(text)) {
      scratch = std::move(*hex);
      readable = true;
    }
  } else {
    refusal = ConvertError::wrong_length;
  }
  return readable ? FollowFieldText(source, scratch, width, spaced, decimal_separator)
                  : FollowReading(source, {0, refusal}, width, spaced);
}

char DecimalSeparatorOf(std::u16string_view locale_point) {
  if (locale_point.size() == 1 && locale_point.front() <= 0xFF) {
    return static_cast<char>(locale_point.front());
  }
  return '.';
}

}  // namespace zembra::form
