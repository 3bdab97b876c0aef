// The settings file's text rules as they were first written: the whole
// text in memory, one key at a time. The streaming reader and writer must
// give the same results.
#include "profile_reference.h"

#include <cstddef>
#include <cstdint>

namespace zembra::reference {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text) noexcept {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

enum class LineKind { blank, comment, section, key, other };

// One line of the text, as offsets into it.
struct Line {
  std::size_t end = 0;   // one past the last byte before the line end
  std::size_t next = 0;  // start of the next line; == end without a line end
  LineKind kind = LineKind::other;
  std::string_view name;        // section and key lines: the name, trimmed
  std::size_t value_begin = 0;  // key lines: first byte after "=" and the blanks after it
};

// Where the line end that starts at `at` stops: after a LF, a CR or a CRLF.
std::size_t after_line_end(std::string_view text, std::size_t at) noexcept {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

Line classify(std::string_view text, std::size_t begin) noexcept {
  Line line;
  const std::size_t stop = text.find_first_of("\r\n", begin);
  if (stop == std::string_view::npos) {
    line.end = line.next = text.size();
  } else {
    line.end = stop;
    line.next = after_line_end(text, stop);
  }
  const std::string_view content = text.substr(begin, line.end - begin);
  const std::string_view body = trim(content);
  if (body.empty()) {
    line.kind = LineKind::blank;
  } else if (body.front() == ';' || body.front() == '#') {
    line.kind = LineKind::comment;
  } else if (body.front() == '[') {
    const std::size_t close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::section;
      line.name = trim(body.substr(1, close - 1));
    }
  } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
    line.kind = LineKind::key;
    line.name = trim(content.substr(0, equals));
    std::size_t value = begin + equals + 1;
    while (value < line.end && (text[value] == ' ' || text[value] == '\t')) ++value;
    line.value_begin = value;
  }
  return line;
}

// What a read or a write of one key needs to know about the text.
struct KeyPlace {
  std::optional<Line> key;     // the key line a read gives
  std::optional<Line> anchor;  // the line a new key would follow in the first section
};

KeyPlace find_key(std::string_view text, std::string_view section, std::string_view key) noexcept {
  KeyPlace place;
  std::size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  bool in_section = false;        // inside any section of the name
  bool in_first_section = false;  // inside the first of them
  while (pos < text.size()) {
    const Line line = classify(text, pos);
    if (line.kind == LineKind::section) {
      in_section = same_name(line.name, section);
      in_first_section = in_section && !place.anchor;
    } else if (line.kind == LineKind::key && in_section && same_name(line.name, key)) {
      place.key = line;
      return place;
    }
    if (in_first_section && line.kind != LineKind::blank && line.kind != LineKind::comment) {
      place.anchor = line;
    }
    pos = line.next;
  }
  return place;
}

// The line end of the first line of the text; LF when it has none.
std::string_view line_end_of(std::string_view text) noexcept {
  const std::size_t stop = text.find_first_of("\r\n");
  if (stop == std::string_view::npos) return "\n";
  return text.substr(stop, after_line_end(text, stop) - stop);
}

std::optional<std::string> read_text(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const KeyPlace place = find_key(text, section, key);
  if (!place.key) return std::nullopt;
  std::string_view value =
      trim(text.substr(place.key->value_begin, place.key->end - place.key->value_begin));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string write_text(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view value) {
  const KeyPlace place = find_key(text, section, key);
  const std::string_view eol = line_end_of(text);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  if (place.key) {
    out.append(text.substr(0, place.key->value_begin));
    out.append(value);
    out.append(text.substr(place.key->end));
    return out;
  }

  if (place.anchor) {
    const std::string_view rest = text.substr(place.anchor->next);
    out.append(text.substr(0, place.anchor->next));
    if (place.anchor->next == place.anchor->end) out.append(eol);
    // A CR of the new line followed by the LF of the next would be one CRLF.
    const std::string_view key_eol = eol == "\r" && rest.starts_with('\n') ? "\r\n" : eol;
    out.append(key).append("=").append(value).append(key_eol);
    out.append(rest);
    return out;
  }

  out.append(text);
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  out.append(key).append("=").append(value).append(eol);
  return out;
}

// ---- Encodings ----

enum class Encoding { bytes, utf16le, unread };

constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);

Encoding encoding_of(std::string_view file) noexcept {
  constexpr std::string_view kUnreadMarks[] = {
      std::string_view("\xFF\xFE\0\0", 4),  // UTF-32LE, before UTF-16LE: it starts alike
      std::string_view("\0\0\xFE\xFF", 4),  // UTF-32BE
      std::string_view("\xFE\xFF", 2),      // UTF-16BE
  };
  for (const std::string_view mark : kUnreadMarks) {
    if (file.starts_with(mark)) return Encoding::unread;
  }
  return file.starts_with(kUtf16LeMark) ? Encoding::utf16le : Encoding::bytes;
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16LE bytes (without the mark) as UTF-8; nullopt unless they are valid
// UTF-16, so that the UTF-8 text turns back into the very same bytes.
std::optional<std::string> utf16le_to_utf8(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 2 * 3 / 2);
  const auto unit_at = [&](std::size_t i) -> std::uint32_t {
    return std::uint32_t{static_cast<unsigned char>(bytes[i])} |
           std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8u;
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t code = unit_at(i);
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 4 > bytes.size()) return std::nullopt;
      const std::uint32_t low = unit_at(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    append_utf8(out, code);
  }
  return out;
}

void append_utf16le(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF) as
// UTF-16LE bytes; nullopt for anything else.
std::optional<std::string> utf8_to_utf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t code = lead;
    std::uint32_t least = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07u, least = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0x80) {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0x10000) {
      append_utf16le(out, 0xD800 + ((code - 0x10000) >> 10));
      append_utf16le(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      append_utf16le(out, code);
    }
    i += length;
  }
  return out;
}

}  // namespace

std::optional<std::string> profile_read(std::string_view file_bytes, std::string_view section,
                                        std::string_view key) {
  switch (encoding_of(file_bytes)) {
    case Encoding::bytes:
      return read_text(file_bytes, section, key);
    case Encoding::utf16le:
      if (const auto text = utf16le_to_utf8(file_bytes.substr(kUtf16LeMark.size()))) {
        return read_text(*text, section, key);
      }
      return std::nullopt;
    case Encoding::unread:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value) {
  switch (encoding_of(file_bytes)) {
    case Encoding::bytes:
      return write_text(file_bytes, section, key, value);
    case Encoding::utf16le:
      if (const auto text = utf16le_to_utf8(file_bytes.substr(kUtf16LeMark.size()))) {
        if (auto bytes = utf8_to_utf16le(write_text(*text, section, key, value))) {
          return std::string(kUtf16LeMark) + *bytes;
        }
      }
      return std::nullopt;
    case Encoding::unread:
      break;
  }
  return std::nullopt;
}

}  // namespace zembra::reference
