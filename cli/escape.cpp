#include "escape.h"

namespace zembra::cli {
namespace {

constexpr bool is_plain(unsigned char c) noexcept {
  return c >= 0x20 && c < 0x7F && c != '\\';
}

// The escape of one byte that is not plain; returns its length.
std::size_t escape_of(unsigned char c, char (&escape)[4]) noexcept {
  constexpr char kDigits[] = "0123456789ABCDEF";
  escape[0] = '\\';
  switch (c) {
    case '\t':
      escape[1] = 't';
      return 2;
    case '\r':
      escape[1] = 'r';
      return 2;
    case '\\':
      escape[1] = '\\';
      return 2;
    default:
      escape[1] = 'x';
      escape[2] = kDigits[c >> 4];
      escape[3] = kDigits[c & 0xF];
      return 4;
  }
}

}  // namespace

void WriteEscaped(OutputBuffer& out, const char* data, std::size_t size) noexcept {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (is_plain(c)) continue;
    out.Write(data + plain_from, i - plain_from);
    char escape[4];
    out.Write(escape, escape_of(c, escape));
    plain_from = i + 1;
  }
  out.Write(data + plain_from, size - plain_from);
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (is_plain(c)) {
      escaped += byte;
    } else {
      char escape[4];
      escaped.append(escape, escape_of(c, escape));
    }
  }
  return escaped;
}

}  // namespace zembra::cli
