// Batch mode: one field text a line in, the three field texts a line out,
// the text of the input escaped (escape.h) so a line has three fields.
//
// Input arrives in pieces of any size and lines may be of any length, so
// nothing holds a whole line unless it is short:
// - a decimal line is echoed as it comes (it is the first column) and held
//   up to a limit; past it, a DecimalCondenser keeps the few characters that
//   decide the result;
// - a hexadecimal line fails as soon as it is longer than a pattern, so at
//   most one pattern's digits are held;
// - a memory-order line keeps only its non-blank characters (at most one
//   pattern's worth) and the length of each run of blanks, from which its
//   text is rebuilt when it is pasted unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "decimal_condenser.h"
#include "field_model.h"
#include "json_text.h"
#include "options.h"
#include "output.h"

namespace zembra::cli {

class BatchConverter {
 public:
  static constexpr std::size_t kDefaultHoldLimit = 64 * 1024;

  // `hold_limit` is the longest decimal line held whole; tests lower it to
  // reach the streaming path with short lines.
  BatchConverter(const Options& options, char decimal_separator, OutputBuffer& out,
                 std::size_t hold_limit = kDefaultHoldLimit);
  ~BatchConverter();
  BatchConverter(const BatchConverter&) = delete;
  BatchConverter& operator=(const BatchConverter&) = delete;

  // The next piece of input. The bytes are upper-cased in place, as the
  // fields store them.
  void Feed(char* data, std::size_t size);
  // The end of input: a last line without a line feed still gives a line.
  void Finish();

  // Lines answered so far, and how many of them did not convert.
  std::uint64_t lines() const noexcept { return lines_; }
  std::uint64_t failed_lines() const noexcept { return failed_lines_; }

 private:
  void line_piece(const char* data, std::size_t size, bool ends_line);
  void decimal_piece(const char* data, std::size_t size, bool ends_line);
  void hex_piece(const char* data, std::size_t size, bool ends_line);
  void memory_piece(const char* data, std::size_t size, bool ends_line);

  void finish_decimal(std::string_view text);
  void write_after_decimal(const FollowingTexts& following);
  void finish_hex(std::string_view hex);
  void write_line(std::string_view decimal, std::string_view hex, std::string_view memory);
  void write_held_memory_text();
  void reset_line();
  void note(bool ok);

  void json_piece(const char* data, std::size_t size, bool ends_line);
  void take_streamed(const char* data, std::size_t size);
  void finish_json_held();
  void finish_json_streamed();
  void write_json_fields(std::string_view decimal, std::string_view hex, std::string_view memory,
                         const char* from_spill);

  Options options_;
  char separator_;
  OutputBuffer& out_;
  std::size_t hold_limit_;
  std::size_t digits_;

  bool line_open_ = false;   // bytes have come since the last line feed
  bool pending_cr_ = false;  // a CR ended the last piece; a line feed may follow
  bool spilled_ = false;     // the line is being streamed, not held

  // Decimal lines.
  std::string held_;
  DecimalCondenser condenser_;

  // Hexadecimal and memory-order lines: the non-blank characters so far, and
  // for memory order the blanks before each of them and after the last.
  char chars_[kMaxWideDigitCount] = {};
  std::size_t count_ = 0;
  std::uint64_t blanks_before_[kMaxWideDigitCount] = {};
  std::uint64_t trailing_blanks_ = 0;

  std::uint64_t lines_ = 0;
  std::uint64_t failed_lines_ = 0;

  // JSON lines streamed past the hold limit: the scratch copy of the line,
  // its first bytes for a message, and what the messages count.
  static constexpr std::size_t kHeadSize = 80;
  std::FILE* spill_file_ = nullptr;
  JsonStringWriter input_writer_{out_};
  std::string head_;
  std::uint64_t line_size_ = 0;
  std::uint64_t non_blanks_ = 0;
  std::uint64_t first_bad_at_ = std::string_view::npos;
  char first_bad_char_ = ' ';
};

}  // namespace zembra::cli
