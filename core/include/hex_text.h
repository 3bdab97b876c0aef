// The hexadecimal text of a bit pattern: exactly 8 (pw32) or 16 (pw64)
// digits, most significant first, upper case, zero-padded, nothing else.
#pragma once

#include <string>
#include <string_view>

#include "pattern_width.h"

namespace zembra {

// Writes the DigitCount(width) upper-case hexadecimal digits of `pattern` to
// `out` (no terminating zero) and returns one past the last digit written.
// For pw32 only the low 32 bits are written. Does not throw or allocate.
char* FormatPatternHex(Pattern pattern, TPatternWidth width, char* out) noexcept;
std::string FormatPatternHex(Pattern pattern, TPatternWidth width);

// Reads a hexadecimal text as a pattern of `width`.
// Accepts exactly DigitCount(width) characters, each 0-9, A-F or a-f; nothing
// is skipped or trimmed. Fails with wrong_length for any other length, else
// with not_hex_digit for any other character. Does not throw or allocate.
PatternResult ParseHexPattern(std::string_view text, TPatternWidth width) noexcept;

}  // namespace zembra
