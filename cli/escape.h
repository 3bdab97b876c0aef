// The text of the input as zembra-cli writes it back: escaped, so that a line
// of output holds exactly the tabs and the line end the program puts there,
// and no byte of the input reaches a terminal as a control.
//
// Each byte that is not a printable ASCII character is written as an escape:
//   tab        \t
//   CR         \r
//   backslash  \\  (so that every escape reads back one way)
//   every other byte below 0x20, DEL (0x7F) and every byte from 0x80 up:
//              \xHH, two upper-case hexadecimal digits
// The bytes from 0x80 up are all escaped because which of them act as
// controls depends on the terminal's character set, which the program cannot
// know: in ISO 8859 the bytes 0x80 to 0x9F are the C1 controls (0x9B starts a
// control sequence as ESC [ does), in UTF-8 the sequences C2 80 to C2 9F are,
// and a byte of a UTF-8 character may be 0x9B. A text with any such byte never
// converts, so the escape hides nothing that matters and the output is plain
// ASCII whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "output.h"

namespace zembra::cli {

// Writes `text` to `out`, escaped as above. Does not allocate.
void WriteEscaped(OutputBuffer& out, const char* data, std::size_t size) noexcept;
inline void WriteEscaped(OutputBuffer& out, std::string_view text) noexcept {
  WriteEscaped(out, text.data(), text.size());
}

// `text` escaped as above.
std::string Escaped(std::string_view text);

}  // namespace zembra::cli
