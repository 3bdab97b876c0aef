/*
 * Writes JSON strings from arbitrary bytes, and the tail of each result object. The string writer
 * runs every byte through a UTF-8 decoder and copies, escapes or replaces it by the step that
 * comes back; a string is Begin, the pieces, then End. WriteJsonResult starts with a comma, so the
 * caller must already have opened the object and written at least one member.
 */
#include "json_text.h"

#include "anatomy.h"
#include "anatomy_keys.h"

namespace zembra::cli {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

void write_u_escape(OutputBuffer& out, std::uint32_t c) {
  constexpr char kHex[] = "0123456789abcdef";
  const char escape[6] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
  out.Write(escape, 6);
}
}  // namespace

void JsonStringWriter::Begin() noexcept {
  // A string given up before End may have left a character open; a fresh decoder keeps it out of
  // this one.
  decoder_ = Utf8Decoder();
  out_.Put('"');
}

void JsonStringWriter::End() noexcept {
  if (decoder_.End()) out_.Write(kReplacement);
  out_.Put('"');
}

void JsonStringWriter::Feed(std::string_view piece) noexcept {
  for (const char c : piece) byte(static_cast<unsigned char>(c));
}

void JsonStringWriter::ascii(unsigned char c) noexcept {
  switch (c) {
    case '"':
      out_.Write("\\\"");
      return;
    case '\\':
      out_.Write("\\\\");
      return;
    case '\b':
      out_.Write("\\b");
      return;
    case '\f':
      out_.Write("\\f");
      return;
    case '\n':
      out_.Write("\\n");
      return;
    case '\r':
      out_.Write("\\r");
      return;
    case '\t':
      out_.Write("\\t");
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return write_u_escape(out_, c);
  if (upper_case_ && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  out_.Put(static_cast<char>(c));
}

void JsonStringWriter::byte(unsigned char c) noexcept {
  for (;;) {
    switch (decoder_.Feed(c)) {
      case Utf8Decoder::Step::ascii:
        return ascii(c);
      case Utf8Decoder::Step::more:
        return;
      case Utf8Decoder::Step::complete:
        if (IsC1Control(decoder_.code_point())) return write_u_escape(out_, decoder_.code_point());
        out_.Write(reinterpret_cast<const char*>(decoder_.pending()),
                   static_cast<std::size_t>(decoder_.pending_size()));
        return;
      case Utf8Decoder::Step::broken:
        // The sequence broke off: one replacement for it, then this byte anew.
        out_.Write(kReplacement);
        continue;
      case Utf8Decoder::Step::invalid:
        out_.Write(kReplacement);  // a byte that can begin nothing
        return;
    }
  }
}

void WriteJsonString(OutputBuffer& out, std::string_view text, bool upper_case) {
  JsonStringWriter w(out, upper_case);
  w.Begin();
  w.Feed(text);
  w.End();
}

// The result goes into the output as it stands, so the one name that is not a number carries its
// own quotes.
std::string_view JsonWidth(FloatFormat format) noexcept {
  return format == FloatFormat::bf16 ? "\"bf16\"" : FormatName(format);
}

void WriteJsonResult(OutputBuffer& out, bool ok, WidePattern pattern, FloatFormat format,
                     std::string_view error) {
  out.Write(ok ? ",\"ok\":true" : ",\"ok\":false");
  out.Write(",\"width\":");
  out.Write(JsonWidth(format));
  if (ok) {
    WriteAnatomyJson(out, Explain(pattern, format), format);
  } else {
    out.Write(",\"error\":");
    WriteJsonString(out, error);
  }
  out.Write("}\n");
}

}  // namespace zembra::cli
