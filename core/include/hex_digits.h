// The hexadecimal digits as the pattern texts write and read them: the one
// test of "is this a hexadecimal digit" for the core, the settings file and
// both front ends.
#pragma once

namespace zembra {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Value of one hexadecimal digit of either case, or -1.
constexpr int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// 0-9, A-F or a-f.
constexpr bool is_hex_digit(char c) noexcept {
  return hex_value(c) >= 0;
}

}  // namespace zembra
