#include "batch.h"

#include <cstring>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "field_texts.h"
#include "hex_text.h"
#include "memory_order.h"

namespace zembra::cli {

BatchConverter::BatchConverter(const Options& options, char decimal_separator,
                               OutputBuffer& out, std::size_t hold_limit)
    : options_(options),
      separator_(decimal_separator),
      out_(out),
      hold_limit_(hold_limit),
      digits_(static_cast<std::size_t>(DigitCount(options.width))),
      condenser_(decimal_separator) {}

void BatchConverter::Feed(char* data, std::size_t size) {
  UpperCaseInPlace(data, size);
  while (size > 0) {
    char* feed = static_cast<char*>(std::memchr(data, '\n', size));
    if (feed != nullptr) {
      auto length = static_cast<std::size_t>(feed - data);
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
  if (line_open_) line_piece("", 0, true);
}

void BatchConverter::line_piece(const char* data, std::size_t size, bool ends_line) {
  switch (options_.source) {
    case Source::decimal: decimal_piece(data, size, ends_line); break;
    case Source::hex: hex_piece(data, size, ends_line); break;
    case Source::memory: memory_piece(data, size, ends_line); break;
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

void BatchConverter::decimal_piece(const char* data, std::size_t size, bool ends_line) {
  if (!spilled_) {
    // The common case: the whole line in one piece, converted where it lies.
    if (ends_line && held_.empty()) return finish_decimal({data, size});
    if (held_.size() + size <= hold_limit_) {
      held_.append(data, size);
      if (ends_line) finish_decimal(held_);
      return;
    }
    spilled_ = true;
    out_.Write(held_);
    condenser_.Reset();
    condenser_.Feed(held_);
    held_.clear();
  }
  out_.Write(data, size);
  condenser_.Feed({data, size});
  if (!ends_line) return;
  const DecimalCondenser::Result condensed = condenser_.Finish();
  if (condensed.error != ConvertError::none) {
    finish_decimal_result({0, condensed.error});
  } else {
    finish_decimal_result(DecimalToPattern(condensed.text, options_.width, separator_));
  }
}

void BatchConverter::finish_decimal(std::string_view text) {
  out_.Write(text);
  finish_decimal_result(DecimalToPattern(text, options_.width, separator_));
}

void BatchConverter::finish_decimal_result(PatternResult result) {
  out_.Put('\t');
  if (result) {
    char hex[16];
    const char* end = FormatPatternHex(result.pattern, options_.width, hex);
    const std::string_view text(hex, static_cast<std::size_t>(end - hex));
    out_.Write(text);
    out_.Put('\t');
    write_memory_order(text);
  } else {
    out_.Put('\t');
  }
  out_.Put('\n');
}

void BatchConverter::hex_piece(const char* data, std::size_t size, bool ends_line) {
  if (!spilled_) {
    if (count_ + size <= digits_) {
      std::memcpy(chars_ + count_, data, size);
      count_ += size;
      if (ends_line) finish_hex({chars_, count_});
      return;
    }
    // Longer than any pattern: the conversion fails and only the echo is left.
    spilled_ = true;
    out_.Put('\t');
    out_.Write(chars_, count_);
  }
  out_.Write(data, size);
  if (ends_line) out_.Write("\t\n", 2);
}

void BatchConverter::finish_hex(std::string_view hex) {
  const PatternResult result = ParseHexPattern(hex, options_.width);
  if (result) {
    char decimal[kMaxDecimalLength];
    const char* end = PatternToDecimal(result.pattern, options_.width, decimal);
    const auto length = static_cast<std::size_t>(end - decimal);
    UpperCaseInPlace(decimal, length);
    out_.Write(decimal, length);
  }
  out_.Put('\t');
  out_.Write(hex);
  out_.Put('\t');
  if (result) write_memory_order(hex);
  out_.Put('\n');
}

void BatchConverter::memory_piece(const char* data, std::size_t size, bool ends_line) {
  if (spilled_) {
    out_.Write(data, size);
    if (ends_line) out_.Write("\t\n", 2);
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == ' ') {
      ++trailing_blanks_;
      continue;
    }
    if (count_ == digits_) {
      // One character too many: the text is pasted unchanged and fails.
      spilled_ = true;
      out_.Put('\t');
      write_held_memory_text();
      out_.Write(data + i, size - i);
      if (ends_line) out_.Write("\t\n", 2);
      return;
    }
    blanks_before_[count_] = trailing_blanks_;
    trailing_blanks_ = 0;
    chars_[count_++] = c;
  }
  if (!ends_line) return;
  if (count_ == digits_) {
    // The reversed paste: pairs of the non-blank characters in reverse order.
    char hex[16];
    HexToMemoryOrder({chars_, count_}, options_.width, false, hex);
    finish_hex({hex, count_});
    return;
  }
  // Too few characters: the text is pasted as it is and cannot be a pattern.
  out_.Put('\t');
  write_held_memory_text();
  out_.Write("\t\n", 2);
}

void BatchConverter::write_held_memory_text() {
  for (std::size_t i = 0; i < count_; ++i) {
    out_.Repeat(' ', blanks_before_[i]);
    out_.Put(chars_[i]);
  }
  out_.Repeat(' ', trailing_blanks_);
}

void BatchConverter::write_memory_order(std::string_view hex) {
  char memory[23];
  const char* end = HexToMemoryOrder(hex, options_.width, options_.spaced, memory);
  out_.Write(memory, static_cast<std::size_t>(end - memory));
}

}  // namespace zembra::cli
