#include "batch.h"

#include <cstring>

#include "escape.h"
#include "field_model.h"

namespace zembra::cli {

BatchConverter::BatchConverter(const Options& options, char decimal_separator, OutputBuffer& out,
                               std::size_t hold_limit)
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
    case Source::decimal:
      decimal_piece(data, size, ends_line);
      break;
    case Source::hex:
      hex_piece(data, size, ends_line);
      break;
    case Source::memory:
      memory_piece(data, size, ends_line);
      break;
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
    WriteEscaped(out_, held_);
    condenser_.Reset();
    condenser_.Feed(held_);
    held_.clear();
  }
  WriteEscaped(out_, data, size);
  condenser_.Feed({data, size});
  if (!ends_line) return;
  // The condensed text reads as the whole line would.
  const DecimalCondenser::Result condensed = condenser_.Finish();
  write_after_decimal(
      condensed.error != ConvertError::none
          ? FollowReading(Source::decimal, {0, condensed.error}, options_.width, options_.spaced)
          : FollowFieldText(Source::decimal, condensed.text, options_.width, options_.spaced,
                            separator_));
}

void BatchConverter::finish_decimal(std::string_view text) {
  WriteEscaped(out_, text);
  write_after_decimal(
      FollowFieldText(Source::decimal, text, options_.width, options_.spaced, separator_));
}

void BatchConverter::write_after_decimal(const FollowingTexts& following) {
  out_.Put('\t');
  out_.Write(following.hex());
  out_.Put('\t');
  out_.Write(following.memory());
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
    WriteEscaped(out_, chars_, count_);
  }
  WriteEscaped(out_, data, size);
  if (ends_line) out_.Write("\t\n", 2);
}

void BatchConverter::finish_hex(std::string_view hex) {
  const FollowingTexts following =
      FollowFieldText(Source::hex, hex, options_.width, options_.spaced, separator_);
  write_line(following.decimal(), hex, following.memory());
}

void BatchConverter::write_line(std::string_view decimal, std::string_view hex,
                                std::string_view memory) {
  out_.Write(decimal);
  out_.Put('\t');
  WriteEscaped(out_, hex);
  out_.Put('\t');
  out_.Write(memory);
  out_.Put('\n');
}

void BatchConverter::memory_piece(const char* data, std::size_t size, bool ends_line) {
  if (spilled_) {
    WriteEscaped(out_, data, size);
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
      WriteEscaped(out_, data + i, size - i);
      if (ends_line) out_.Write("\t\n", 2);
      return;
    }
    blanks_before_[count_] = trailing_blanks_;
    trailing_blanks_ = 0;
    chars_[count_++] = c;
  }
  if (!ends_line) return;
  // Blanks change nothing in what the paste gives, only in the text pasted
  // unchanged, which is rebuilt from the blanks held.
  const FollowingTexts following = FollowFieldText(Source::memory, {chars_, count_}, options_.width,
                                                   options_.spaced, separator_);
  if (!following.pasted_unchanged()) {
    write_line(following.decimal(), following.hex(), following.memory());
    return;
  }
  out_.Put('\t');
  write_held_memory_text();
  out_.Write("\t\n", 2);
}

void BatchConverter::write_held_memory_text() {
  for (std::size_t i = 0; i < count_; ++i) {
    out_.Repeat(' ', blanks_before_[i]);
    WriteEscaped(out_, chars_ + i, 1);
  }
  out_.Repeat(' ', trailing_blanks_);
}

}  // namespace zembra::cli
