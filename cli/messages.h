// The texts zembra-cli shows: help, version and the reasons a text did not
// convert. Scripts and users read them, so the tests pin them.
#pragma once

#include <string>
#include <string_view>

#include "options.h"
#include "pattern_width.h"

namespace zembra::cli {

inline constexpr std::string_view kProgramName = "zembra-cli";
inline constexpr std::string_view kVersion = "1.1b";

std::string HelpText();

// Why `text`, entered through `source` at `width`, did not convert: one line
// without the program name or a line break. `error` is what the conversion
// reported; the message says where the fault lies when that can be told.
std::string ConversionErrorMessage(Source source, std::string_view text, TPatternWidth width,
                                   ConvertError error);

// `text` between double quotes, control bytes written as \xNN so the message
// stays on one line, and cut short with "..." past 64 bytes.
std::string QuotedText(std::string_view text);

}  // namespace zembra::cli
