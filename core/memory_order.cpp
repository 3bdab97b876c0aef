#include "memory_order.h"

#include <cstdint>
#include <cstring>

#include "contract.h"

#if (defined(__x86_64__) && defined(__SSE2__)) || defined(_M_X64)
#define ZEMBRA_MEMORY_ORDER_SSE2 1
#include <emmintrin.h>
#endif

namespace zembra {
namespace {

// The four two-character pairs of a word of text in reverse order (the same
// on either byte order of the machine).
constexpr std::uint64_t reverse_pairs(std::uint64_t x) noexcept {
  x = (x >> 32) | (x << 32);
  return ((x >> 16) & 0x0000FFFF0000FFFFu) | ((x & 0x0000FFFF0000FFFFu) << 16);
}

static_assert(reverse_pairs(0x0011223344556677u) == 0x6677445522330011u);

}  // namespace

char* HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced, char* out) noexcept {
  return HexToMemoryOrder(hex, FormatOfWidth(width), spaced, out);
}

char* HexToMemoryOrder(std::string_view hex, FloatFormat format, bool spaced, char* out) noexcept {
  ZEMBRA_ASSERT(hex.size() == static_cast<std::size_t>(WideDigitCount(format)));
  const int bytes = WideByteCount(format);
  // Whole words of pairs: the last word's pairs reversed come first.
  if (!spaced && bytes == 8) {
#ifdef ZEMBRA_MEMORY_ORDER_SSE2
    // The eight pairs as 16-bit lanes of one register, reversed.
    __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex.data()));
    pairs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0x1B), 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(pairs, 0x4E));
#else
    std::uint64_t first, last;
    std::memcpy(&first, hex.data(), 8);
    std::memcpy(&last, hex.data() + 8, 8);
    const std::uint64_t words[2] = {reverse_pairs(last), reverse_pairs(first)};
    std::memcpy(out, words, 16);
#endif
    return out + 16;
  }
  if (!spaced && bytes == 4) {
    std::uint64_t word;
    std::memcpy(&word, hex.data(), 8);
    word = reverse_pairs(word);
    std::memcpy(out, &word, 8);
    return out + 8;
  }
  for (int k = 0; k < bytes; ++k) {
    if (spaced && k != 0) *out++ = ' ';
    const auto at = static_cast<std::size_t>(2 * (bytes - 1 - k));
    *out++ = hex[at];
    *out++ = hex[at + 1];
  }
  return out;
}

std::string HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced) {
  return HexToMemoryOrder(hex, FormatOfWidth(width), spaced);
}

char* MemoryOrderToHex(std::string_view text, TPatternWidth width, char* out) noexcept {
  return MemoryOrderToHex(text, FormatOfWidth(width), out);
}

std::string HexToMemoryOrder(std::string_view hex, FloatFormat format, bool spaced) {
  std::string out(static_cast<std::size_t>(WideMemoryOrderLength(format, spaced)), ' ');
  HexToMemoryOrder(hex, format, spaced, out.data());
  return out;
}

char* MemoryOrderToHex(std::string_view text, FloatFormat format, char* out) noexcept {
  const int digits = WideDigitCount(format);
  // Gather the non-blank characters, giving up as soon as there are too many:
  // a text of megabytes costs one pass and no copy.
  char packed[kMaxWideDigitCount];
  int count = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (count == digits) return nullptr;
    packed[count++] = c;
  }
  if (count != digits) return nullptr;
  return HexToMemoryOrder(std::string_view(packed, static_cast<std::size_t>(digits)), format, false,
                          out);
}

std::string MemoryOrderToHex(std::string_view text, FloatFormat format) {
  char hex[kMaxWideDigitCount];
  const char* end = MemoryOrderToHex(text, format, hex);
  return end == nullptr ? std::string(text) : std::string(hex, static_cast<std::size_t>(end - hex));
}

std::string MemoryOrderToHex(std::string_view text, TPatternWidth width) {
  return MemoryOrderToHex(text, FormatOfWidth(width));
}

}  // namespace zembra
