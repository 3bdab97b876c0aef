// The neighbouring encodings of a value: the next pattern towards +infinity
// and towards -infinity.
#pragma once

#include <optional>

#include "float_fields.h"
#include "float_format.h"

namespace zembra {

struct neighbour_patterns {
  std::optional<WidePattern> next_up;
  std::optional<WidePattern> next_down;
};

// The neighbours of the decoded pattern `f` of `format`: none past either
// end (the infinities) and none for NaNs and the invalid 80-bit encodings.
// A pseudo-denormal's neighbours are those of its value; -0 and +0 both
// step to the smallest subnormal of either sign. Does not throw or allocate.
neighbour_patterns neighbours(const float_fields& f, FloatFormat format) noexcept;

}  // namespace zembra
