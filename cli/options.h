// The command line of zembra-cli: which field the text goes into, the width,
// the spacing of the memory-order text, and the text itself when given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field_model.h"
#include "pattern_width.h"
#include "wide_pattern.h"

namespace zembra::cli {

// The field a text is entered into, as in the window: typed into the decimal
// field, typed into the hexadecimal field, or pasted reversed into the
// hexadecimal field.
using Source = FieldSource;

struct Options {
  Source source = Source::decimal;
  FloatFormat width = FloatFormat::bits32;  // the window's default too
  bool spaced = false;
  bool json = false;                // one JSON object per text (JSON Lines in batch mode)
  bool explain = false;             // the anatomy after the three fields
  bool strict = false;              // batch mode: exit 1 when a line did not convert
  bool locale_separator = false;    // the decimal separator of the C library's locale, not "."
  std::optional<std::string> text;  // none: batch mode on standard input; "-": one text read
                                    // from standard input
};

// What the command line asks for.
struct ParsedCommandLine {
  enum class Action { convert, help, version, usage_error };
  Action action = Action::usage_error;
  Options options;
  std::string error;  // for usage_error: one line, without the program name
};

// Reads the arguments after the program name (with getopt_long). Options may
// stand before or after the command; "--" ends them. Long options are
// spelled in full. An argument that starts with a single "-" is a text
// (negative numbers need no "--"), unless a short option letter follows:
// -w, -s, -j, -h, -V. --help and --version act as soon as they are met.
// --width may be given again (the last counts); --json, --explain, --strict
// and --locale-separator only once.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

std::string_view SourceName(Source source) noexcept;

}  // namespace zembra::cli
