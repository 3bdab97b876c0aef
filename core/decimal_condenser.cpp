/*
 * Condenses a decimal text that arrives in pieces of any size into its significant digits with one
 * scale. Feed runs a state machine whose state outlives the call, so a piece may end anywhere; it
 * gathers the digits, the count of fraction digits and the exponent. Finish judges the state
 * reached and folds count and exponent into the scale. It leaves that state as it is, so Reset
 * must come before the next text.
 */
#include "decimal_condenser.h"

#include <string>

#include "contract.h"
#include "decimal_syntax.h"

namespace zembra {

using decimal_syntax::is_digit;
using decimal_syntax::is_exponent_mark;
using decimal_syntax::is_sign;
using decimal_syntax::kBlank;
using decimal_syntax::kExponentStop;
using decimal_syntax::kZeroScalePower;

// A mantissa of this many digits already overflows the reader's extended range, so digits past the
// limit need not be kept to know that the number is too large.
static_assert(DecimalCondenser::kMaxDigits == decimal_syntax::kMaxSignificantDigits);

void DecimalCondenser::Reset() noexcept {
  state_ = State::leading_blanks;
  negative_ = false;
  too_many_digits_ = false;
  exponent_negative_ = false;
  exponent_done_ = false;
  exponent_ = 0;
  fraction_digits_ = 0;
  digits_.clear();
}

void DecimalCondenser::take_digit(char c) {
  if (state_ == State::fraction) ++fraction_digits_;
  if (digits_.empty() && c == '0') return;
  if (digits_.size() == kMaxDigits) {
    too_many_digits_ = true;
    return;
  }
  digits_.push_back(c);
}

void DecimalCondenser::Feed(std::string_view piece) {
  for (const char c : piece) {
    switch (state_) {
      case State::leading_blanks:
        if (c == kBlank) break;
        if (is_sign(c)) {
          negative_ = c == '-';
          state_ = State::after_sign;
          break;
        }
        [[fallthrough]];
      case State::after_sign:
        if (is_digit(c)) {
          state_ = State::integer;
          take_digit(c);
        } else if (c == separator_) {
          state_ = State::fraction;
        } else {
          state_ = State::failed;
        }
        break;
      case State::integer:
      case State::fraction:
        if (is_digit(c)) {
          take_digit(c);
        } else if (c == separator_ && state_ == State::integer) {
          state_ = State::fraction;
        } else if (is_exponent_mark(c)) {
          state_ = State::exponent_start;
        } else if (c == kBlank) {
          state_ = State::trailing_blanks;
        } else {
          state_ = State::failed;
        }
        break;
      case State::exponent_start:
        if (is_sign(c)) {
          exponent_negative_ = c == '-';
          state_ = State::exponent_sign;
          break;
        }
        [[fallthrough]];
      case State::exponent_sign:
      case State::exponent_digits:
        if (is_digit(c) && !exponent_done_) {
          exponent_ = exponent_ * 10 + (c - '0');
          // The digit that reaches kExponentStop is the last one taken; another fails the text,
          // which keeps exponent_ below ten times that limit.
          exponent_done_ = exponent_ >= kExponentStop;
          state_ = State::exponent_digits;
        } else if (c == kBlank) {
          state_ = State::trailing_blanks;
        } else {
          state_ = State::failed;
        }
        break;
      case State::trailing_blanks:
        if (c != kBlank) state_ = State::failed;
        break;
      case State::failed:
        return;
    }
  }
}

DecimalCondenser::Result DecimalCondenser::Finish() {
  if (state_ == State::leading_blanks || state_ == State::after_sign || state_ == State::failed) {
    return {{}, ConvertError::not_a_number};
  }
  if (too_many_digits_) return {{}, ConvertError::too_large};

  text_.clear();
  if (negative_) text_.push_back('-');
  // No digit was kept, so the value is zero whatever the exponent; the sign stays, -0.00E5 giving
  // -0.
  if (digits_.empty()) {
    text_.push_back('0');
    return {text_, ConvertError::none};
  }
  // fraction_digits_ is bounded by the length of the text, far below 2^62.
  const std::int64_t scale =
      (exponent_negative_ ? -exponent_ : exponent_) - static_cast<std::int64_t>(fraction_digits_);
  const auto count = static_cast<std::int64_t>(digits_.size());
  if (scale >= 0) {
    // The exponent syntax takes the scale: it is at most kMaxExponent.
    ZEMBRA_ASSERT(scale <= decimal_syntax::kMaxExponent);
    // 1.5E3 has the digits 15 and the scale 3 - 1 = 2, giving 15E2.
    text_ += digits_;
    text_ += 'E';
    text_ += std::to_string(scale);
  } else if (-scale >= kZeroScalePower) {
    // Keep the digits, so an accumulator overflow still fails as it would.
    text_.push_back(separator_);
    text_.append(static_cast<std::size_t>(kZeroScalePower), '0');
    text_ += digits_;
  } else if (-scale >= count) {
    // With a point as separator, 0.05 has scale -2 and one digit, so one zero is put in: .05.
    text_.push_back(separator_);
    text_.append(static_cast<std::size_t>(-scale - count), '0');
    text_ += digits_;
  } else {
    // Here 0 < point < count, so both sides get digits: 1.25E1 has three digits and scale -1,
    // giving 12.5.
    const auto point = static_cast<std::size_t>(count + scale);
    text_.append(digits_, 0, point);
    text_.push_back(separator_);
    text_.append(digits_, point);
  }
  return {text_, ConvertError::none};
}

}  // namespace zembra
