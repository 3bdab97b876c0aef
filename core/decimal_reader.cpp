#include "decimal_reader.h"

#include <cstdint>
#include <limits>

namespace zembra {
namespace {

using ext::extended;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The exponent digits are read until their value reaches this.
constexpr int kExponentStop = 500;
// A scale power of -5120 or below gives zero whatever the digits.
constexpr std::int64_t kZeroScale = 5120;

// M := round(M * 10), M := round(M + d), held as a plain integer while it
// fits in 64 bits (where every step is exact) and as an extended value after.
class mantissa_accumulator {
 public:
  void push(unsigned digit) noexcept {
    if (!wide_) {
      if (small_ <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        small_ = small_ * 10 + digit;
        return;
      }
      wide_ = true;
      value_ = ext::from_uint64(small_);
    }
    if (st_.overflow) return;  // the reading has failed; only the syntax is still checked
    value_ = ext::mul(value_, ext::pow10_small(1), st_);
    if (digit != 0) value_ = ext::add(value_, ext::from_uint64(digit), st_);
  }

  extended value() const noexcept { return wide_ ? value_ : ext::from_uint64(small_); }
  bool overflow() const noexcept { return st_.overflow; }

 private:
  std::uint64_t small_ = 0;
  bool wide_ = false;
  extended value_{};
  ext::status st_{};
};

// v * 10^p for p > 0, or v / 10^q for p = -q < 0, by the three power tables:
// 10^(p mod 32), then 10^(32 (r mod 16)), then 10^(512 (r div 16)) with
// r = p div 32, each step rounded.
extended scale(extended v, std::int64_t p, ext::status& st) noexcept {
  const bool up = p > 0;
  const auto n = static_cast<int>(up ? p : -p);
  const auto step = [&](extended power) {
    v = up ? ext::mul(v, power, st) : ext::div(v, power, st);
  };
  if (n % 32 != 0) step(ext::pow10_small(n % 32));
  const int r = n / 32;
  if (r % 16 != 0) step(ext::pow10_32(r % 16));
  if (r / 16 != 0) step(ext::pow10_512(r / 16));
  return v;
}

}  // namespace

ExtendedResult ReadDecimalExtended(std::string_view text, char decimal_separator) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto fail = [] { return ExtendedResult{{}, ConvertError::not_a_number}; };

  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  mantissa_accumulator mantissa;
  bool has_mantissa = false;
  std::int64_t fraction_digits = 0;
  for (; p != end && is_digit(*p); ++p) {
    mantissa.push(static_cast<unsigned>(*p - '0'));
    has_mantissa = true;
  }
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    for (; p != end && is_digit(*p); ++p) {
      mantissa.push(static_cast<unsigned>(*p - '0'));
      ++fraction_digits;
    }
  }
  if (!has_mantissa) return fail();

  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
    while (p != end && is_digit(*p) && exponent < kExponentStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == ' ') ++p;
  if (p != end) return fail();  // includes an exponent digit left unread
  if (mantissa.overflow()) return {{}, ConvertError::too_large};

  extended v = mantissa.value();
  const std::int64_t power = exponent - fraction_digits;
  if (power <= -kZeroScale) {
    v = {};
  } else if (power != 0 && !v.is_zero()) {
    ext::status st;
    v = scale(v, power, st);
    if (st.overflow) return {{}, ConvertError::too_large};
  }
  if (negative) v = ext::negate(v);
  return {v, ConvertError::none};
}

PatternResult DecimalToPattern(std::string_view text, TPatternWidth width,
                               char decimal_separator) noexcept {
  const ExtendedResult read = ReadDecimalExtended(text, decimal_separator);
  if (!read.ok()) return {0, read.error};
  const ext::narrow_result as_double = ext::narrow(read.value, binary64);
  if (as_double.overflow) return {0, ConvertError::too_large};
  if (width == TPatternWidth::pw64) return {as_double.bits, ConvertError::none};
  // The single is rounded from the double, not from the extended value.
  const ext::narrow_result as_single =
      ext::narrow(ext::from_binary(as_double.bits, binary64), binary32);
  if (as_single.overflow) return {0, ConvertError::too_large};
  return {as_single.bits, ConvertError::none};
}

}  // namespace zembra
