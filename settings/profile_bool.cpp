#include "profile_bool.h"

#include "hex_digits.h"

namespace zembra {
namespace {

constexpr bool is_decimal_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

std::optional<std::int32_t> parse_hex_digits(std::string_view digits) noexcept {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int v = hex_value(c);
    if (v < 0) return std::nullopt;
    // Leading zeros never overflow; a significant ninth digit does.
    if (value > 0x0FFFFFFFu) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(v);
  }
  // The 32 bits stand as they are: FFFFFFFF is -1.
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parse_decimal(std::string_view text) noexcept {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = 2147483647;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (!is_decimal_digit(c)) return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Stopping here keeps a long run of digits from overflowing; -2147483648
    // is out of range as well.
    if (magnitude > kLimit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> parse_profile_int(std::string_view text) noexcept {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  if (first == '$' || first == 'x' || first == 'X') return parse_hex_digits(text.substr(1));
  if (first == '0' && text.size() >= 2 && (text[1] == 'x' || text[1] == 'X')) {
    return parse_hex_digits(text.substr(2));
  }
  return parse_decimal(text);
}

bool read_profile_bool(std::string_view value, bool default_value) noexcept {
  // A leading "0x" is read as "$" would be: parse_profile_int takes both
  // prefixes alike, so the text needs no rewriting first.
  const std::optional<std::int32_t> number = parse_profile_int(value.substr(0, kProfileValueLimit));
  if (!number) return default_value;
  return *number != 0;
}

}  // namespace zembra
