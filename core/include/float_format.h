// The floating-point formats the program knows, in one table: their bit
// layout and the name a user gives them. Every count of bits, bytes and
// digits, and every name, is derived from this table; no other file spells
// out 23, 52, 127 or 16383.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembra {

struct binary_format {
  int total_bits;     // width of the encoding
  int fraction_bits;  // stored fraction bits (below the integer bit where it is stored)
  int exponent_bits;  // width of the biased exponent field
  int bias;           // exponent bias
  int precision;      // significant bits, the integer bit included

  constexpr int max_biased_exponent() const { return (1 << exponent_bits) - 1; }
  // Unbiased exponents of the largest finite value and of the smallest normal value.
  constexpr int max_exponent() const { return bias; }
  constexpr int min_exponent() const { return 1 - bias; }
  // Whether the integer bit is stored (the 80-bit format) rather than hidden.
  constexpr bool has_integer_bit() const {
    return total_bits == 1 + exponent_bits + fraction_bits + 1;
  }
  // The bits of an encoding of at most 64 bits within a 64-bit word.
  constexpr std::uint64_t pattern_mask() const {
    return total_bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << total_bits) - 1;
  }
  constexpr int byte_count() const { return total_bits / 8; }
  // Hexadecimal digits of the whole pattern.
  constexpr int digit_count() const { return 2 * byte_count(); }
};

// IEEE 754 binary16: 1 + 5 + 10 bits, hidden integer bit.
inline constexpr binary_format binary16{16, 10, 5, 15, 11};
// bfloat16, the top half of a binary32: 1 + 8 + 7 bits, hidden integer bit.
inline constexpr binary_format bfloat16{16, 7, 8, 127, 8};
// IEEE 754 binary32: 1 + 8 + 23 bits, hidden integer bit.
inline constexpr binary_format binary32{32, 23, 8, 127, 24};
// IEEE 754 binary64: 1 + 11 + 52 bits, hidden integer bit.
inline constexpr binary_format binary64{64, 52, 11, 1023, 53};
// The 80-bit extended format: 1 + 15 bits of sign and exponent, then a 64-bit
// significand whose integer bit is stored.
inline constexpr binary_format extended80{80, 63, 15, 16383, 64};

enum class FloatFormat : std::uint8_t { bits16, bf16, bits32, bits64, bits80 };

// The table: each format's layout and the name a user gives it.
struct format_entry {
  FloatFormat format;
  const binary_format& traits;
  std::string_view name;
};
inline constexpr format_entry kFormats[] = {
    {FloatFormat::bits16, binary16, "16"},   {FloatFormat::bf16, bfloat16, "bf16"},
    {FloatFormat::bits32, binary32, "32"},   {FloatFormat::bits64, binary64, "64"},
    {FloatFormat::bits80, extended80, "80"},
};

constexpr const format_entry& FormatEntry(FloatFormat format) noexcept {
  return kFormats[static_cast<std::size_t>(format)];
}
static_assert(FormatEntry(FloatFormat::bits16).format == FloatFormat::bits16 &&
                  FormatEntry(FloatFormat::bf16).format == FloatFormat::bf16 &&
                  FormatEntry(FloatFormat::bits32).format == FloatFormat::bits32 &&
                  FormatEntry(FloatFormat::bits64).format == FloatFormat::bits64 &&
                  FormatEntry(FloatFormat::bits80).format == FloatFormat::bits80,
              "the table is in the order of FloatFormat");

constexpr const binary_format& FormatTraits(FloatFormat format) noexcept {
  return FormatEntry(format).traits;
}

// The name a user gives a format: "16", "bf16", "32", "64", "80".
constexpr std::string_view FormatName(FloatFormat format) noexcept {
  return FormatEntry(format).name;
}

// A pattern of any format. Formats of 64 bits or fewer use the low bits of
// `lo` and leave the rest zero; the 80-bit format keeps its 64-bit
// significand (with the explicit integer bit) in `lo` and its sign-and-
// exponent word in `hi`.
struct WidePattern {
  std::uint64_t lo = 0;
  std::uint16_t hi = 0;
  friend constexpr bool operator==(const WidePattern&, const WidePattern&) = default;
};

constexpr int WideByteCount(FloatFormat format) noexcept {
  return FormatTraits(format).byte_count();
}
constexpr int WideDigitCount(FloatFormat format) noexcept {
  return FormatTraits(format).digit_count();
}
// Length of the memory-order text: two characters a byte, plus one blank
// between neighbouring bytes when spaced.
constexpr int WideMemoryOrderLength(FloatFormat format, bool spaced) noexcept {
  return WideDigitCount(format) + (spaced ? WideByteCount(format) - 1 : 0);
}

// The 80-bit format is the widest.
inline constexpr int kMaxWideDigitCount = WideDigitCount(FloatFormat::bits80);
inline constexpr int kMaxWideMemoryOrderLength = WideMemoryOrderLength(FloatFormat::bits80, true);

}  // namespace zembra
