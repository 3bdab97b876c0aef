// The decimal syntax the reader accepts, and its limits. The reader
// (parse in decimal_reader.cpp) scans a whole text by it, handing each run of
// mantissa digits to the accumulation as it goes; the condenser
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

}  // namespace zembra::decimal_syntax
