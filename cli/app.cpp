#include "app.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>

#include "batch.h"
#include "escape.h"
#include "field_model.h"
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

int convert_text(const Options& options, char separator, OutputBuffer& out, OutputBuffer& err) {
  const std::string& text = *options.text;
  const FieldTexts fields =
      ConvertFieldText(options.source, text, options.width, options.spaced, separator);
  if (fields.error != ConvertError::none) {
    report(err, ConversionErrorMessage(options.source, text, options.width, fields.error));
    return 1;
  }
  // Escaped as batch lines are, so no byte of the text reaches the terminal
  // as a control.
  out.Write("decimal: ");
  WriteEscaped(out, fields.decimal);
  out.Write("\nhex: ");
  WriteEscaped(out, fields.hex);
  out.Write("\nmemory: ");
  WriteEscaped(out, fields.memory);
  out.Put('\n');
  return 0;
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
      const char separator = LocaleDecimalSeparator();
      status = parsed.options.text ? convert_text(parsed.options, separator, out, err)
                                   : convert_lines(parsed.options, separator, in_fd, out, err);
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
