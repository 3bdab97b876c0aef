/*
 * Splits decimal texts into digits and a power of ten, and lays out already computed digits as
 * decimal text, using integer and string work only. The reading and writing halves are independent
 * of each other. The remaining functions turn results, errors and input texts into short strings
 * for test messages.
 */
#include "reference_common.h"

#include <algorithm>
#include <cstdio>

namespace zembra::ref {

namespace {
// Compares against ASCII directly, so the locale has no influence and a negative char is simply
// not a digit.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

// A failed parse may leave negative and digits partly filled, so ok has to be tested first. With
// ',' as separator, "-12,5E3" gives digits "125" and scale_power 3 - 1 = 2, that is -125 * 10^2.
ParsedDecimal parse_decimal(std::string_view text, char decimal_separator) {
  ParsedDecimal out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    out.negative = text[i] == '-';
    ++i;
  }
  bool mantissa_seen = false;
  while (i < n && is_digit(text[i])) {
    out.digits.push_back(text[i++]);
    mantissa_seen = true;
  }
  std::int64_t fraction_digits = 0;
  if (i < n && text[i] == decimal_separator) {
    ++i;
    // A separator alone is enough for a mantissa, so "." succeeds with an empty digit string.
    mantissa_seen = true;
    while (i < n && is_digit(text[i])) {
      out.digits.push_back(text[i++]);
      ++fraction_digits;
    }
  }
  if (!mantissa_seen) return out;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    // The digit that brings the value to 500 or more is the last one read.
    while (i < n && is_digit(text[i]) && exponent < 500)
      exponent = exponent * 10 + (text[i++] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  // Digits left over by the exponent limit fail here: "1E12345" stops after 1234 and leaves the 5.
  // The largest exponent that can be read is therefore 4999, while leading zeros cost nothing.
  if (i != n) return out;
  out.ok = true;
  out.scale_power = exponent - fraction_digits;
  return out;
}

std::int64_t ceil_div_65536(std::int64_t d) {
  const std::int64_t q = d / 65536;  // truncates toward zero
  // Truncation already rounds a negative quotient up, so only a positive remainder needs the extra
  // one: 65537 gives 2, and -65537 gives -1.
  return (d % 65536 != 0 && d > 0) ? q + 1 : q;
}

std::string zero_decimal(bool negative) {
  return finish_decimal(negative, 0, 0, 0);
}

// The digits stand for 0.digits * 10^r, so r counts the digits before the point. For example, n =
// 15, k = 2, r = 1 is padded to "1500000" and becomes "1.500000".
std::string finish_decimal(bool negative, std::uint64_t n, int k, int r) {
  std::string digits;
  if (k == 0) {
    if (n == 0) {
      digits = "0000000";
      r = 1;
    } else {
      // No digit was kept but the value rounded up to one unit, which lies one place higher. With
      // r = -6 this gives r = -5 and the text "0.000001".
      digits = "1";
      r += 1;
    }
  } else {
    digits.assign(static_cast<std::size_t>(k), '0');
    std::uint64_t rest = n;
    for (int i = k - 1; i >= 0; --i) {
      digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    // All zeros mean that rounding carried n to 10^k, one digit more than k holds: 1000 with k = 3
    // becomes "000", then "1000" with r raised by one. A zero value must come with k == 0, or it
    // would be taken for this carry.
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; })) {
      digits.insert(digits.begin(), '1');
      r += 1;
    }
  }
  const int wanted = std::min(r + 6, 40);
  while (static_cast<int>(digits.size()) < wanted) digits.push_back('0');

  std::string out = negative ? "-" : "";
  if (r > 40) {
    out += digits.substr(0, 1);
    out += '.';
    out += digits.substr(1, 39);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e+%02d", r - 1);
    out += exponent;
  } else if (r >= 1) {
    const auto whole = static_cast<std::size_t>(r);
    out += digits.substr(0, whole);
    // Six fraction digits are written as long as the total stays within 40. Beyond that the
    // fraction shrinks, to 5 digits at r = 35 and to none, without a point, at r = 40.
    const std::size_t fraction = r <= 34 ? 6 : static_cast<std::size_t>(40 - r);
    if (fraction > 0) {
      out += '.';
      out += digits.substr(whole, fraction);
    }
  } else {
    out += "0.";
    // With r = -2, "1234" becomes "0.001234".
    out.append(static_cast<std::size_t>(-r), '0');
    out += digits;
  }
  return out;
}

std::string_view error_name(ConvertError e) {
  switch (e) {
    case ConvertError::none:
      return "none";
    case ConvertError::not_a_number:
      return "not_a_number";
    case ConvertError::too_large:
      return "too_large";
    case ConvertError::wrong_length:
      return "wrong_length";
    case ConvertError::not_hex_digit:
      return "not_hex_digit";
  }
  return "?";
}

std::string describe(const PatternResult& r, TPatternWidth width) {
  if (r.ok()) {
    char buf[24];
    if (width == TPatternWidth::pw32) {
      // The 8 is a minimum width and not a mask, so stray bits above the low 32 would show up as
      // extra digits.
      std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(r.pattern));
    } else {
      std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(r.pattern));
    }
    return buf;
  }
  return "failure(" + std::string(error_name(r.error)) + ")";
}

std::string describe_extended(ConvertError error, std::uint64_t significand,
                              std::uint16_t sign_exponent) {
  if (error != ConvertError::none) return "failure(" + std::string(error_name(error)) + ")";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", static_cast<unsigned>(sign_exponent),
                static_cast<unsigned long long>(significand));
  return buf;
}

std::string quote(std::string_view text) {
  std::string shown;
  auto add = [&shown](std::string_view part) {
    for (char c : part) {
      if (c >= 0x20 && c < 0x7F) {
        shown += c;
      } else {
        char buf[8];
        // Going through unsigned char stops sign extension, so byte E3 prints as \xE3 and fits the
        // buffer.
        std::snprintf(buf, sizeof buf, "\\x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        shown += buf;
      }
    }
  };
  shown += '"';
  if (text.size() <= 200) {
    add(text);
    shown += '"';
  } else {
    add(text.substr(0, 80));
    shown += "...";
    add(text.substr(text.size() - 80));
    // The length is that of the original text in bytes, before any escaping.
    shown += "\" (" + std::to_string(text.size()) + " characters)";
  }
  return shown;
}

}  // namespace zembra::ref
