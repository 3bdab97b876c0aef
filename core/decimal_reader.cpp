#include "decimal_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
      // small_ * 10 + digit < 2^64 = 18446744073709551616
      if (small_ < 1844674407370955161u || (small_ == 1844674407370955161u && digit <= 5)) {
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

  // Eight more digits at once fit while the value is below 10^11.
  bool room_for_eight() const noexcept { return !wide_ && small_ < 100000000000u; }
  void push_eight(std::uint64_t eight_digits) noexcept {
    small_ = small_ * 100000000u + eight_digits;
  }

  extended value() const noexcept { return wide_ ? value_ : ext::from_uint64(small_); }
  bool overflow() const noexcept { return st_.overflow; }

 private:
  std::uint64_t small_ = 0;
  bool wide_ = false;
  extended value_{};
  ext::status st_{};
};

// Eight characters as one little-endian word, whatever the host's byte order.
inline std::uint64_t load_eight(const char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    v = ((v & 0x00000000FFFFFFFFu) << 32) | (v >> 32);
    v = ((v & 0x0000FFFF0000FFFFu) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFu);
    v = ((v & 0x00FF00FF00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFu);
  }
  return v;
}

// True when all eight bytes of the word are the characters 0-9.
constexpr bool is_eight_digits(std::uint64_t v) noexcept {
  return ((v & 0xF0F0F0F0F0F0F0F0u) |
          (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) == 0x3333333333333333u;
}

// The value of eight digit characters, the first most significant: pairs,
// then quads, then the whole, each by one multiplication.
constexpr std::uint64_t parse_eight_digits(std::uint64_t v) noexcept {
  v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// Reads a run of digits into the accumulator and returns where it ends.
const char* read_digits(const char* p, const char* end, mantissa_accumulator& m) noexcept {
  while (end - p >= 8 && m.room_for_eight()) {
    const std::uint64_t word = load_eight(p);
    if (!is_eight_digits(word)) break;
    m.push_eight(parse_eight_digits(word));
    p += 8;
  }
  for (; p != end && is_digit(*p); ++p) m.push(static_cast<unsigned>(*p - '0'));
  return p;
}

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
  const char* const integer_start = p;
  p = read_digits(p, end, mantissa);
  bool has_mantissa = p != integer_start;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    p = read_digits(p, end, mantissa);
    fraction_digits = p - fraction_start;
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
