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

// "32-bit", "bfloat16" and the like.
std::string format_words(FloatFormat format) {
  return format == FloatFormat::bf16 ? "bfloat16" : std::string(FormatName(format)) + "-bit";
}

std::string article(FloatFormat format) {
  return format == FloatFormat::bits80 ? "an " : "a ";
}

std::string width_phrase(FloatFormat format) {
  return article(format) + format_words(format) + " pattern has " +
         std::to_string(WideDigitCount(format)) + " hexadecimal digits";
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
  return ConversionErrorMessage(source, text, FormatOfWidth(width), error);
}

std::string ConversionErrorMessage(Source source, std::string_view text, FloatFormat format,
                                   ConvertError error) {
  std::size_t count = 0;
  for (const char c : text) count += c != ' ';
  const std::size_t at = first_bad(text, source == Source::memory);
  return LongTextErrorMessage(source, text, text.size(), count, at,
                              at == std::string_view::npos ? ' ' : text[at], format, error);
}

std::string LongTextErrorMessage(Source source, std::string_view head, std::uint64_t size,
                                 std::uint64_t non_blanks, std::uint64_t first_bad_at,
                                 char first_bad_char, FloatFormat format, ConvertError error) {
  if (source == Source::decimal) {
    if (error == ConvertError::too_large) {
      return "too large for " + article(format) + format_words(format) +
             " pattern: " + QuotedText(head);
    }
    return "not a decimal number: " + QuotedText(head);
  }
  const auto digits = static_cast<std::uint64_t>(WideDigitCount(format));
  // A reversed paste counts the characters besides blanks: the blanks of a
  // memory dump are dropped before the pairs are turned round.
  const std::uint64_t counted = source == Source::hex ? size : non_blanks;
  if (counted != digits) {
    return width_phrase(format) + ", this text has " + std::to_string(counted) +
           (source == Source::hex ? " characters: " : " characters besides blanks: ") +
           QuotedText(head);
  }
  if (first_bad_at != std::string_view::npos) {
    return described(first_bad_char) + " at position " + std::to_string(first_bad_at + 1) +
           " is not a hexadecimal digit: " + QuotedText(head);
  }
  return "not " + article(format) + format_words(format) + " pattern: " + QuotedText(head);
}

std::string HelpText() {
  return R"(Usage: zembra-cli decimal|hex|memory [--width 16|bf16|32|64|80] [OPTION]... [TEXT|-]

Shows one floating-point value as decimal text, IEEE 754 hexadecimal bit
pattern and little-endian memory-order bytes, exactly as the Zembra window
does, and on request its anatomy.

Commands:
  decimal   TEXT is typed into the decimal field
  hex       TEXT is typed into the hexadecimal field
  memory    TEXT is memory-order bytes (least significant first, blanks
            allowed) pasted reversed into the hexadecimal field

Options:
  -w, --width WIDTH     pattern width: 16 (binary16), bf16 (bfloat16), 32,
                        64 or 80 (x87 extended); default 32
  -s, --spaces          separate the memory-order bytes by blanks
      --explain         add the anatomy of the value to the three forms
  -j, --json            write one JSON object per text (JSON Lines when
                        reading standard input)
      --strict          reading standard input, exit with status 1 when a
                        line did not convert
      --locale-separator
                        read the decimal separator from the C library's
                        locale (LC_ALL, LC_NUMERIC, LANG) instead of "."
  -h, --help            show this help and exit
  -V, --version         show the version and exit

With TEXT, prints the three forms, one a line:
  decimal: ...
  hex: ...
  memory: ...
and with --explain the anatomy after them, one item a line: sign, exponent,
exponent_unbiased, fraction, class, payload, exact, shortest, roundtrip,
next_up, next_down, int, uint ("none" where there is none). A TEXT of "-"
is read from standard input (one text; a final line break is dropped). A
text that does not convert gives a message on standard error and exit
status 1.

Without TEXT, reads standard input line by line (LF ends a line; a CR just
before it is dropped) and writes one line for each: the decimal, the
hexadecimal and the memory-order field, separated by tabs, as the window
would then show them. Letters are upper case; a field emptied by a failed
conversion stays empty, and the field the text went into keeps it. Exit
status 0 once all input is read; with --strict, 1 when any line did not
convert (every line is still answered, and the count goes to standard
error).

In both forms of output the text that was given is written with escapes,
so that every batch line has exactly three tab-separated fields and no
byte of the input reaches the terminal as a control:
  a tab as \t, a CR as \r, a backslash as \\, and every other byte
  below 0x20, DEL (0x7F) and every byte from 0x80 up as \xHH.

With --json, each object has the keys input, decimal, hex, memory, ok and
width, and then either the anatomy (sign, exponent, exponent_unbiased,
fraction, class, payload, exact, shortest, roundtrip, next_up, next_down,
int, uint; null where there is none) or error, the message the one-text
mode gives. Bytes that are not UTF-8 are written as U+FFFD.

The decimal separator is "." so that the program reads its own output in
every locale; --locale-separator takes it from the C library's locale
instead (one byte, else "."). The Zembra window reads Qt's locale data,
which can differ where the C library lacks the locale. The decimal text
written from a pattern always uses ".".

shortest is the shortest text a correctly rounding reader reads back to the
pattern; roundtrip the shortest text this program reads back to it.

Exit status: 0 success, 1 the text did not convert (with --strict: a line
did not) or input/output failed, 2 usage error.
)";
}

}  // namespace zembra::cli
