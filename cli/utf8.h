// UTF-8 read one byte at a time, for the writers that must treat a
// character as one piece (the escaper, the JSON strings, the counts in
// messages) on input that arrives in pieces of any size.
//
// Well-formed means Unicode's definition: no overlong forms, no surrogates,
// nothing past U+10FFFF. Ill-formed bytes are reported one maximal subpart
// at a time (the rule Unicode recommends for replacement characters).
#pragma once

#include <cstdint>

namespace zembra::cli {

class Utf8Decoder {
 public:
  enum class Step {
    ascii,     // a byte below 0x80, no sequence open
    more,      // taken into an open sequence; more bytes must follow
    complete,  // the open sequence is a character: pending() and code_point()
    broken,    // the open sequence is ill-formed (pending()); this byte was
               // not taken and must be fed again
    invalid,   // this byte can begin nothing
  };

  Step Feed(unsigned char c) noexcept {
    if (needed_ > 0) {
      if (c < low_ || c > high_) {
        needed_ = 0;
        return Step::broken;
      }
      pending_[size_++] = c;
      code_point_ = (code_point_ << 6) | (c & 0x3Fu);
      low_ = 0x80;
      high_ = 0xBF;
      return --needed_ == 0 ? Step::complete : Step::more;
    }
    size_ = 0;
    if (c < 0x80) return Step::ascii;
    // The lead byte sets how many continuation bytes follow and the range of
    // the first.
    low_ = 0x80;
    high_ = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      needed_ = 1;
      code_point_ = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      needed_ = 2;
      code_point_ = c & 0x0Fu;
      if (c == 0xE0) low_ = 0xA0;
      if (c == 0xED) high_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      needed_ = 3;
      code_point_ = c & 0x07u;
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    } else {
      return Step::invalid;
    }
    pending_[0] = c;
    size_ = 1;
    return Step::more;
  }

  // The end of the text: true when a sequence was left open, whose bytes
  // (pending()) are then ill-formed.
  bool End() noexcept {
    const bool open = needed_ > 0;
    needed_ = 0;
    if (!open) size_ = 0;
    return open;
  }

  bool open() const noexcept { return needed_ > 0; }
  const unsigned char* pending() const noexcept { return pending_; }
  int pending_size() const noexcept { return size_; }
  std::uint32_t code_point() const noexcept { return code_point_; }

 private:
  unsigned char pending_[4] = {};
  int size_ = 0;
  int needed_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  std::uint32_t code_point_ = 0;
};

// The C1 control characters, U+0080 to U+009F: a terminal acts on them as on
// ESC sequences (U+009B begins a control sequence as ESC [ does).
constexpr bool IsC1Control(std::uint32_t code_point) noexcept {
  return code_point >= 0x80 && code_point <= 0x9F;
}

}  // namespace zembra::cli
