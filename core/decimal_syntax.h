// The decimal syntax the reader accepts, and its limits. The reader
// (decimal_reader.cpp) scans a whole text with scan_decimal; the condenser
// (decimal_condenser.h), which sees a text in pieces, follows the same rules
// with the same constants.
//
//   blanks* [+|-] digits* [sep digits*] [(E|e) [+|-] digits*] blanks* end
//
// Only 0x20 is a blank. The mantissa needs at least one digit or the
// separator. The exponent digits are read until the value reaches
// kExponentStop (so its magnitude is at most kMaxExponent); no digits mean
// exponent 0; a digit left over is a failure. No blank may stand between the
// sign and the mantissa or inside the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembra::decimal_syntax {

inline constexpr char kBlank = ' ';

// The exponent digits are read until their value reaches this.
inline constexpr int kExponentStop = 500;
// The largest exponent magnitude the syntax takes: the stop, with one more
// digit read before it is reached.
inline constexpr int kMaxExponent = kExponentStop * 10 - 1;

// A scale power (the exponent less the number of fraction digits) of
// -kZeroScalePower or below gives zero whatever the digits: the reader's
// tables of powers of ten end just before 10^kZeroScalePower.
inline constexpr std::int64_t kZeroScalePower = 5120;

// Any this many digits make a number below 2^64, so the reader holds them
// as a plain integer, exactly.
inline constexpr int kExactMantissaDigits = 19;
// A mantissa of more significant digits (from the first non-zero one) than
// this is at least 10^kMaxSignificantDigits, beyond the extended range (about
// 1.19 * 10^4932), so its accumulation overflows whatever follows.
inline constexpr std::size_t kMaxSignificantDigits = 5000;

constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}
constexpr bool is_sign(char c) noexcept {
  return c == '+' || c == '-';
}
constexpr bool is_exponent_mark(char c) noexcept {
  return c == 'E' || c == 'e';
}

// A text taken apart by the syntax.
struct decimal_parts {
  bool accepted = false;  // the whole text follows the syntax
  bool negative = false;
  std::int64_t fraction_digits = 0;
  int exponent = 0;  // with its sign; |exponent| <= kMaxExponent

  // The power of ten that scales the mantissa digits read as an integer.
  constexpr std::int64_t scale_power() const noexcept { return exponent - fraction_digits; }
};

// Scans `text` by the syntax, left to right, once. The mantissa digits go to
// `read_digits(p, end)`, which takes the run of digits that starts at p (an
// empty run too) and returns where it ends: first the integer digits, then,
// after the separator, the fraction digits. Linear in the length of the text.
template <typename ReadDigits>
constexpr decimal_parts scan_decimal(std::string_view text, char separator,
                                     ReadDigits&& read_digits) noexcept {
  decimal_parts out;
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == kBlank) ++p;
  if (p != end && is_sign(*p)) out.negative = *p++ == '-';

  const char* const integer_start = p;
  p = read_digits(p, end);
  bool has_mantissa = p != integer_start;
  if (p != end && *p == separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    p = read_digits(p, end);
    out.fraction_digits = p - fraction_start;
  }

  if (p != end && is_exponent_mark(*p)) {
    ++p;
    bool exponent_negative = false;
    if (p != end && is_sign(*p)) exponent_negative = *p++ == '-';
    int exponent = 0;
    while (p != end && is_digit(*p) && exponent < kExponentStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    out.exponent = exponent_negative ? -exponent : exponent;
  }
  while (p != end && *p == kBlank) ++p;
  // An exponent digit left unread fails here too.
  out.accepted = has_mantissa && p == end;
  return out;
}

}  // namespace zembra::decimal_syntax
