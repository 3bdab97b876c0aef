// Batch mode: one field text a line in, one line out: the three field texts
// separated by tabs, the text of the input escaped (escape.h) so a line has
// three fields; or with --json one JSON object a line.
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
//   text is rebuilt when it is pasted unchanged;
// - a JSON line is a LongText (long_text.h), its scratch file and all.
//
// batch_lines.cpp splits the input into lines, batch_tsv.cpp writes the
// tab-separated lines, batch_json.cpp the JSON objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decimal_condenser.h"
#include "escape.h"
#include "field_model.h"
#include "json_text.h"
#include "long_text.h"
#include "options.h"
#include "output.h"

namespace zembra::cli {

// The JSON object of one text of any length: "-" with --json, and each line
// of batch mode with --json.
class JsonLine : LongText::Echo {
 public:
  JsonLine(const Options& options, char decimal_separator, OutputBuffer& out,
           std::size_t hold_limit = LongText::kDefaultHoldLimit);
  void Reset() { text_.Reset(); }
  void Feed(std::string_view piece) { text_.Feed(piece); }
  // Writes the object; whether the text converted, or none when the object
  // could not be finished (failure()).
  std::optional<bool> Finish();
  const std::string& failure() const noexcept { return text_.failure(); }

 private:
  void Begin() override;
  void Piece(std::string_view piece) override;

  Options options_;
  OutputBuffer& out_;
  JsonStringWriter input_writer_{out_};
  LongText text_;
};

class BatchConverter {
 public:
  static constexpr std::size_t kDefaultHoldLimit = LongText::kDefaultHoldLimit;

  // `hold_limit` is the longest line held whole; tests lower it to reach the
  // streaming paths with short lines.
  BatchConverter(const Options& options, char decimal_separator, OutputBuffer& out,
                 std::size_t hold_limit = kDefaultHoldLimit);
  BatchConverter(const BatchConverter&) = delete;
  BatchConverter& operator=(const BatchConverter&) = delete;

  // The next piece of input. The bytes are upper-cased in place, as the
  // fields store them (not for JSON, which echoes the input as it came).
  void Feed(char* data, std::size_t size);
  // The end of input: a last line without a line feed still gives a line.
  void Finish();

  // Lines answered so far, and how many of them did not convert.
  std::uint64_t lines() const noexcept { return lines_; }
  std::uint64_t failed_lines() const noexcept { return failed_lines_; }
  // Why the run had to stop (a scratch file failed); empty while it goes on.
  const std::string& failure() const noexcept { return json_.failure(); }

 private:
  void line_piece(const char* data, std::size_t size, bool ends_line);
  void reset_line();
  void note(bool ok) noexcept {
    ++lines_;
    failed_lines_ += ok ? 0 : 1;
  }

  // Tab-separated lines.
  // The room the fields after a decimal line's echo take: two tabs, a
  // pattern's hexadecimal and memory-order texts and the line feed.
  static constexpr std::size_t kFieldsAfterDecimal =
      3 + kMaxWideDigitCount + kMaxWideMemoryOrderLength;
  // The longest decimal line written with its fields in one room of the
  // output buffer.
  static constexpr std::size_t kLineInOneRoom = 4096;
  void decimal_piece(const char* data, std::size_t size, bool ends_line);
  void hex_piece(const char* data, std::size_t size, bool ends_line);
  void memory_piece(const char* data, std::size_t size, bool ends_line);
  void finish_decimal(std::string_view text, bool plain = false);
  void write_after_decimal(WidePatternResult reading);
  char* write_after_decimal(WidePatternResult reading, char* at);
  void finish_hex(std::string_view hex);
  void write_line(std::string_view decimal, std::string_view hex, std::string_view memory);
  void write_held_memory_text();

  // JSON Lines.
  void json_piece(const char* data, std::size_t size, bool ends_line);

  Options options_;
  char separator_;
  OutputBuffer& out_;
  std::size_t hold_limit_;
  std::size_t digits_;

  bool line_open_ = false;   // bytes have come since the last line feed
  bool pending_cr_ = false;  // a CR ended the last piece; a line feed may follow
  bool spilled_ = false;     // the line is being streamed, not held
  // Tab-separated decimal lines: a line that lies whole in one piece is
  // converted and echoed where it lies.
  bool whole_lines_in_place_;

  // Decimal lines.
  std::string held_;
  DecimalCondenser condenser_;
  EscapeWriter echo_{out_};

  // Hexadecimal and memory-order lines: the non-blank characters so far, and
  // for memory order the blanks before each of them and after the last.
  char chars_[kMaxWideDigitCount] = {};
  std::size_t count_ = 0;
  std::uint64_t blanks_before_[kMaxWideDigitCount] = {};
  std::uint64_t trailing_blanks_ = 0;

  // JSON lines.
  JsonLine json_;

  std::uint64_t lines_ = 0;
  std::uint64_t failed_lines_ = 0;
};

}  // namespace zembra::cli
