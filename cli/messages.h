// The texts zembra-cli shows: help, version and the reasons a text did not
// convert. Scripts and users read them, so the tests pin them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "options.h"
#include "pattern_width.h"
#include "wide_pattern.h"
#include "zembra/version.h"

namespace zembra::cli {

inline constexpr std::string_view kProgramName = "zembra-cli";
inline constexpr std::string_view kVersion = kVersionText;

std::string HelpText();

// Why `text`, entered through `source` at `width`, did not convert: one line
// without the program name or a line break. `error` is what the conversion
// reported; the message says where the fault lies when that can be told.
std::string ConversionErrorMessage(Source source, std::string_view text, TPatternWidth width,
                                   ConvertError error);
std::string ConversionErrorMessage(Source source, std::string_view text, FloatFormat format,
                                   ConvertError error);

// The same for a text too long to hold: its first bytes (`head`, at least
// 65 of them when there are more, which is all a message quotes), its
// length, its characters besides blanks, and its first character that is
// neither a hexadecimal digit nor (for a reversed paste) a blank, with its
// position (std::string_view::npos for none).
std::string LongTextErrorMessage(Source source, std::string_view head, std::uint64_t size,
                                 std::uint64_t non_blanks, std::uint64_t first_bad_at,
                                 char first_bad_char, FloatFormat format, ConvertError error);

// `text` between double quotes, control bytes written as \xNN so the message
// stays on one line, and cut short with "..." past 64 bytes.
std::string QuotedText(std::string_view text);

}  // namespace zembra::cli
