#include "neighbours.h"

namespace zembra {
namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kLow63 = kTopBit - 1;

// A canonical finite or infinite encoding as an index of magnitude: the
// encodings of one sign in increasing order, zero first. For formats of 64
// bits or fewer the index is the pattern without its sign; at 80 bits it is
// field * 2^63 + the 63 fraction bits (field 0: the significand).
struct magnitude_index {
  std::uint64_t hi = 0;  // the exponent field at 80 bits, else 0
  std::uint64_t lo = 0;
};

WidePattern from_index(magnitude_index i, bool sign, FloatFormat format) {
  if (format == FloatFormat::bits80) {
    const std::uint64_t sig = i.hi == 0 ? i.lo : (i.lo | kTopBit);
    return {sig, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) | i.hi)};
  }
  const int bits = FormatTraits(format).total_bits;
  return {i.lo | (sign ? std::uint64_t{1} << (bits - 1) : 0), 0};
}

magnitude_index step(magnitude_index i, FloatFormat format, bool up) {
  if (format != FloatFormat::bits80) return {0, up ? i.lo + 1 : i.lo - 1};
  // The fraction part runs to 2^63 - 1 within a field; subnormals (field 0)
  // run into the smallest normal, which has field 1 and fraction 0.
  if (up) return i.lo == kLow63 ? magnitude_index{i.hi + 1, 0} : magnitude_index{i.hi, i.lo + 1};
  return i.lo == 0 ? magnitude_index{i.hi - 1, kLow63} : magnitude_index{i.hi, i.lo - 1};
}

}  // namespace

neighbour_patterns neighbours(const float_fields& f, FloatFormat format) noexcept {
  neighbour_patterns a;
  const binary_format& fmt = FormatTraits(format);
  if (!is_finite_class(f.value_class) && f.value_class != FloatClass::infinity) return a;
  magnitude_index index;
  if (format == FloatFormat::bits80) {
    // A pseudo-denormal has the value of the smallest-exponent normal encoding.
    index = f.value_class == FloatClass::pseudo_denormal
                ? magnitude_index{1, f.fraction}
                : magnitude_index{static_cast<std::uint64_t>(f.exponent_field),
                                  f.exponent_field == 0 ? f.significand : f.fraction};
  } else {
    index = {0, (static_cast<std::uint64_t>(f.exponent_field) << fmt.fraction_bits) | f.fraction};
  }
  const magnitude_index zero{};
  const magnitude_index infinity =
      format == FloatFormat::bits80
          ? magnitude_index{static_cast<std::uint64_t>(fmt.max_biased_exponent()), 0}
          : magnitude_index{0, static_cast<std::uint64_t>(fmt.max_biased_exponent())
                                   << fmt.fraction_bits};
  const auto is = [](magnitude_index x, magnitude_index y) { return x.hi == y.hi && x.lo == y.lo; };
  const magnitude_index smallest{0, 1};
  // Towards +infinity.
  if (!f.sign) {
    if (!is(index, infinity)) a.next_up = from_index(step(index, format, true), false, format);
  } else if (is(index, zero)) {
    a.next_up = from_index(smallest, false, format);
  } else {
    a.next_up = from_index(step(index, format, false), true, format);
  }
  // Towards -infinity.
  if (f.sign) {
    if (!is(index, infinity)) a.next_down = from_index(step(index, format, true), true, format);
  } else if (is(index, zero)) {
    a.next_down = from_index(smallest, true, format);
  } else {
    a.next_down = from_index(step(index, format, false), false, format);
  }
  return a;
}

}  // namespace zembra
