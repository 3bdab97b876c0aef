// The shortest text that this program's reader (DecimalToWidePattern) reads
// back to a pattern. The reader does not round correctly in every case, so
// the answer is found by asking it: texts of one significant digit, then
// two, and so on, each length searched outwards from the exact value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "float_format.h"

namespace zembra {

// The value's significant digits (no leading or trailing zeros) and the
// power of ten of the last of them: value = digits * 10^exponent.
struct value_digits {
  std::string_view digits;
  int exponent = 0;
};

// The shortest text, in the anatomy's written form, that the reader turns
// into `magnitude` (a positive finite pattern of `format` whose value is
// `v`, `significand` times a power of two as decoded), the one nearest the
// value among those of its length; none when no text of at most
// `max_digits` significant digits does.
// Lengths whose two texts around the value provably read to other patterns
// are passed over without asking the reader (see length_screen in the
// source).
std::optional<std::string> shortest_for_reader(value_digits v, WidePattern magnitude,
                                               FloatFormat format, std::uint64_t significand,
                                               int max_digits);

}  // namespace zembra
