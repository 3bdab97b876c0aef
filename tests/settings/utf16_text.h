// Settings files as Windows editors save them, for the tests.
#pragma once

#include <string>
#include <string_view>

// `text` in UTF-16 little-endian, with the byte-order mark first.
inline std::string utf16le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}
