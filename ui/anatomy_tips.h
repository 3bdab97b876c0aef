// The tooltips of the three fields: what lies inside the value they show,
// from the core's anatomy of its bit pattern, in the window's Japanese.
// No Qt: the texts are UTF-8, built and tested without a window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pattern_width.h"

namespace zembra::ui {

struct AnatomyTips {
  // The decimal field: the exact value, the shortest decimal text and the
  // text this program's reader reads back to the same pattern.
  std::string decimal;
  // The hexadecimal field: sign, exponent field and unbiased exponent,
  // fraction field, class, and the payload of a NaN.
  std::string hex;
  // The memory-order field: the bytes from the lowest address up, and the
  // bits read as a signed and as an unsigned integer.
  std::string memory;
};

// The tooltips for `pattern` at `width`: lines joined by '\n', plain text. A
// value longer than kTipLineLength characters (a double's subnormals have
// hundreds of digits) is broken into lines of that length. Allocates; takes
// microseconds.
AnatomyTips ExplainPattern(Pattern pattern, TPatternWidth width);

// The tooltips for the hexadecimal field's text, as the field holds it; none
// when that text is not a whole pattern of `width`.
std::optional<AnatomyTips> ExplainHexText(std::string_view hex_text, TPatternWidth width);

// The longest line of a tooltip, in characters of the value texts (digits).
inline constexpr std::size_t kTipLineLength = 64;

}  // namespace zembra::ui
