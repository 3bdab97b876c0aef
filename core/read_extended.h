// The decimal reader's extended value before any narrowing, for the tests
// and the differential runs that compare it with the references.
#pragma once

#include <string_view>

#include "extended.h"
#include "pattern_width.h"

namespace zembra {

// Reads the text by the syntax of decimal_syntax.h and returns its extended
// value (a text with scale power of -5120 or below is zero). Fails with
// not_a_number when the syntax is not met and with too_large when a step
// overflows the extended range. Linear in the length of the text. Does not
// throw or allocate.
struct ExtendedResult {
  ext::extended value{};
  ConvertError error = ConvertError::none;
  constexpr bool ok() const noexcept { return error == ConvertError::none; }
};
ExtendedResult ReadDecimalExtended(std::string_view text, char decimal_separator = '.') noexcept;

}  // namespace zembra
