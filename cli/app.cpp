#include "app.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "anatomy_keys.h"
#include "batch.h"
#include "escape.h"
#include "field_model.h"
#include "json_text.h"
#include "long_text.h"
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

// The one text of the command line or of "-", in pieces of any size through
// `feed`, written as three labelled lines (and the anatomy) or as one JSON
// object.
template <typename FeedText>
int convert_text(const Options& options, char separator, std::size_t hold_limit, FeedText feed,
                 OutputBuffer& out, OutputBuffer& err) {
  if (options.json) {
    JsonLine line(options, separator, out, hold_limit);
    if (!feed(line)) return 1;
    const std::optional<bool> ok = line.Finish();
    if (!ok) {
      out.Flush();
      report(err, line.failure());
      return 1;
    }
    return *ok ? 0 : 1;
  }
  LongText text(options, separator, hold_limit);
  if (!feed(text)) return 1;
  const LongText::Outcome outcome = text.Finish();
  if (!text.failure().empty()) {
    report(err, text.failure());
    return 1;
  }
  const FollowingTexts& f = outcome.following;
  if (!f.ok()) {
    report(err, outcome.message);
    return 1;
  }
  // The three fields by name, in the window's order, escaped as batch lines
  // are, so no byte of the text reaches the terminal as a control.
  const auto field = [&](std::string_view name, std::string_view value, bool entered) {
    out.Write(name);
    out.Write(": ");
    EscapeWriter writer(out);
    if (entered) {
      text.WriteEntered(writer);
    } else {
      writer.Feed(value);
    }
    writer.End();
    out.Put('\n');
  };
  field("decimal", f.decimal(), outcome.entered_in_decimal);
  field("hex", f.hex(), outcome.entered_in_hex);
  field("memory", f.memory(), false);
  if (!text.failure().empty()) {
    out.Flush();
    report(err, text.failure());
    return 1;
  }
  if (options.explain) WriteAnatomyLines(out, Explain(f.pattern(), options.width), options.width);
  return 0;
}

// Standard input as the one text that "-" stands for, less one final line
// break (LF, CR LF, or a CR as batch mode takes it), into `text` in pieces.
template <typename Text>
bool read_text(int in_fd, Text& text, OutputBuffer& err) {
  const auto buffer = std::make_unique<char[]>(kReadSize + 2);
  std::size_t kept = 0;  // the last bytes, held back until it is known whether they end the input
  for (;;) {
    const ssize_t got = ::read(in_fd, buffer.get() + kept, kReadSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      report(err, std::string("cannot read the input: ") + std::strerror(errno));
      return false;
    }
    const std::size_t size = kept + static_cast<std::size_t>(got);
    if (got == 0) {
      std::string_view last(buffer.get(), size);
      if (last.ends_with("\r\n")) {
        last.remove_suffix(2);
      } else if (last.ends_with('\n') || last.ends_with('\r')) {
        last.remove_suffix(1);
      }
      text.Feed(last);
      return true;
    }
    kept = size < 2 ? size : 2;
    text.Feed({buffer.get(), size - kept});
    std::memmove(buffer.get(), buffer.get() + size - kept, kept);
  }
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
    if (!converter.failure().empty()) break;
    // A short read means the writer is slower than us, as when a person or a
    // script talks to us through a pipe: answer what has come so far.
    if (static_cast<std::size_t>(got) < kReadSize) out.Flush();
    if (out.error() != 0) break;
  }
  converter.Finish();
  if (!converter.failure().empty()) {
    out.Flush();
    report(err, converter.failure());
    return 1;
  }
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
      out.Write(VersionText());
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
        status = convert_text(
            options, separator, LongText::kDefaultHoldLimit,
            [&](auto& text) { return read_text(in_fd, text, err); }, out, err);
      } else {
        // Held whole, however long: it is in memory already.
        status = convert_text(
            options, separator, std::max(LongText::kDefaultHoldLimit, options.text->size()),
            [&](auto& text) {
              text.Feed(*options.text);
              return true;
            },
            out, err);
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
