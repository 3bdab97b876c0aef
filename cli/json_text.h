// JSON output for zembra-cli: strings from any bytes, and the anatomy's keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "anatomy.h"
#include "output.h"

namespace zembra::cli {

// Writes one JSON string, given in pieces of any size: a quote, the text with
// the characters JSON needs escaped (quote, backslash, control characters),
// and a closing quote. Bytes that are not valid UTF-8 are written as U+FFFD,
// one for each maximal invalid sequence, so any input gives valid JSON.
// With `upper_case`, ASCII letters are written in upper case.
class JsonStringWriter {
 public:
  explicit JsonStringWriter(OutputBuffer& out, bool upper_case = false) noexcept
      : out_(out), upper_case_(upper_case) {}
  void Begin() noexcept;
  void Feed(std::string_view piece) noexcept;
  void End() noexcept;

 private:
  void byte(unsigned char c) noexcept;
  void flush_invalid() noexcept;
  void ascii(unsigned char c) noexcept;

  OutputBuffer& out_;
  bool upper_case_;
  unsigned char pending_[4] = {};
  int pending_size_ = 0;
  int needed_ = 0;                          // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// A whole string at once.
void WriteJsonString(OutputBuffer& out, std::string_view text, bool upper_case = false);

// The anatomy's keys, each preceded by a comma: "sign", "exponent",
// "exponent_unbiased", "fraction", "class", "payload", "exact", "shortest",
// "roundtrip", "next_up", "next_down", "int", "uint"; absent values are null.
void WriteAnatomyJson(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format);

// The value of the "width" key: 16, "bf16", 32, 64 or 80.
std::string_view JsonWidth(FloatFormat format) noexcept;

// The end of one object, after the four texts: "ok", "width", and the
// anatomy of `pattern` when `ok`, else "error" with `error`; the closing
// brace and a line feed.
void WriteJsonResult(OutputBuffer& out, bool ok, WidePattern pattern, FloatFormat format,
                     std::string_view error);

// The anatomy as labelled lines, "name: value", "none" for what is absent.
void WriteAnatomyLines(OutputBuffer& out, const Anatomy& anatomy, FloatFormat format);

}  // namespace zembra::cli
