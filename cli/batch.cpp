#include "batch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "escape.h"
#include "field_model.h"
#include "json_text.h"
#include "messages.h"

namespace zembra::cli {

BatchConverter::BatchConverter(const Options& options, char decimal_separator, OutputBuffer& out,
                               std::size_t hold_limit)
    : options_(options),
      separator_(decimal_separator),
      out_(out),
      hold_limit_(hold_limit),
      digits_(static_cast<std::size_t>(WideDigitCount(options.width))),
      condenser_(decimal_separator) {}

BatchConverter::~BatchConverter() {
  if (spill_file_ != nullptr) std::fclose(spill_file_);
}

void BatchConverter::Feed(char* data, std::size_t size) {
  // JSON echoes the input as it came; its field texts are upper-cased apart.
  if (!options_.json) UpperCaseInPlace(data, size);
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
  if (options_.json) {
    json_piece(data, size, ends_line);
    if (ends_line) reset_line();
    return;
  }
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
  line_size_ = 0;
  non_blanks_ = 0;
  first_bad_at_ = std::string_view::npos;
  first_bad_char_ = ' ';
}

void BatchConverter::note(bool ok) {
  ++lines_;
  if (!ok) ++failed_lines_;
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
  write_after_decimal(condensed.error != ConvertError::none
                          ? FollowReading(Source::decimal, WidePatternResult{{}, condensed.error},
                                          options_.width, options_.spaced)
                          : FollowFieldText(Source::decimal, condensed.text, options_.width,
                                            options_.spaced, separator_));
}

void BatchConverter::finish_decimal(std::string_view text) {
  WriteEscaped(out_, text);
  write_after_decimal(
      FollowFieldText(Source::decimal, text, options_.width, options_.spaced, separator_));
}

void BatchConverter::write_after_decimal(const FollowingTexts& following) {
  note(following.ok());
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
  if (ends_line) {
    note(false);
    out_.Write("\t\n", 2);
  }
}

void BatchConverter::finish_hex(std::string_view hex) {
  const FollowingTexts following =
      FollowFieldText(Source::hex, hex, options_.width, options_.spaced, separator_);
  note(following.ok());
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
    if (ends_line) {
      note(false);
      out_.Write("\t\n", 2);
    }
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
      if (ends_line) {
        note(false);
        out_.Write("\t\n", 2);
      }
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
  note(following.ok());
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

// ---- JSON Lines ----
//
// A line up to the hold limit is held and answered whole. A longer one is
// streamed: its "input" is written as it comes, its decimal reading goes
// through the condenser, and its bytes go to a scratch file, from which the
// entered field's text is written at the end of the line; so memory stays
// bounded whatever the line's length.

void BatchConverter::json_piece(const char* data, std::size_t size, bool ends_line) {
  if (!spilled_) {
    if (held_.size() + size <= hold_limit_) {
      held_.append(data, size);
      if (ends_line) finish_json_held();
      return;
    }
    spilled_ = true;
    if (spill_file_ == nullptr) spill_file_ = std::tmpfile();
    if (spill_file_ != nullptr) std::rewind(spill_file_);
    head_.clear();
    out_.Write("{\"input\":");
    input_writer_.Begin();
    condenser_.Reset();
    take_streamed(held_.data(), held_.size());
    held_.clear();
  }
  take_streamed(data, size);
  if (ends_line) finish_json_streamed();
}

void BatchConverter::take_streamed(const char* data, std::size_t size) {
  input_writer_.Feed({data, size});
  if (spill_file_ != nullptr) std::fwrite(data, 1, size, spill_file_);
  if (head_.size() < kHeadSize) head_.append(data, std::min(size, kHeadSize - head_.size()));
  if (options_.source == Source::decimal) condenser_.Feed({data, size});
  for (std::size_t i = 0; i < size; ++i) {
    const char c = ToUpperAscii(data[i]);
    const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (c != ' ') {
      if (non_blanks_ < digits_) chars_[non_blanks_] = c;
      ++non_blanks_;
    }
    if (!hex_digit && (c != ' ' || options_.source == Source::hex) &&
        first_bad_at_ == std::string_view::npos) {
      first_bad_at_ = line_size_ + i;
      first_bad_char_ = data[i];
    }
  }
  line_size_ += size;
}

void BatchConverter::finish_json_held() {
  const FieldTexts fields =
      ConvertFieldText(options_.source, held_, options_.width, options_.spaced, separator_);
  const bool ok = fields.error == ConvertError::none;
  note(ok);
  out_.Write("{\"input\":");
  WriteJsonString(out_, held_);
  write_json_fields(fields.decimal, fields.hex, fields.memory, nullptr);
  const std::string message =
      ok ? std::string()
         : ConversionErrorMessage(options_.source, held_, options_.width, fields.error);
  WriteJsonResult(out_, ok, fields.pattern, options_.width, message);
}

void BatchConverter::finish_json_streamed() {
  input_writer_.End();
  FollowingTexts following;
  switch (options_.source) {
    case Source::decimal: {
      const DecimalCondenser::Result condensed = condenser_.Finish();
      following = condensed.error != ConvertError::none
                      ? FollowReading(Source::decimal, WidePatternResult{{}, condensed.error},
                                      options_.width, options_.spaced)
                      : FollowFieldText(Source::decimal, condensed.text, options_.width,
                                        options_.spaced, separator_);
      break;
    }
    case Source::hex:
      // Longer than any pattern.
      following = FollowReading(Source::hex, WidePatternResult{{}, ConvertError::wrong_length},
                                options_.width, options_.spaced);
      break;
    case Source::memory:
      // Blanks change nothing in what the paste gives: the characters
      // besides blanks are all it reads, when there are exactly enough.
      following =
          non_blanks_ == digits_
              ? FollowFieldText(Source::memory, {chars_, digits_}, options_.width, options_.spaced,
                                separator_)
              : FollowReading(Source::hex, WidePatternResult{{}, ConvertError::wrong_length},
                              options_.width, options_.spaced);
      break;
  }
  note(following.ok());
  const bool entered_is_hex = options_.source == Source::hex ||
                              (options_.source == Source::memory && non_blanks_ != digits_);
  write_json_fields(following.decimal(), following.hex(), following.memory(),
                    options_.source == Source::decimal ? "decimal"
                    : entered_is_hex                   ? "hex"
                                                       : nullptr);
  const std::string message =
      following.ok()
          ? std::string()
          : LongTextErrorMessage(options_.source, head_, line_size_, non_blanks_, first_bad_at_,
                                 first_bad_char_, options_.width, following.error());
  WriteJsonResult(out_, following.ok(), following.pattern(), options_.width, message);
}

// The three field texts; `from_spill` names the field whose text is the
// streamed line itself, upper-cased, read back from the scratch file.
void BatchConverter::write_json_fields(std::string_view decimal, std::string_view hex,
                                       std::string_view memory, const char* from_spill) {
  const auto field = [&](const char* name, std::string_view text) {
    out_.Write(",\"");
    out_.Write(name);
    out_.Write("\":");
    if (from_spill == nullptr || std::strcmp(name, from_spill) != 0) {
      WriteJsonString(out_, text, true);
      return;
    }
    JsonStringWriter writer(out_, true);
    writer.Begin();
    if (spill_file_ != nullptr) {
      std::fflush(spill_file_);
      std::rewind(spill_file_);
      char buffer[16 * 1024];
      std::uint64_t left = line_size_;
      while (left > 0) {
        const std::size_t want =
            left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
        const std::size_t got = std::fread(buffer, 1, want, spill_file_);
        if (got == 0) break;
        writer.Feed({buffer, got});
        left -= got;
      }
    }
    writer.End();
  };
  field("decimal", decimal);
  field("hex", hex);
  field("memory", memory);
}

}  // namespace zembra::cli
