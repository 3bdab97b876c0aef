// An encoding taken apart: its sign, exponent field and fraction, the class
// they make, and for finite values the exact value as an integer times a
// power of two. This is the one place that knows how the fields of every
// format are laid out and what the 80-bit format's explicit integer bit
// means; the extended arithmetic, the writer and the anatomy all start here.
#pragma once

#include <cstdint>
#include <string_view>

#include "float_format.h"

namespace zembra {

enum class FloatClass : std::uint8_t {
  zero,
  subnormal,
  normal,
  infinity,
  quiet_nan,
  signalling_nan,
  // The 80-bit format only: exponent field 0 with the integer bit set.
  pseudo_denormal,
  // The 80-bit format only: the integer bit contradicts a non-zero exponent
  // field (unnormals, pseudo-infinities, pseudo-NaNs).
  invalid,
};

// "zero", "subnormal", "normal", "infinity", "quiet_nan", "signalling_nan",
// "pseudo_denormal", "invalid".
std::string_view ClassName(FloatClass value_class) noexcept;

// Zeros, subnormals, normal values and pseudo-denormals: the classes with a
// finite value.
constexpr bool is_finite_class(FloatClass c) noexcept {
  return c == FloatClass::zero || c == FloatClass::subnormal || c == FloatClass::normal ||
         c == FloatClass::pseudo_denormal;
}

constexpr bool is_nan_class(FloatClass c) noexcept {
  return c == FloatClass::quiet_nan || c == FloatClass::signalling_nan;
}

struct float_fields {
  bool sign = false;
  // The biased exponent field as stored.
  int exponent_field = 0;
  // The stored fraction bits; at 80 bits the 63 bits below the integer bit.
  std::uint64_t fraction = 0;
  FloatClass value_class = FloatClass::zero;
  // The magnitude is significand * 2^scale exactly for the finite classes:
  // the fraction with its hidden bit (the whole stored significand at 80
  // bits), scaled as field - bias, or 1 - bias for field 0, puts it. A
  // pseudo-denormal scales like field 1, which is the value its bits give.
  // Unnormals get the same rule though they have no value.
  std::uint64_t significand = 0;
  int scale = 0;
};

// Takes `pattern` apart as an encoding of `fmt`. Bits above the format's
// width are ignored. Does not throw or allocate.
constexpr float_fields decode(WidePattern pattern, const binary_format& fmt) noexcept {
  float_fields f;
  const int max_field = fmt.max_biased_exponent();
  if (fmt.has_integer_bit()) {
    constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    const bool integer_bit = (pattern.lo & kIntegerBit) != 0;
    f.sign = (pattern.hi >> 15) != 0;
    f.exponent_field = pattern.hi & max_field;
    f.fraction = pattern.lo & (kIntegerBit - 1);
    f.significand = pattern.lo;
    f.scale = (f.exponent_field == 0 ? 1 : f.exponent_field) - fmt.bias - fmt.fraction_bits;
    if (f.exponent_field == 0) {
      f.value_class = integer_bit       ? FloatClass::pseudo_denormal
                      : pattern.lo == 0 ? FloatClass::zero
                                        : FloatClass::subnormal;
    } else if (!integer_bit) {
      f.value_class = FloatClass::invalid;
    } else if (f.exponent_field == max_field) {
      f.value_class = f.fraction == 0                                ? FloatClass::infinity
                      : (f.fraction >> (fmt.fraction_bits - 1)) != 0 ? FloatClass::quiet_nan
                                                                     : FloatClass::signalling_nan;
    } else {
      f.value_class = FloatClass::normal;
    }
    return f;
  }
  const std::uint64_t bits = pattern.lo & fmt.pattern_mask();
  const std::uint64_t hidden_bit = std::uint64_t{1} << fmt.fraction_bits;
  f.sign = (bits >> (fmt.total_bits - 1)) != 0;
  f.exponent_field =
      static_cast<int>((bits >> fmt.fraction_bits) & static_cast<std::uint64_t>(max_field));
  f.fraction = bits & (hidden_bit - 1);
  f.significand = f.exponent_field == 0 ? f.fraction : f.fraction | hidden_bit;
  f.scale = (f.exponent_field == 0 ? 1 : f.exponent_field) - fmt.bias - fmt.fraction_bits;
  if (f.exponent_field == max_field) {
    f.value_class = f.fraction == 0                                ? FloatClass::infinity
                    : (f.fraction >> (fmt.fraction_bits - 1)) != 0 ? FloatClass::quiet_nan
                                                                   : FloatClass::signalling_nan;
  } else if (f.exponent_field == 0) {
    f.value_class = f.fraction == 0 ? FloatClass::zero : FloatClass::subnormal;
  } else {
    f.value_class = FloatClass::normal;
  }
  return f;
}

constexpr float_fields decode(WidePattern pattern, FloatFormat format) noexcept {
  return decode(pattern, FormatTraits(format));
}

}  // namespace zembra
