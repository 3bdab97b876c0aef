// The hexadecimal digits as the pattern texts write and read them.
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

}  // namespace zembra
