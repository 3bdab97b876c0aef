#include "app.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "batch.h"
#include "escape.h"
#include "field_model.h"
#include "json_text.h"
#include "messages.h"
#include "options.h"
#include "output.h"

namespace zembra::cli {
namespace {
constexpr std::size_t kReadSize = 64 * 1024;

void report(OutputBuffer& err, std::string_view message) {
  err.Write(kProgramName);
  err.Write(": ");
  err.Write(message);
  err.Put('\n');
  err.Flush();
}

int convert_text(const Options& options, const std::string& text, char separator, OutputBuffer& out,
                 OutputBuffer& err) {
  const FieldTexts fields =
      ConvertFieldText(options.source, text, options.width, options.spaced, separator);
  const bool ok = fields.error == ConvertError::none;
  const std::string message =
      ok ? std::string()
         : ConversionErrorMessage(options.source, text, options.width, fields.error);
  // The three fields by name, in the window's order.
  const std::pair<std::string_view, const std::string&> named[] = {
      {"decimal", fields.decimal}, {"hex", fields.hex}, {"memory", fields.memory}};
  if (options.json) {
    out.Write("{\"input\":");
    WriteJsonString(out, text);
    for (const auto& [name, field] : named) {
      out.Write(",\"");
      out.Write(name);
      out.Write("\":");
      WriteJsonString(out, field);
    }
    WriteJsonResult(out, ok, fields.pattern, options.width, message);
    return ok ? 0 : 1;
  }
  if (!ok) {
    report(err, message);
    return 1;
  }
  // Escaped as batch lines are, so no byte of the text reaches the terminal
  // as a control.
  for (const auto& [name, field] : named) {
    out.Write(name);
    out.Write(": ");
    WriteEscaped(out, field);
    out.Put('\n');
  }
  if (options.explain)
    WriteAnatomyLines(out, Explain(fields.pattern, options.width), options.width);
  return 0;
}

// The one text that "-" stands for: all of standard input, less one final
// line break (LF or CR LF).
bool read_all(int in_fd, std::string& text, OutputBuffer& err) {
  const auto buffer = std::make_unique<char[]>(kReadSize);
  for (;;) {
    const ssize_t got = ::read(in_fd, buffer.get(), kReadSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      report(err, std::string("cannot read the input: ") + std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    text.append(buffer.get(), static_cast<std::size_t>(got));
  }
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  return true;
}

int convert_lines(const Options& options, char separator, int in_fd, OutputBuffer& out,
                  OutputBuffer& err) {
  BatchConverter converter(options, separator, out);
  const auto buffer = std::make_unique<char[]>(kReadSize);
  for (;;) {
    const ssize_t got = ::read(in_fd, buffer.get(), kReadSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      out.Flush();
      report(err, std::string("cannot read the input: ") + std::strerror(error));
      return 1;
    }
    if (got == 0) break;
    converter.Feed(buffer.get(), static_cast<std::size_t>(got));
    // A short read means the writer is slower than us, as when a person or a
    // script talks to us through a pipe: answer what has come so far.
    if (static_cast<std::size_t>(got) < kReadSize) out.Flush();
    if (out.error() != 0) break;
  }
  converter.Finish();
  if (options.strict && converter.failed_lines() != 0) {
    out.Flush();
    report(err, std::to_string(converter.failed_lines()) + " of " +
                    std::to_string(converter.lines()) + " lines did not convert");
    return 1;
  }
  return 0;
}
}  // namespace

char SeparatorFromDecimalPoint(const char* decimal_point) noexcept {
  if (decimal_point == nullptr || decimal_point[0] == '\0' || decimal_point[1] != '\0') return '.';
  return decimal_point[0];
}

char LocaleDecimalSeparator() {
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    separator = SeparatorFromDecimalPoint(std::localeconv()->decimal_point);
  }
  std::setlocale(LC_NUMERIC, "C");
  return separator;
}

int RunCli(const std::vector<std::string_view>& args, int in_fd, int out_fd, int err_fd) {
  OutputBuffer out(out_fd);
  OutputBuffer err(err_fd);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  int status = 0;
  switch (parsed.action) {
    case ParsedCommandLine::Action::help:
      out.Write(HelpText());
      break;
    case ParsedCommandLine::Action::version:
      out.Write(kProgramName);
      out.Put(' ');
      out.Write(kVersion);
      out.Put('\n');
      break;
    case ParsedCommandLine::Action::usage_error:
      report(err, parsed.error);
      err.Write("Try 'zembra-cli --help' for more information.\n");
      err.Flush();
      return 2;
    case ParsedCommandLine::Action::convert: {
      const Options& options = parsed.options;
      const char separator = options.locale_separator ? LocaleDecimalSeparator() : '.';
      if (!options.text) {
        status = convert_lines(options, separator, in_fd, out, err);
      } else if (*options.text == "-") {
        std::string text;
        status = read_all(in_fd, text, err) ? convert_text(options, text, separator, out, err) : 1;
      } else {
        status = convert_text(options, *options.text, separator, out, err);
      }
      break;
    }
  }
  out.Flush();
  if (out.error() != 0) {
    report(err, std::string("cannot write the output: ") + std::strerror(out.error()));
    return 1;
  }
  return status;
}

}  // namespace zembra::cli
