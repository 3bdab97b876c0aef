/*
 * Words the help, the version and the reason a text did not convert. For a pattern text, a
 * TextTally counts bytes and characters side by side as the pieces come; End settles which of the
 * two counts holds, and ConversionErrorMessage then names the first fault that fits, the length
 * before a wrong character. The overload given the whole text makes the tally itself and hands on
 * to the one that takes a tally. The key lists in the help are built from kAnatomyKeys.
 */
#include "messages.h"

#include <cstdio>

#include "anatomy_keys.h"
#include "escape.h"
#include "hex_digits.h"
#include "zembra/version.h"

namespace zembra::cli {
namespace {
// Counted in bytes before escaping: 64 bytes are quoted whole, 65 are cut to at most 60, and
// escapes may make the result longer.
constexpr std::size_t kQuotedLimit = 64;

// `byte` tells that `c` is a raw byte, not a code point: 0xE9 gives "byte 0xE9" with it and
// "character U+00E9" without. Controls below 0x80 and DEL read as bytes either way.
std::string described(std::uint32_t c, bool byte) {
  char buffer[24];
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  if (byte || c < 0x80) {
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", static_cast<unsigned>(c));
  } else {
    std::snprintf(buffer, sizeof buffer, "character U+%04X", static_cast<unsigned>(c));
  }
  return buffer;
}

// "32-bit", "bfloat16" and the like.
std::string format_words(FloatFormat format) {
  return format == FloatFormat::bf16 ? "bfloat16" : std::string(FormatName(format)) + "-bit";
}

// The blank is part of the result, so callers append the format's words directly; "an" is for
// "80-bit".
std::string article(FloatFormat format) {
  return format == FloatFormat::bits80 ? "an " : "a ";
}

std::string width_phrase(FloatFormat format) {
  return article(format) + format_words(format) + " pattern has " +
         std::to_string(WideDigitCount(format)) + " hexadecimal digits";
}

// "a, b or c".
std::string listed(std::string_view separator, std::string_view last) {
  std::string list;
  for (std::size_t i = 0; i < kAnatomyKeys.size(); ++i) {
    // `last` goes only before the final name: with three names, ", " and " or ", i = 1 adds ", "
    // and i = 2 adds " or ".
    if (i != 0) list += i + 1 == kAnatomyKeys.size() ? last : separator;
    list += kAnatomyKeys[i].name;
  }
  return list;
}

// `text` broken into lines of at most `width` characters, each indented by
// `indent`.
std::string wrapped(std::string_view text, std::size_t width, std::string_view indent = "") {
  std::string out;
  std::string line;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // At width 72 a line of 66 characters still takes a word of 5 (66 + 1 + 5), but not one of 6.
    // An empty line is not flushed, so a word longer than the width stands uncut on its own line.
    // The indent is not counted.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += std::string(indent) + line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // After the last word `blank` is npos, and npos + 1 would wrap round to 0: the same word would
    // be taken again without end.
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
  }
  if (!line.empty()) out += std::string(indent) + line + "\n";
  return out;
}

}  // namespace

bool TextTally::bad(std::uint32_t c) const noexcept {
  // The range test must come before the cast, which keeps only the low byte: U+0141 would become
  // 0x41 and pass as the digit A.
  return !(c < 0x80 && is_hex_digit(static_cast<char>(c))) && !(blanks_allowed_ && c == ' ');
}

// Whether the text is UTF-8 is known only at its end, so both sets of counts are kept until then.
// The decoder carries its state from call to call, so a piece may end inside a character. The
// bytes C3 A9 31 add 3 to bytes_ and 2 to chars_.
void TextTally::Feed(std::string_view piece) noexcept {
  for (const char byte : piece) {
    const auto c = static_cast<unsigned char>(byte);
    if (bad(c) && bad_byte_at_ == std::string_view::npos) {
      bad_byte_at_ = bytes_;
      bad_byte_ = c;
    }
    ++bytes_;
    if (c != ' ') ++non_blank_bytes_;
    // Once the text has proved malformed the accessors read the byte counts only, so decoding
    // stops while those go on.
    if (!well_formed_) continue;
    switch (decoder_.Feed(c)) {
      case Utf8Decoder::Step::ascii:
      case Utf8Decoder::Step::complete: {
        const std::uint32_t code = decoder_.code_point();
        const std::uint32_t character = c < 0x80 ? c : code;
        if (bad(character) && bad_char_at_ == std::string_view::npos) {
          bad_char_at_ = chars_;
          bad_char_ = character;
        }
        ++chars_;
        if (character != ' ') ++non_blank_chars_;
        break;
      }
      case Utf8Decoder::Step::more:
        break;
      case Utf8Decoder::Step::broken:
      case Utf8Decoder::Step::invalid:
        well_formed_ = false;
        break;
    }
  }
}

// Needed after the last piece and before any result is read: a text that stops inside a character
// is found out only here, and length, position and first bad value then switch from characters to
// bytes.
void TextTally::End() noexcept {
  if (decoder_.End()) well_formed_ = false;
}

std::string QuotedText(std::string_view text) {
  std::size_t shown = text.size();
  if (shown > kQuotedLimit) {
    shown = kQuotedLimit - 4;
    // Not inside a character: back to its first byte.
    for (int back = 0;
         back < 3 && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80;
         ++back) {
      // text[shown] is the first byte left out; while it is a continuation byte the cut would
      // split a character. With a three-byte character at 59 to 61, the cut moves from 60 to 59.
      // Three steps reach any UTF-8 lead byte, and they keep a malformed run of such bytes from
      // emptying the quote.
      --shown;
    }
  }
  std::string quoted(1, '"');
  quoted += Escaped(text.substr(0, shown));
  quoted += shown < text.size() ? "...\"" : "\"";
  return quoted;
}

std::string ConversionErrorMessage(FieldSource source, std::string_view text, FloatFormat format,
                                   ConvertError error) {
  TextTally tally(source == FieldSource::memory);
  // The decimal branch of the other overload never reads the tally, so it stays empty there.
  if (source != FieldSource::decimal) {
    tally.Feed(text);
    tally.End();
  }
  return ConversionErrorMessage(source, text, tally, format, error);
}

std::string ConversionErrorMessage(FieldSource source, std::string_view head,
                                   const TextTally& tally, FloatFormat format, ConvertError error) {
  if (source == FieldSource::decimal) {
    if (error == ConvertError::too_large) {
      return "too large for " + article(format) + format_words(format) +
             " pattern: " + QuotedText(head);
    }
    return "not a decimal number: " + QuotedText(head);
  }
  const auto digits = static_cast<std::uint64_t>(WideDigitCount(format));
  // A reversed paste counts the characters besides blanks: the blanks of a
  // memory dump are dropped before the pairs are turned round.
  const std::uint64_t counted = source == FieldSource::hex ? tally.length() : tally.non_blanks();
  const std::string unit =
      std::string(tally.well_formed() ? " character" : " byte") + (counted == 1 ? "" : "s");
  // The length is checked first, so a text with both faults is told its length: "3F8" at 32 bits
  // gives "a 32-bit pattern has 8 hexadecimal digits, this text has 3 characters".
  if (counted != digits) {
    return width_phrase(format) + ", this text has " + std::to_string(counted) + unit +
           (source == FieldSource::hex ? ": " : " besides blanks: ") + QuotedText(head);
  }
  // The position is shown from 1 and counts blanks, unlike the length of a reversed paste: in "00
  // 0G 80 3F" the G has index 4 and is reported at position 5.
  if (tally.first_bad_at() != std::string_view::npos) {
    return described(tally.first_bad(), !tally.well_formed()) + " at position " +
           std::to_string(tally.first_bad_at() + 1) +
           " is not a hexadecimal digit: " + QuotedText(head);
  }
  // Reached when length and digits are both right and the conversion still failed, so no place can
  // be named.
  return "not " + article(format) + format_words(format) + " pattern: " + QuotedText(head);
}

std::string VersionText() {
  return std::string(kProgramName) + " " + std::string(kVersionText) +
         "\n"
         "Copyright (C) 2026 the Zembra developers.\n"
         "License: MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string HelpText() {
  std::string help =
      R"(Usage: zembra-cli decimal|hex|memory [--width 16|bf16|32|64|80] [OPTION]... [TEXT|-]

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
                        (with TEXT; without TEXT only with --json)
  -j, --json            write one JSON object per text (JSON Lines when
                        reading standard input)
      --strict          reading standard input, exit with status 1 when a
                        line did not convert
      --locale-separator
                        read the decimal separator from the C library's
                        locale (LC_ALL, LC_NUMERIC, LANG) instead of "."
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Options may stand before or after the command, and "--" ends them. A long
option may be shortened to any prefix that names only it (--wid 64). Any
option may be given more than once: the last one counts. An argument that
starts with "-" and no option letter after it is a TEXT (-1.5, -).

With TEXT, prints the three forms, one a line:
  decimal: ...
  hex: ...
  memory: ...
and with --explain the anatomy after them, one item a line:
)";
  // The two-blank indent comes on top of the 72, so lines reach 74 characters at most unless a
  // single word is longer.
  help += wrapped(listed(", ", ", ") + " (\"none\" where there is none).", 72, "  ");
  help += R"(A TEXT of "-" is one text read from standard input, of any length (a final
LF, CR LF or CR is dropped). A text that does not convert gives a message
on standard error and exit status 1.

Without TEXT, reads standard input line by line (LF ends a line; a CR just
before it, or at the very end, is dropped) and writes one line for each:
the decimal, the hexadecimal and the memory-order field, separated by tabs,
as the window would then show them. Letters are upper case; a field
emptied by a failed conversion stays empty, and the field the text went
into keeps it. Exit status 0 once all input is read; with --strict, 1 when
any line did not convert (every line is still answered, and the count goes
to standard error).

Every text the program writes back (the fields, and the texts quoted in
messages) is written with escapes, so that every batch line has exactly
three tab-separated fields and no byte of the input reaches the terminal
as a control:
  a tab as \t, a CR as \r, a backslash as \\, and as \xHH every other
  byte below 0x20, DEL (0x7F), every byte from 0x80 up that is not part of
  well-formed UTF-8, and both bytes of each C1 control (U+0080 to U+009F).
Lengths in messages count characters where the text is UTF-8, else bytes.

)";
  help += wrapped(
      "With --json, each object has the keys input, decimal, hex, memory, ok and width, and then "
      "either the anatomy (" +
          listed(", ", ", ") +
          "; null where there is none) or error, the message the one-text mode gives. int and "
          "uint are strings (\"1065353216\"), so that no JSON reader rounds a 64-bit pattern's "
          "integer. Bytes that are not UTF-8 are written as U+FFFD; DEL and the C1 controls as "
          "\\u escapes.",
      72);
  // wrapped has already ended its last line, so the line break that opens this literal makes the
  // empty line between the paragraphs.
  help += R"(
The decimal separator is "." so that the program reads its own output in
every locale; --locale-separator takes it from the C library's locale
instead (one byte, else "."). The Zembra window reads Qt's locale data,
which can differ where the C library lacks the locale. The decimal text
written from a pattern always uses ".".

shortest is the shortest text a correctly rounding reader reads back to the
pattern; roundtrip the shortest text this program reads back to it.

Exit status: 0 success, 1 the text did not convert (with --strict: a line
did not) or input/output failed (also a scratch file for a long line), 2
usage error.
)";
  return help;
}

}  // namespace zembra::cli
