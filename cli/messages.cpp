#include "messages.h"

#include <cstdio>

namespace zembra::cli {
namespace {
constexpr std::size_t kQuotedLimit = 64;

bool is_hex_digit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::string hex_byte(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", c);
  return buffer;
}

std::string described(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  return "byte " + hex_byte(byte);
}

std::string width_phrase(TPatternWidth width) {
  return std::string(width == TPatternWidth::pw32 ? "a 32-bit pattern has " : "a 64-bit pattern has ") +
         std::to_string(DigitCount(width)) + " hexadecimal digits";
}

// The first character of `text` that is neither a hexadecimal digit nor,
// when blanks are allowed, a blank.
std::size_t first_bad(std::string_view text, bool blanks_allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (blanks_allowed && text[i] == ' ') continue;
    if (!is_hex_digit(text[i])) return i;
  }
  return std::string_view::npos;
}

std::string bad_digit_message(std::string_view text, std::size_t at) {
  return described(text[at]) + " at position " + std::to_string(at + 1) +
         " is not a hexadecimal digit: " + QuotedText(text);
}
}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  const std::size_t shown = text.size() > kQuotedLimit ? kQuotedLimit - 4 : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
      quoted += buffer;
    } else {
      quoted += text[i];
    }
  }
  if (shown < text.size()) quoted += "...";
  quoted += '"';
  return quoted;
}

std::string ConversionErrorMessage(Source source, std::string_view text, TPatternWidth width,
                                   ConvertError error) {
  const std::string bits = width == TPatternWidth::pw32 ? "32" : "64";
  if (source == Source::decimal) {
    if (error == ConvertError::too_large) {
      return "too large for a " + bits + "-bit pattern: " + QuotedText(text);
    }
    return "not a decimal number: " + QuotedText(text);
  }
  const auto digits = static_cast<std::size_t>(DigitCount(width));
  if (source == Source::hex) {
    if (text.size() != digits) {
      return width_phrase(width) + ", this text has " + std::to_string(text.size()) +
             " characters: " + QuotedText(text);
    }
    const std::size_t at = first_bad(text, false);
    if (at != std::string_view::npos) return bad_digit_message(text, at);
  } else {
    // A reversed paste counts the characters besides blanks: the blanks of a
    // memory dump are dropped before the pairs are turned round.
    std::size_t count = 0;
    for (const char c : text) count += c != ' ';
    if (count != digits) {
      return width_phrase(width) + ", this text has " + std::to_string(count) +
             " characters besides blanks: " + QuotedText(text);
    }
    const std::size_t at = first_bad(text, true);
    if (at != std::string_view::npos) return bad_digit_message(text, at);
  }
  return "not a " + bits + "-bit pattern: " + QuotedText(text);
}

std::string HelpText() {
  return R"(Usage: zembra-cli decimal|hex|memory [--width 32|64] [--spaces] [TEXT]

Shows one floating-point value as decimal text, IEEE 754 hexadecimal bit
pattern and little-endian memory-order bytes, exactly as the Zembra window
does.

Commands:
  decimal   TEXT is typed into the decimal field
  hex       TEXT is typed into the hexadecimal field
  memory    TEXT is memory-order bytes (least significant first, blanks
            allowed) pasted reversed into the hexadecimal field

Options:
  --width 32|64   pattern width in bits (default 32)
  --spaces        separate the memory-order bytes by blanks
  --help          show this help and exit
  --version       show the version and exit

With TEXT, prints the three forms, one a line:
  decimal: ...
  hex: ...
  memory: ...
A text that does not convert gives a message on standard error and exit
status 1.

Without TEXT, reads standard input line by line (LF ends a line; a CR just
before it is dropped) and writes one line for each: the decimal, the
hexadecimal and the memory-order field, separated by tabs, as the window
would then show them. Letters are upper case; a field emptied by a failed
conversion stays empty, and the field the text went into keeps it. Exit
status 0 once all input is read.

In both forms of output the text that was given is written with escapes,
so that every batch line has exactly three tab-separated fields and no
byte of the input reaches the terminal as a control:
  a tab as \t, a CR as \r, a backslash as \\, and every other byte
  below 0x20, DEL (0x7F) and every byte from 0x80 up as \xHH.

The decimal separator is that of the locale (LC_ALL, LC_NUMERIC, LANG), "."
when it has none of one byte. The decimal text written from a pattern always
uses ".".

Exit status: 0 success, 1 the text did not convert or input/output failed,
2 usage error.
)";
}

}  // namespace zembra::cli
