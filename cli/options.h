// The command line of zembra-cli: which field the text goes into, the width,
// the spacing of the memory-order text, and the text itself when given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field_model.h"
#include "float_format.h"
#include "pattern_width.h"

namespace zembra::cli {

struct Options {
  // The field the text is entered into, as in the window.
  FieldSource source = FieldSource::decimal;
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
  std::string error;  // for usage_error: one line, without the program name, escaped
};

// Reads the arguments after the program name (with getopt_long). Options may
// stand before or after the command; "--" ends them. A long option may be
// shortened to a prefix that names only it; a prefix of several is a usage
// error that names them. An argument that starts with a single "-" is a
// text (negative numbers need no "--"), unless a short option letter
// follows: -w, -s, -j, -h, -V; before the command it is an unknown option.
// --help and --version act as soon as they are met. Every option may be
// given more than once; the last one counts. --explain without a text needs
// --json (a batch line keeps its three fields).
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

std::string_view SourceName(FieldSource source) noexcept;

}  // namespace zembra::cli
