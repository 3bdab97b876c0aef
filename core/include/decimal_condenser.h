// A decimal text too long to hold, reduced to a short one with the same
// result.
//
// The reader accumulates the mantissa digits in extended precision and then
// scales by ten to the power p = exponent - number of fraction digits. Two
// texts with the same sign, the same digits from the first non-zero one on
// and the same p therefore read the same, step for step: leading zeros leave
// the accumulator at zero. Past kMaxDigits significant digits the
// accumulator has overflowed (10^kMaxDigits is beyond the extended range), so
// the text fails whatever follows. The condensed text is at most about 10,000
// characters. The syntax and its limits are the reader's, taken from the
// core's own description of that syntax (decimal_syntax.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pattern_width.h"

namespace zembra {

class DecimalCondenser {
 public:
  // The condensed text, or the failure already known without the reader:
  // not_a_number for a syntax fault, too_large for too many digits.
  struct Result {
    std::string_view text;  // valid until the next Reset or Feed
    ConvertError error = ConvertError::none;
  };

  explicit DecimalCondenser(char decimal_separator) noexcept : separator_(decimal_separator) {}

  void Reset() noexcept;
  // The next piece of the text, in order.
  void Feed(std::string_view piece);
  // Ends the text. The result follows the same syntax as the reader: leading
  // and trailing blanks, sign, mantissa, exponent whose reading stops at 500.
  Result Finish();

  // The reader's limit on significant mantissa digits.
  static constexpr std::size_t kMaxDigits = 5000;

 private:
  enum class State : std::uint8_t {
    leading_blanks,
    after_sign,
    integer,
    fraction,
    exponent_start,
    exponent_sign,
    exponent_digits,
    trailing_blanks,
    failed
  };
  void take_digit(char c);

  char separator_;
  State state_ = State::leading_blanks;
  bool negative_ = false;
  bool too_many_digits_ = false;
  bool exponent_negative_ = false;
  bool exponent_done_ = false;
  int exponent_ = 0;
  std::uint64_t fraction_digits_ = 0;
  std::string digits_;  // from the first non-zero mantissa digit on
  std::string text_;
};

}  // namespace zembra
