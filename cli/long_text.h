// One entered text of any length, arriving in pieces: a JSON line of batch
// mode, or the one text that "-" reads from standard input. Memory stays
// bounded whatever the length:
// - up to the hold limit the text is held and converted where it lies;
// - past it the text streams: its bytes go to a scratch file, from which the
//   entered field's text is written back at the end; a decimal text is read
//   through a DecimalCondenser, a pattern text keeps only what a message and
//   the reversed paste need (its first characters, its counts).
// Every failure of the scratch file (none can be made, a write, a read back)
// is kept, and the text then has no outcome: its caller stops with a message
// rather than give a result made from part of the text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "decimal_condenser.h"
#include "field_model.h"
#include "messages.h"
#include "options.h"

namespace zembra::cli {

class LongText {
 public:
  static constexpr std::size_t kDefaultHoldLimit = 64 * 1024;
  // Every text up to a pattern's length is held, whatever the limit asked
  // for: a pattern text that streams is then longer than any pattern.
  static constexpr std::size_t kLeastHoldLimit = kMaxWideDigitCount;

  // Told every piece of a text once it streams, from its first byte on: a
  // caller that echoes the text as it comes (JSON's "input").
  class Echo {
   public:
    virtual void Begin() = 0;
    virtual void Piece(std::string_view piece) = 0;

   protected:
    ~Echo() = default;
  };

  LongText(const Options& options, char decimal_separator, std::size_t hold_limit,
           Echo* echo = nullptr);
  ~LongText();
  LongText(const LongText&) = delete;
  LongText& operator=(const LongText&) = delete;

  // Starts a new text.
  void Reset();
  void Feed(std::string_view piece);

  // After the last piece: what the entry gives. `entered_field` is the field
  // that shows the entered text itself (WriteEntered), if any.
  struct Outcome {
    FollowingTexts following;
    bool entered_in_decimal = false;
    bool entered_in_hex = false;
    std::string message;  // why it did not convert
  };
  Outcome Finish();

  bool streamed() const noexcept { return streamed_; }
  // The text, while it is held.
  std::string_view held() const noexcept { return held_; }

  // Feeds the entered text, letters in upper case, to `sink` (anything with
  // Feed(std::string_view)), from memory or read back from the scratch file.
  template <typename Sink>
  void WriteEntered(Sink& sink) {
    if (!streamed_) {
      sink.Feed(upper_);
      return;
    }
    replay([](void* s, std::string_view piece) { static_cast<Sink*>(s)->Feed(piece); }, &sink);
  }

  // The first failure of the scratch file: what failed and the errno (or 0
  // for a short read); empty while all went well.
  const std::string& failure() const noexcept { return failure_; }

 private:
  void start_streaming();
  void take_streamed(std::string_view piece);
  void fail(const char* what, int error);
  void replay(void (*feed)(void*, std::string_view), void* sink);

  Options options_;
  char separator_;
  std::size_t hold_limit_;
  Echo* echo_;
  std::size_t digits_;

  bool streamed_ = false;
  std::string held_;
  std::string upper_;

  // Streamed texts.
  static constexpr std::size_t kHeadSize = 80;
  std::FILE* scratch_ = nullptr;
  std::string head_;
  std::uint64_t size_ = 0;
  DecimalCondenser condenser_;
  TextTally tally_;
  char chars_[kMaxWideDigitCount] = {};  // the first non-blank characters, upper case
  std::uint64_t non_blanks_ = 0;

  std::string failure_;
};

}  // namespace zembra::cli
