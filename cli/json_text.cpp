#include "json_text.h"

#include <string>

namespace zembra::cli {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

void write_optional_string(OutputBuffer& out, const std::optional<std::string>& s) {
  if (s) {
    WriteJsonString(out, *s);
  } else {
    out.Write("null");
  }
}

void write_optional_pattern(OutputBuffer& out, const std::optional<WidePattern>& p,
                            FloatFormat format) {
  if (p) {
    out.Put('"');
    out.Write(FormatWideHex(*p, format));
    out.Put('"');
  } else {
    out.Write("null");
  }
}

void key(OutputBuffer& out, std::string_view name) {
  out.Write(",\"");
  out.Write(name);
  out.Write("\":");
}
}  // namespace

void JsonStringWriter::Begin() noexcept {
  pending_size_ = 0;
  needed_ = 0;
  out_.Put('"');
}

void JsonStringWriter::End() noexcept {
  if (pending_size_ != 0) flush_invalid();
  out_.Put('"');
}

void JsonStringWriter::Feed(std::string_view piece) noexcept {
  for (const char c : piece) byte(static_cast<unsigned char>(c));
}

void JsonStringWriter::flush_invalid() noexcept {
  out_.Write(kReplacement);
  pending_size_ = 0;
  needed_ = 0;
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
  if (c < 0x20) {
    constexpr char kHex[] = "0123456789abcdef";
    out_.Write("\\u00");
    out_.Put(kHex[c >> 4]);
    out_.Put(kHex[c & 0xF]);
    return;
  }
  if (upper_case_ && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  out_.Put(static_cast<char>(c));
}

void JsonStringWriter::byte(unsigned char c) noexcept {
  if (needed_ > 0) {
    if (c >= low_ && c <= high_) {
      pending_[pending_size_++] = c;
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) {
        out_.Write(reinterpret_cast<const char*>(pending_),
                   static_cast<std::size_t>(pending_size_));
        pending_size_ = 0;
      }
      return;
    }
    // The sequence broke off: one replacement for it, then this byte anew.
    flush_invalid();
  }
  if (c < 0x80) return ascii(c);
  // The lead byte sets how many continuation bytes follow and the range of
  // the first (no overlong forms, no surrogates, nothing past U+10FFFF).
  low_ = 0x80;
  high_ = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    needed_ = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    needed_ = 2;
    if (c == 0xE0) low_ = 0xA0;
    if (c == 0xED) high_ = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    needed_ = 3;
    if (c == 0xF0) low_ = 0x90;
    if (c == 0xF4) high_ = 0x8F;
  } else {
    out_.Write(kReplacement);  // a byte that can begin nothing
    return;
  }
  pending_[0] = c;
  pending_size_ = 1;
}

void WriteJsonString(OutputBuffer& out, std::string_view text, bool upper_case) {
  JsonStringWriter w(out, upper_case);
  w.Begin();
  w.Feed(text);
  w.End();
}

std::string_view JsonWidth(FloatFormat format) noexcept {
  return format == FloatFormat::bf16 ? "\"bf16\"" : FormatName(format);
}

void WriteAnatomyJson(OutputBuffer& out, const Anatomy& a, FloatFormat format) {
  key(out, "sign");
  out.Put(a.sign ? '1' : '0');
  key(out, "exponent");
  out.Write(std::to_string(a.exponent_field));
  key(out, "exponent_unbiased");
  out.Write(a.exponent_unbiased ? std::to_string(*a.exponent_unbiased) : "null");
  key(out, "fraction");
  WriteJsonString(out, a.fraction);
  key(out, "class");
  WriteJsonString(out, ClassName(a.value_class));
  key(out, "payload");
  write_optional_string(out, a.payload);
  key(out, "exact");
  WriteJsonString(out, a.exact);
  key(out, "shortest");
  write_optional_string(out, a.shortest);
  key(out, "roundtrip");
  write_optional_string(out, a.roundtrip);
  key(out, "next_up");
  write_optional_pattern(out, a.next_up, format);
  key(out, "next_down");
  write_optional_pattern(out, a.next_down, format);
  key(out, "int");
  out.Write(a.as_int ? std::to_string(*a.as_int) : "null");
  key(out, "uint");
  out.Write(a.as_uint ? std::to_string(*a.as_uint) : "null");
}

void WriteJsonResult(OutputBuffer& out, bool ok, WidePattern pattern, FloatFormat format,
                     std::string_view error) {
  out.Write(ok ? ",\"ok\":true" : ",\"ok\":false");
  key(out, "width");
  out.Write(JsonWidth(format));
  if (ok) {
    WriteAnatomyJson(out, Explain(pattern, format), format);
  } else {
    key(out, "error");
    WriteJsonString(out, error);
  }
  out.Write("}\n");
}

void WriteAnatomyLines(OutputBuffer& out, const Anatomy& a, FloatFormat format) {
  const auto line = [&out](std::string_view name, std::string_view value) {
    out.Write(name);
    out.Write(": ");
    out.Write(value);
    out.Put('\n');
  };
  const auto or_none = [](const std::optional<std::string>& s) -> std::string {
    return s ? *s : "none";
  };
  const auto pattern_or_none = [format](const std::optional<WidePattern>& p) -> std::string {
    return p ? FormatWideHex(*p, format) : "none";
  };
  line("sign", a.sign ? "1" : "0");
  line("exponent", std::to_string(a.exponent_field));
  line("exponent_unbiased", a.exponent_unbiased ? std::to_string(*a.exponent_unbiased) : "none");
  line("fraction", a.fraction);
  line("class", ClassName(a.value_class));
  line("payload", or_none(a.payload));
  line("exact", a.exact);
  line("shortest", or_none(a.shortest));
  line("roundtrip", or_none(a.roundtrip));
  line("next_up", pattern_or_none(a.next_up));
  line("next_down", pattern_or_none(a.next_down));
  line("int", a.as_int ? std::to_string(*a.as_int) : "none");
  line("uint", a.as_uint ? std::to_string(*a.as_uint) : "none");
}

}  // namespace zembra::cli
