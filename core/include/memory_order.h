// The memory-order text: the bytes of a pattern as a little-endian machine
// stores them, least significant byte first, each byte as its two hexadecimal
// characters in their usual order, optionally separated by single blanks.
#pragma once

#include <string>
#include <string_view>

#include "float_format.h"
#include "pattern_width.h"

namespace zembra {

// Reorders the byte pairs of a hexadecimal text into memory order.
// `hex` must hold exactly DigitCount(width) characters (the callers pass a
// text that was formatted or accepted as a pattern); the characters are
// copied as they are, without validation or change of case. With `spaced`,
// one blank stands between neighbouring pairs, never at either end.
std::string HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced);
// The same into `out`, which must have room for MemoryOrderLength(width,
// spaced) characters; returns one past the last. Does not throw or allocate.
// The pair permutation is its own inverse: applied to the non-blank
// characters of a memory-order text it gives the hexadecimal text.
char* HexToMemoryOrder(std::string_view hex, TPatternWidth width, bool spaced, char* out) noexcept;

// The reversed paste: turns a memory-order text (say, bytes copied from a
// memory dump) back into a hexadecimal text.
// Every blank (0x20, nothing else) is dropped first; when exactly
// DigitCount(width) characters remain, their pairs are returned in reverse
// order. Any other text is returned unchanged, blanks included. No character
// is checked for being a digit and no case is changed. Linear in the length of
// `text`; never fails.
std::string MemoryOrderToHex(std::string_view text, TPatternWidth width);
// The same into `out`, which must have room for DigitCount(width) characters.
// Returns one past the last character written when the pairs were reordered,
// or null when the text is to be pasted unchanged (nothing is written then).
// Does not throw or allocate.
char* MemoryOrderToHex(std::string_view text, TPatternWidth width, char* out) noexcept;

// The same for every format: WideDigitCount(format) characters, 2 or 10
// bytes for the 16-bit and 80-bit formats. `out` needs room for
// WideMemoryOrderLength(format, spaced) (or WideDigitCount(format))
// characters.
char* HexToMemoryOrder(std::string_view hex, FloatFormat format, bool spaced, char* out) noexcept;
std::string HexToMemoryOrder(std::string_view hex, FloatFormat format, bool spaced);
char* MemoryOrderToHex(std::string_view text, FloatFormat format, char* out) noexcept;
std::string MemoryOrderToHex(std::string_view text, FloatFormat format);

}  // namespace zembra
