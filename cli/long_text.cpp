/*
 * Collects one text and converts it at the end. Feed holds the text in memory up to the limit; the
 * piece that passes it sends the held text, and everything after, to a scratch file, while the
 * head, the tally and the condensed or non-blank characters are kept for the conversion. Finish
 * converts and flushes, so replay may only follow it, and Reset prepares for the next text. The
 * first failure stops all later work, for later texts too, since Reset leaves it standing.
 */
#include "long_text.h"

#include <cerrno>
#include <cstring>

namespace zembra::cli {

LongText::LongText(const Options& options, char decimal_separator, std::size_t hold_limit,
                   Echo* echo)
    : options_(options),
      separator_(decimal_separator),
      hold_limit_(hold_limit < kLeastHoldLimit ? kLeastHoldLimit : hold_limit),
      echo_(echo),
      digits_(static_cast<std::size_t>(WideDigitCount(options.width))),
      condenser_(decimal_separator),
      tally_(options.source == FieldSource::memory) {}

LongText::~LongText() {
  if (scratch_ != nullptr) std::fclose(scratch_);
}

// The scratch file stays open for the next long text, and the condenser is reset only when
// streaming starts.
void LongText::Reset() {
  streamed_ = false;
  held_.clear();
  head_.clear();
  size_ = 0;
  non_blanks_ = 0;
  tally_ = TextTally(options_.source == FieldSource::memory);
}

void LongText::fail(const char* what, int error) {
  if (!failure_.empty()) return;
  failure_ = what;
  failure_ += ": ";
  // An error of 0 means the call came up short without setting errno, as a read at the end of the
  // file does.
  failure_ += error != 0 ? std::strerror(error) : "it ended early";
}

void LongText::Feed(std::string_view piece) {
  if (!failure_.empty()) return;
  if (!streamed_) {
    if (held_.size() + piece.size() <= hold_limit_) {
      held_.append(piece);
      return;
    }
    start_streaming();
    // The held bytes go first to keep the text in order. If the scratch file could not be made,
    // take_streamed returns at once and never touches the null pointer.
    take_streamed(held_);
    held_.clear();
  }
  take_streamed(piece);
}

void LongText::start_streaming() {
  streamed_ = true;
  if (scratch_ == nullptr) {
    errno = 0;
    scratch_ = std::tmpfile();
    if (scratch_ == nullptr) return fail("cannot make a scratch file for a long text", errno);
  }
  // The file is reused without being cut, so bytes of an earlier, longer text may remain past the
  // end of this one; size_ tells replay where to stop.
  std::rewind(scratch_);
  condenser_.Reset();
  if (echo_ != nullptr) echo_->Begin();
}

void LongText::take_streamed(std::string_view piece) {
  if (!failure_.empty()) return;
  if (echo_ != nullptr) echo_->Piece(piece);
  errno = 0;
  if (std::fwrite(piece.data(), 1, piece.size(), scratch_) != piece.size()) {
    return fail("cannot write the scratch file for a long text", errno);
  }
  if (head_.size() < kHeadSize) {
    head_.append(piece.substr(0, kHeadSize - head_.size()));
  }
  if (options_.source == FieldSource::decimal) {
    condenser_.Feed(piece);
  } else {
    tally_.Feed(piece);
    for (const char byte : piece) {
      if (byte == ' ') continue;
      // The count runs on after chars_ is full, so Finish can tell a fit from an excess: with 8
      // digits, a ninth non-blank is not stored but makes the count 9.
      if (non_blanks_ < digits_) chars_[non_blanks_] = ToUpperAscii(byte);
      ++non_blanks_;
    }
  }
  size_ += piece.size();
}

LongText::Outcome LongText::Finish() {
  Outcome outcome;
  const FieldSource source = options_.source;
  if (!streamed_) {
    // The upper-cased text is a copy, because the error message below quotes held_ as it was
    // entered.
    upper_.assign(held_);
    UpperCaseInPlace(upper_.data(), upper_.size());
    outcome.following =
        FollowFieldText(source, upper_, options_.width, options_.spaced, separator_);
    outcome.entered_in_decimal = source == FieldSource::decimal;
    outcome.entered_in_hex = source == FieldSource::hex || (source == FieldSource::memory &&
                                                            outcome.following.pasted_unchanged());
    if (!outcome.following.ok()) {
      outcome.message =
          ConversionErrorMessage(source, held_, options_.width, outcome.following.error());
    }
    return outcome;
  }
  switch (source) {
    case FieldSource::decimal: {
      // The condensed text reads as the whole text would.
      const DecimalCondenser::Result condensed = condenser_.Finish();
      outcome.following =
          condensed.error != ConvertError::none
              ? FollowReading(FieldSource::decimal, WidePatternResult{{}, condensed.error},
                              options_.width, options_.spaced)
              : FollowFieldText(FieldSource::decimal, condensed.text, options_.width,
                                options_.spaced, separator_);
      outcome.entered_in_decimal = true;
      break;
    }
    case FieldSource::hex:
      // Longer than any pattern.
      outcome.following =
          FollowReading(FieldSource::hex, WidePatternResult{{}, ConvertError::wrong_length},
                        options_.width, options_.spaced);
      outcome.entered_in_hex = true;
      break;
    case FieldSource::memory:
      // Blanks change nothing in what the paste gives: the characters
      // besides blanks are all it reads, when there are exactly enough.
      if (non_blanks_ == digits_) {
        outcome.following = FollowFieldText(FieldSource::memory, {chars_, digits_}, options_.width,
                                            options_.spaced, separator_);
      } else {
        // With too few or too many characters the text counts as pasted unchanged into the
        // hexadecimal field, hence the hex source here.
        outcome.following =
            FollowReading(FieldSource::hex, WidePatternResult{{}, ConvertError::wrong_length},
                          options_.width, options_.spaced);
        outcome.entered_in_hex = true;
      }
      break;
  }
  if (!outcome.following.ok()) {
    tally_.End();
    outcome.message =
        ConversionErrorMessage(source, head_, tally_, options_.width, outcome.following.error());
  }
  // Buffered bytes may reach the disk only now, so a full disk can show up here although every
  // fwrite succeeded. The failure test comes first because scratch_ may be null after one.
  errno = 0;
  if (failure_.empty() && std::fflush(scratch_) != 0)
    fail("cannot write the scratch file for a long text", errno);
  return outcome;
}

// Hands the streamed text to `feed`, upper-cased, in chunks of up to 16 KiB: 40000 bytes arrive as
// 16384, 16384 and 7232. A chunk may end inside a UTF-8 character, so the sink has to carry it
// over.
void LongText::replay(void (*feed)(void*, std::string_view), void* sink) {
  if (!failure_.empty()) return;
  std::rewind(scratch_);
  char buffer[16 * 1024];
  std::uint64_t left = size_;
  while (left > 0) {
    const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, want, scratch_);
    // size_ counts only bytes that were written in full, so a short read is a failure and not the
    // end of the text.
    if (got != want) return fail("cannot read back the scratch file of a long text", errno);
    UpperCaseInPlace(buffer, got);
    feed(sink, {buffer, got});
    left -= got;
  }
}

}  // namespace zembra::cli
