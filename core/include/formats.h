// Facts about the floating-point formats the program deals with, kept
// in one table so that no other file spells out 23, 52, 127 or 16383.
#pragma once

#include <cstdint>

namespace zembra {

struct binary_format {
  int total_bits;     // width of the encoding
  int fraction_bits;  // stored fraction bits (binary32/64: without the hidden bit)
  int exponent_bits;  // width of the biased exponent field
  int bias;           // exponent bias
  int precision;      // significant bits, the integer bit included

  constexpr int max_biased_exponent() const { return (1 << exponent_bits) - 1; }
  // Unbiased exponents of the largest finite value and of the smallest normal value.
  constexpr int max_exponent() const { return bias; }
  constexpr int min_exponent() const { return 1 - bias; }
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

}  // namespace zembra
