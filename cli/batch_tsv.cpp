// Batch mode's tab-separated lines: the decimal, the hexadecimal and the
// memory-order field, the entered one echoed escaped.
#include <cstring>

#include "batch.h"

namespace zembra::cli {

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
    echo_.Feed(held_);
    condenser_.Reset();
    condenser_.Feed(held_);
    held_.clear();
  }
  echo_.Feed(data, size);
  condenser_.Feed({data, size});
  if (!ends_line) return;
  echo_.End();
  // The condensed text reads as the whole line would.
  const DecimalCondenser::Result condensed = condenser_.Finish();
  write_after_decimal(condensed.error != ConvertError::none
                          ? WidePatternResult{{}, condensed.error}
                          : DecimalToWidePattern(condensed.text, options_.width, separator_));
}

// `plain`: the text is known to need no escape.
void BatchConverter::finish_decimal(std::string_view text, bool plain) {
  const WidePatternResult reading = DecimalToWidePattern(text, options_.width, separator_);
  if (plain && text.size() <= kLineInOneRoom) {
    // The common line: the whole output line written in place at once.
    char* at = out_.Room(text.size() + kFieldsAfterDecimal);
    at = CopyBytes(at, text.data(), text.size());
    out_.Commit(write_after_decimal(reading, at));
    return;
  }
  if (plain) {
    out_.Write(text);
  } else {
    WriteEscaped(out_, text);
  }
  write_after_decimal(reading);
}

void BatchConverter::write_after_decimal(WidePatternResult reading) {
  char* at = out_.Room(kFieldsAfterDecimal);
  out_.Commit(write_after_decimal(reading, at));
}

// What a decimal entry shows in the other fields, written straight into the
// output as each line needs it: after a reading, the field model's texts of
// the pattern (WritePatternFields); after a failure, both empty.
char* BatchConverter::write_after_decimal(WidePatternResult reading, char* at) {
  note(reading.ok());
  *at++ = '\t';
  if (reading) {
    char* const memory = at + WideDigitCount(options_.width) + 1;
    memory[-1] = '\t';
    at = WritePatternFields(reading.pattern, options_.width, options_.spaced, at, memory);
  } else {
    *at++ = '\t';
  }
  *at++ = '\n';
  return at;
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
    echo_.Feed(chars_, count_);
  }
  echo_.Feed(data, size);
  if (ends_line) {
    echo_.End();
    note(false);
    out_.Write("\t\n", 2);
  }
}

void BatchConverter::finish_hex(std::string_view hex) {
  const FollowingTexts following =
      FollowFieldText(FieldSource::hex, hex, options_.width, options_.spaced, separator_);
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
    echo_.Feed(data, size);
    if (ends_line) {
      echo_.End();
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
      echo_.Feed(data + i, size - i);
      if (ends_line) {
        echo_.End();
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
  const FollowingTexts following = FollowFieldText(FieldSource::memory, {chars_, count_},
                                                   options_.width, options_.spaced, separator_);
  note(following.ok());
  if (!following.pasted_unchanged()) {
    write_line(following.decimal(), following.hex(), following.memory());
    return;
  }
  out_.Put('\t');
  write_held_memory_text();
  echo_.End();
  out_.Write("\t\n", 2);
}

// The held characters of a memory-order line with their blanks, escaped as
// one text.
void BatchConverter::write_held_memory_text() {
  for (std::size_t i = 0; i < count_; ++i) {
    echo_.Blanks(blanks_before_[i]);
    echo_.Feed(chars_ + i, 1);
  }
  echo_.Blanks(trailing_blanks_);
}

}  // namespace zembra::cli
