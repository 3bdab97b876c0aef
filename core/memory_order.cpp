#include "memory_order.h"

#include <algorithm>

namespace zembra {
namespace {
// Pairs of `hex` (exactly 2n characters) in reverse order, optionally spaced.
// The permutation is its own inverse, so it serves both directions.
std::string reverse_pairs(std::string_view hex, int bytes, bool spaced) {
  std::string out;
  out.reserve(static_cast<std::size_t>(2 * bytes + (spaced ? bytes - 1 : 0)));
  for (int k = 0; k < bytes; ++k) {
    if (spaced && k != 0) out.push_back(' ');
    const auto at = static_cast<std::size_t>(2 * (bytes - 1 - k));
    out.push_back(hex[at]);
    out.push_back(hex[at + 1]);
  }
  return out;
}
}  // namespace

std::string HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced) {
  return reverse_pairs(hex, ByteCount(width), spaced);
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
  return reverse_pairs(std::string_view(packed, static_cast<std::size_t>(digits)),
                       ByteCount(width), false);
}

}  // namespace zembra
