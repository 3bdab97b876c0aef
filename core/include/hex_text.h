// The hexadecimal text of a bit pattern: exactly the format's digits (8 for
// pw32, 16 for pw64; 4 and 20 for the 16-bit and 80-bit formats), most
// significant first, upper case, zero-padded, nothing else.
#pragma once

#include <string>
#include <string_view>

#include "float_format.h"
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

// The same for every format: WideDigitCount(format) digits. `out` needs
// room for kMaxWideDigitCount characters; returns one past the last. Does
// not throw or allocate.
char* FormatWideHex(WidePattern pattern, FloatFormat format, char* out) noexcept;
std::string FormatWideHex(WidePattern pattern, FloatFormat format);

// Reads exactly WideDigitCount(format) hexadecimal digits of either case,
// nothing skipped. Fails with wrong_length or not_hex_digit as
// ParseHexPattern does. Does not throw or allocate.
WidePatternResult ParseWideHex(std::string_view text, FloatFormat format) noexcept;

}  // namespace zembra
