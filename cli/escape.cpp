/*
 * Escapes text through a UTF-8 decoder, which keeps the bytes of an unfinished character from one
 * call to the next. Feed copies runs of plain ASCII whole and leaves the rest to byte, which
 * writes or escapes according to the decoder's step. A text has to close with End, or the bytes of
 * a character cut short would stay in the decoder and be missing from the output.
 */
#include "escape.h"

namespace zembra::cli {
namespace {

constexpr bool is_plain(unsigned char c) noexcept {
  return c >= 0x20 && c < 0x7F && c != '\\';
}

void write_escape(OutputBuffer& out, unsigned char c) noexcept {
  constexpr char kDigits[] = "0123456789ABCDEF";
  switch (c) {
    case '\t':
      out.Write("\\t", 2);
      return;
    case '\r':
      out.Write("\\r", 2);
      return;
    case '\\':
      out.Write("\\\\", 2);
      return;
    default: {
      const char escape[4] = {'\\', 'x', kDigits[c >> 4], kDigits[c & 0xF]};
      out.Write(escape, 4);
    }
  }
}

}  // namespace

void EscapeWriter::Feed(const char* data, std::size_t size) noexcept {
  std::size_t i = 0;
  while (i < size) {
    // While a character is open, even plain ASCII has to pass through the decoder, so that the
    // broken bytes are escaped ahead of it.
    if (!decoder_.open()) {
      // Runs of plain ASCII, the common case, in one piece.
      const std::size_t from = i;
      while (i < size && is_plain(static_cast<unsigned char>(data[i]))) ++i;
      out_.Write(data + from, i - from);
      if (i == size) return;
    }
    byte(static_cast<unsigned char>(data[i++]));
  }
}

void EscapeWriter::byte(unsigned char c) noexcept {
  // A byte that breaks a character goes round again: after C3, the byte 41 first gives broken and
  // \xC3 is written, then it is read anew and written as A.
  for (;;) {
    switch (decoder_.Feed(c)) {
      case Utf8Decoder::Step::ascii:
        if (is_plain(c)) {
          out_.Put(static_cast<char>(c));
        } else {
          write_escape(out_, c);
        }
        return;
      case Utf8Decoder::Step::more:
        return;
      case Utf8Decoder::Step::complete:
        if (IsC1Control(decoder_.code_point())) {
          escape_pending();
        } else {
          out_.Write(reinterpret_cast<const char*>(decoder_.pending()),
                     static_cast<std::size_t>(decoder_.pending_size()));
        }
        return;
      case Utf8Decoder::Step::broken:
        escape_pending();
        continue;  // this byte anew
      case Utf8Decoder::Step::invalid:
        write_escape(out_, c);
        return;
    }
  }
}

void EscapeWriter::escape_pending() noexcept {
  for (int i = 0; i < decoder_.pending_size(); ++i) write_escape(out_, decoder_.pending()[i]);
}

void EscapeWriter::Blanks(std::uint64_t count) noexcept {
  if (count == 0) return;
  // A blank ends any character left open.
  if (decoder_.End()) escape_pending();
  while (count > 0) {
    // Steps of at most 2^30 fit the 64-bit count into a std::size_t of 32 bits.
    const std::size_t n =
        count < (std::size_t{1} << 30) ? static_cast<std::size_t>(count) : std::size_t{1} << 30;
    out_.Repeat(' ', n);
    count -= n;
  }
}

void EscapeWriter::End() noexcept {
  if (decoder_.End()) escape_pending();
}

void WriteEscaped(OutputBuffer& out, std::string_view text) noexcept {
  EscapeWriter writer(out);
  writer.Feed(text);
  writer.End();
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  {
    OutputBuffer out(escaped);
    WriteEscaped(out, text);
  }
  return escaped;
}

}  // namespace zembra::cli
