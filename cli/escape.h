// Every text that zembra-cli writes back (the echoed input of batch mode,
// the three fields of the one-text mode, the texts quoted in messages on
// standard error) goes through this one escaper, so that a line of output
// holds exactly the tabs and the line end the program puts there, and no
// byte of the input reaches a terminal as a control:
//   tab        \t
//   CR         \r
//   backslash  \\  (so that every escape reads back one way)
//   every other byte below 0x20, DEL (0x7F), every byte from 0x80 up that
//   is not part of well-formed UTF-8, and both bytes of each C1 control
//   character (U+0080 to U+009F, which a terminal obeys as it obeys ESC):
//              \xHH, two upper-case hexadecimal digits
// Well-formed UTF-8 characters from U+00A0 up are written as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "output.h"
#include "utf8.h"

namespace zembra::cli {

// Writes one text, given in pieces of any size (a character may be split
// between pieces), escaped as above. Does not allocate.
class EscapeWriter {
 public:
  explicit EscapeWriter(OutputBuffer& out) noexcept : out_(out) {}
  void Feed(const char* data, std::size_t size) noexcept;
  void Feed(std::string_view piece) noexcept { Feed(piece.data(), piece.size()); }
  // `count` blanks.
  void Blanks(std::uint64_t count) noexcept;
  // The end of the text: an unfinished character is written as escapes.
  void End() noexcept;

 private:
  void byte(unsigned char c) noexcept;
  void escape_pending() noexcept;

  OutputBuffer& out_;
  Utf8Decoder decoder_;
};

// A whole text.
void WriteEscaped(OutputBuffer& out, std::string_view text) noexcept;

// `text` escaped.
std::string Escaped(std::string_view text);

}  // namespace zembra::cli
