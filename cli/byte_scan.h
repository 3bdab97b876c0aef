// Batch mode's first look at each piece of input, eight bytes at a time:
// letters to upper case (as the fields store them) and whether every byte
// may be echoed as it is, so that the common line of plain ASCII is copied
// to the output without going through the escaper byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zembra::cli {

namespace byte_scan {
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

// 0x80 in each byte of `x` (all below 0x80) that equals `c`.
constexpr std::uint64_t equal_bytes(std::uint64_t x, unsigned char c) noexcept {
  const std::uint64_t y = x ^ (kOnes * c);
  return ~((y | kHigh) - kOnes) & ~y & kHigh;
}
// 0x80 in each byte of `x` whose low seven bits are at least `c`.
constexpr std::uint64_t at_least(std::uint64_t x, unsigned char c) noexcept {
  return ((x | kHigh) - kOnes * c) & kHigh;
}
}  // namespace byte_scan

// Upper-cases the ASCII letters of `data` in place and returns true when each
// byte is printable ASCII other than a backslash, or a line feed: bytes the
// escaper (escape.h) writes unchanged, and the line ends.
inline bool UpperCaseAndCheckPlain(char* data, std::size_t size) noexcept {
  using namespace byte_scan;
  std::uint64_t bad = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, data + i, 8);
    const std::uint64_t high = x & kHigh;
    const std::uint64_t low7 = x & ~kHigh;
    bad |= high | (~at_least(low7, 0x20) & ~equal_bytes(low7, '\n') & kHigh) |
           equal_bytes(low7, 0x7F) | equal_bytes(low7, '\\');
    // Lower-case letters, among the bytes below 0x80, lose 0x20.
    const std::uint64_t lower = at_least(low7, 'a') & ~at_least(low7, 'z' + 1) & ~high;
    x -= lower >> 2;
    std::memcpy(data + i, &x, 8);
  }
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if ((c < 0x20 && c != '\n') || c >= 0x7F || c == '\\') bad = 1;
    if (c >= 'a' && c <= 'z') data[i] = static_cast<char>(c - 0x20);
  }
  return bad == 0;
}

}  // namespace zembra::cli
