// The command line of zembra-cli: which field the text goes into, the width,
// the spacing of the memory-order text, and the text itself when given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field_model.h"
#include "pattern_width.h"

namespace zembra::cli {

// The field a text is entered into, as in the window: typed into the decimal
// field, typed into the hexadecimal field, or pasted reversed into the
// hexadecimal field.
using Source = FieldSource;

struct Options {
  Source source = Source::decimal;
  TPatternWidth width = TPatternWidth::pw32;  // the window's default too
  bool spaced = false;
  std::optional<std::string> text;  // none: batch mode on standard input
};

// What the command line asks for.
struct ParsedCommandLine {
  enum class Action { convert, help, version, usage_error };
  Action action = Action::usage_error;
  Options options;
  std::string error;  // for usage_error: one line, without the program name
};

// Reads the arguments after the program name. Options may stand before or
// after the command; "--" ends them. An argument that starts with a single
// "-" is a text, so negative numbers need no "--". --help and --version act
// as soon as they are met.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

std::string_view SourceName(Source source) noexcept;

}  // namespace zembra::cli
