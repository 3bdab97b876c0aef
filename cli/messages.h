// The texts zembra-cli shows: help, version and the reasons a text did not
// convert. Scripts and users read them, so the tests pin them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "field_model.h"
#include "float_format.h"
#include "pattern_width.h"
#include "utf8.h"

namespace zembra::cli {

inline constexpr std::string_view kProgramName = "zembra-cli";

std::string HelpText();
// Name and version, then the copyright and licence lines.
std::string VersionText();

// What a message tells of a text entered as a pattern (hexadecimal or
// memory order): its length and its first character that is neither a
// hexadecimal digit nor, when `blanks_allowed` (a reversed paste), a blank.
// Counted in characters (code points) when the whole text is well-formed
// UTF-8, in bytes otherwise. The text may come in pieces of any size.
class TextTally {
 public:
  explicit TextTally(bool blanks_allowed) noexcept : blanks_allowed_(blanks_allowed) {}
  void Feed(std::string_view piece) noexcept;
  void End() noexcept;

  bool well_formed() const noexcept { return well_formed_; }
  std::uint64_t length() const noexcept { return well_formed_ ? chars_ : bytes_; }
  std::uint64_t non_blanks() const noexcept {
    return well_formed_ ? non_blank_chars_ : non_blank_bytes_;
  }
  // The first such character (a code point, or a byte when the text is not
  // well-formed) and its position from 0; std::string_view::npos for none.
  std::uint64_t first_bad_at() const noexcept { return well_formed_ ? bad_char_at_ : bad_byte_at_; }
  std::uint32_t first_bad() const noexcept { return well_formed_ ? bad_char_ : bad_byte_; }

 private:
  bool bad(std::uint32_t c) const noexcept;

  bool blanks_allowed_;
  bool well_formed_ = true;
  Utf8Decoder decoder_;
  std::uint64_t bytes_ = 0, chars_ = 0;
  std::uint64_t non_blank_bytes_ = 0, non_blank_chars_ = 0;
  std::uint64_t bad_byte_at_ = std::string_view::npos, bad_char_at_ = std::string_view::npos;
  std::uint32_t bad_byte_ = 0, bad_char_ = 0;
};

// Why `text`, entered through `source` at `format`, did not convert: one line
// without the program name or a line break. `error` is what the conversion
// reported; the message says where the fault lies when that can be told.
std::string ConversionErrorMessage(FieldSource source, std::string_view text, FloatFormat format,
                                   ConvertError error);

// The same for a text too long to hold: `head` is its start (at least 65
// bytes of it when there are more, which is all a message quotes) and
// `tally` what was counted over all of it (unused for a decimal text).
std::string ConversionErrorMessage(FieldSource source, std::string_view head,
                                   const TextTally& tally, FloatFormat format, ConvertError error);

// `text` between double quotes, escaped (escape.h) so the message stays on
// one line and holds no control, and cut short with "..." past 64 bytes (at
// the start of a character).
std::string QuotedText(std::string_view text);

}  // namespace zembra::cli
