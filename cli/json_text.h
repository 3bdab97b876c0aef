// JSON output for zembra-cli: strings from any bytes, and the end of each
// object.
#pragma once

#include <cstdint>
#include <string_view>

#include "float_format.h"
#include "output.h"
#include "pattern_width.h"
#include "utf8.h"

namespace zembra::cli {

// Writes one JSON string, given in pieces of any size: a quote, the text with
// the characters JSON needs escaped (quote, backslash, control characters;
// also DEL and the C1 controls, as \u escapes, so that no control reaches a
// terminal that shows the JSON), and a closing quote. Bytes that are not
// well-formed UTF-8 are written as U+FFFD, one for each maximal ill-formed
// subpart, so any input gives valid JSON. With `upper_case`, ASCII letters
// are written in upper case.
class JsonStringWriter {
 public:
  explicit JsonStringWriter(OutputBuffer& out, bool upper_case = false) noexcept
      : out_(out), upper_case_(upper_case) {}
  void Begin() noexcept;
  void Feed(std::string_view piece) noexcept;
  void End() noexcept;

 private:
  void byte(unsigned char c) noexcept;
  void ascii(unsigned char c) noexcept;

  OutputBuffer& out_;
  bool upper_case_;
  Utf8Decoder decoder_;
};

// A whole string at once.
void WriteJsonString(OutputBuffer& out, std::string_view text, bool upper_case = false);

// The value of the "width" key: 16, "bf16", 32, 64 or 80.
std::string_view JsonWidth(FloatFormat format) noexcept;

// The end of one object, after the four texts: "ok", "width", and the
// anatomy of `pattern` when `ok`, else "error" with `error`; the closing
// brace and a line feed.
void WriteJsonResult(OutputBuffer& out, bool ok, WidePattern pattern, FloatFormat format,
                     std::string_view error);

}  // namespace zembra::cli
