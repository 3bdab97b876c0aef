// One conversion as the window does it: a text entered into one field, and
// the texts that all three fields then hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "options.h"
#include "pattern_width.h"

namespace zembra::cli {

// The fields store every letter in upper case, whether typed, pasted or
// written by the program. Only ASCII letters have a case here: the texts are
// single-byte characters and other bytes are left alone.
constexpr char ToUpperAscii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
void UpperCaseInPlace(char* text, std::size_t size) noexcept;
std::string UpperCased(std::string_view text);

struct FieldTexts {
  std::string decimal;  // the decimal field
  std::string hex;      // the hexadecimal field
  std::string memory;   // the memory-order field
  ConvertError error = ConvertError::none;
};

// The field named by `source` receives `text` (for Source::memory, the
// reversed paste of `text` into the hexadecimal field); that field keeps its
// text, upper-cased. On success the other two fields show the converted
// forms; on failure they are empty and `error` says why.
FieldTexts ConvertFieldText(Source source, std::string_view text, TPatternWidth width,
                            bool spaced, char decimal_separator);

}  // namespace zembra::cli
