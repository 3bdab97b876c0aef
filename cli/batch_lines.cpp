// Batch mode's line splitting: LF ends a line, a CR just before it (or at
// the very end of the input) is dropped, and a line may come in any number
// of pieces.
#include "batch.h"

#include <cstring>

#include "byte_scan.h"

namespace zembra::cli {

BatchConverter::BatchConverter(const Options& options, char decimal_separator, OutputBuffer& out,
                               std::size_t hold_limit)
    : options_(options),
      separator_(decimal_separator),
      out_(out),
      hold_limit_(hold_limit),
      digits_(static_cast<std::size_t>(WideDigitCount(options.width))),
      whole_lines_in_place_(!options.json && options.source == FieldSource::decimal),
      condenser_(decimal_separator),
      json_(options, decimal_separator, out, hold_limit) {}

void BatchConverter::Feed(char* data, std::size_t size) {
  // JSON echoes the input as it came; its field texts are upper-cased apart.
  const bool plain = !options_.json && UpperCaseAndCheckPlain(data, size);
  while (size > 0 && failure().empty()) {
    char* feed = static_cast<char*>(std::memchr(data, '\n', size));
    if (feed != nullptr) {
      auto length = static_cast<std::size_t>(feed - data);
      if (whole_lines_in_place_ && !line_open_) {
        // The common case: nothing held from an earlier piece (so no CR
        // either), the line converted and echoed where it lies.
        if (length > 0 && data[length - 1] == '\r') --length;
        finish_decimal({data, length}, plain);
        size -= static_cast<std::size_t>(feed - data) + 1;
        data = feed + 1;
        continue;
      }
      // A CR held back from the last piece was not the end of the line after all.
      if (pending_cr_ && length > 0) line_piece("\r", 1, false);
      pending_cr_ = false;
      if (length > 0 && data[length - 1] == '\r') --length;
      line_piece(data, length, true);
      size -= static_cast<std::size_t>(feed - data) + 1;
      data = feed + 1;
      continue;
    }
    if (pending_cr_) line_piece("\r", 1, false);
    pending_cr_ = data[size - 1] == '\r';
    line_piece(data, pending_cr_ ? size - 1 : size, false);
    line_open_ = true;
    return;
  }
}

void BatchConverter::Finish() {
  // A CR at the very end of the input ends the last line as one before a
  // line feed would.
  pending_cr_ = false;
  if (line_open_ && failure().empty()) line_piece("", 0, true);
}

void BatchConverter::line_piece(const char* data, std::size_t size, bool ends_line) {
  if (options_.json) {
    json_piece(data, size, ends_line);
  } else {
    switch (options_.source) {
      case FieldSource::decimal:
        decimal_piece(data, size, ends_line);
        break;
      case FieldSource::hex:
        hex_piece(data, size, ends_line);
        break;
      case FieldSource::memory:
        memory_piece(data, size, ends_line);
        break;
    }
  }
  if (ends_line) reset_line();
}

void BatchConverter::reset_line() {
  line_open_ = false;
  spilled_ = false;
  held_.clear();
  count_ = 0;
  trailing_blanks_ = 0;
}

}  // namespace zembra::cli
