#include "memory_order.h"

namespace zembra {

char* HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced, char* out) noexcept {
  const int bytes = ByteCount(width);
  for (int k = 0; k < bytes; ++k) {
    if (spaced && k != 0) *out++ = ' ';
    const auto at = static_cast<std::size_t>(2 * (bytes - 1 - k));
    *out++ = hex[at];
    *out++ = hex[at + 1];
  }
  return out;
}

std::string HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced) {
  std::string out(static_cast<std::size_t>(MemoryOrderLength(width, spaced)), ' ');
  HexToMemoryOrder(hex, width, spaced, out.data());
  return out;
}

std::string MemoryOrderToHex(std::string_view text, TPatternWidth width) {
  const int digits = DigitCount(width);
  // Gather the non-blank characters, giving up as soon as there are too many:
  // a text of megabytes costs one pass and no copy beyond the result.
  char packed[16];
  int count = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (count == digits) return std::string(text);
    packed[count++] = c;
  }
  if (count != digits) return std::string(text);
  return HexToMemoryOrder(std::string_view(packed, static_cast<std::size_t>(digits)), width, false);
}

}  // namespace zembra
