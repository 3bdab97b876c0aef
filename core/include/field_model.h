// The rule of the three linked fields, without a window.
//
// A text enters one field: it is typed into the decimal field, typed into the
// hexadecimal field, or pasted reversed into the hexadecimal field (a
// memory-order text, put back into the order of a pattern by
// MemoryOrderToHex). The entered field keeps its text, with every letter in
// upper case as the fields store text. When that text converts at the
// pattern width, the two other fields show the value's other forms:
//   decimal field      PatternToDecimal, letters in upper case ("E+40")
//   hexadecimal field  FormatPatternHex
//   memory-order field HexToMemoryOrder of the hexadecimal text, spaced or not
// When it does not convert, the two other fields are empty and the entered
// field keeps its text. The memory-order field is never entered.
//
// The window and zembra-cli both ask this model; neither knows the rule.
// Texts are single-byte characters; only ASCII letters have a case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "float_format.h"
#include "hex_text.h"
#include "pattern_width.h"

namespace zembra {

// Where a text enters: typed into the decimal field, typed into the
// hexadecimal field, or a memory-order text pasted reversed into the
// hexadecimal field.
enum class FieldSource : std::uint8_t { decimal, hex, memory };

constexpr char ToUpperAscii(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
void UpperCaseInPlace(char* text, std::size_t size) noexcept;
std::string UpperCased(std::string_view text);

// The texts of the three fields after one entry.
struct FieldTexts {
  std::string decimal;                      // the decimal field
  std::string hex;                          // the hexadecimal field
  std::string memory;                       // the memory-order field
  ConvertError error = ConvertError::none;  // why the entered text did not convert
  WidePattern pattern{};                    // the pattern the fields show, when converted
};

// The texts of all three fields after `text` enters the field named by
// `source`, at `width`, with the memory-order text spaced when `spaced`; the
// decimal field reads `decimal_separator` as its point. On failure `error`
// says why: for a reversed paste, what reading the pasted hexadecimal text
// gave. Linear in the length of `text`.
FieldTexts ConvertFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                            bool spaced, char decimal_separator);
// The same rule for every format (zembra-cli's 16-bit and 80-bit widths):
// hexadecimal texts of WideDigitCount(format) digits, 2 or 10 bytes of
// memory order, DecimalToWidePattern and WidePatternToDecimal.
FieldTexts ConvertFieldText(FieldSource source, std::string_view text, FloatFormat format,
                            bool spaced, char decimal_separator);

// The hexadecimal field's text after a reversed paste of `text`.
std::string ReversedPasteText(std::string_view text, TPatternWidth width);

// The hexadecimal field's text of `pattern` (WideDigitCount(format)
// characters) at `hex`, and the memory-order field's text, made from it, at
// `memory`; returns the end of the memory-order text. What a conversion shows
// in the fields other than the entered one, for callers that lay the fields
// out themselves (batch mode, one line after another).
char* WritePatternFields(WidePattern pattern, FloatFormat format, bool spaced, char* hex,
                         char* memory) noexcept;

// The same rule in fixed room, for callers that convert text after text
// (batch mode) or hold the entered text themselves (the window): the texts
// that an entry writes into the fields other than the entered one. Nothing is
// allocated and the entered text is read where it lies, so it may be of any
// length.
class FollowingTexts {
 public:
  ConvertError error() const noexcept { return error_; }
  bool ok() const noexcept { return error_ == ConvertError::none; }

  // The field's text after the entry. Empty for the entered field (its text
  // is the caller's) and, after a failure, for the fields that would have
  // shown the result. After a reversed paste, hex() is the pasted text; when
  // the paste leaves the text unchanged (it does not hold exactly one
  // pattern's digits besides blanks), the hexadecimal field holds the entered
  // text itself, pasted_unchanged() is true and hex() is empty; such a paste
  // never converts.
  std::string_view decimal() const noexcept { return {decimal_, decimal_size_}; }
  std::string_view hex() const noexcept { return {hex_, hex_size_}; }
  std::string_view memory() const noexcept { return {memory_, memory_size_}; }
  bool pasted_unchanged() const noexcept { return pasted_unchanged_; }
  // The pattern the fields show, when ok().
  WidePattern pattern() const noexcept { return pattern_; }

 private:
  friend FollowingTexts FollowFieldText(FieldSource, std::string_view, FloatFormat, bool,
                                        char) noexcept;
  friend FollowingTexts FollowReading(FieldSource, WidePatternResult, FloatFormat, bool) noexcept;
  void show(FieldSource entered, WidePattern pattern, FloatFormat format, bool spaced) noexcept;

  char decimal_[kMaxWideDecimalLength];
  char hex_[kMaxWideDigitCount];
  char memory_[kMaxWideMemoryOrderLength];
  WidePattern pattern_{};
  std::uint8_t decimal_size_ = 0;
  std::uint8_t hex_size_ = 0;
  std::uint8_t memory_size_ = 0;
  bool pasted_unchanged_ = false;
  ConvertError error_ = ConvertError::none;
};

// What follows when `text` enters the field named by `source`. `text` is as
// the field holds it: its letters already in upper case (UpperCased). Does
// not throw or allocate.
FollowingTexts FollowFieldText(FieldSource source, std::string_view text, TPatternWidth width,
                               bool spaced, char decimal_separator) noexcept;
FollowingTexts FollowFieldText(FieldSource source, std::string_view text, FloatFormat format,
                               bool spaced, char decimal_separator) noexcept;

// What follows when reading the text typed into the decimal or hexadecimal
// field (`entered`, not a reversed paste) gave `reading`: for a caller that
// read the text its own way (a long decimal text condensed in pieces), or
// knows it unreadable. Does not throw or allocate.
FollowingTexts FollowReading(FieldSource entered, PatternResult reading, TPatternWidth width,
                             bool spaced) noexcept;
FollowingTexts FollowReading(FieldSource entered, WidePatternResult reading, FloatFormat format,
                             bool spaced) noexcept;

}  // namespace zembra
