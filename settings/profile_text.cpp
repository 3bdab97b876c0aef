#include "profile_text.h"

#include <cstddef>

namespace zembra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r';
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

Line classify(std::string_view text, std::size_t begin) noexcept {
  Line line;
  const std::size_t newline = text.find('\n', begin);
  if (newline == std::string_view::npos) {
    line.end = line.next = text.size();
  } else {
    line.next = newline + 1;
    // The CR of a CRLF belongs to the line end, not to the line.
    line.end = newline > begin && text[newline - 1] == '\r' ? newline - 1 : newline;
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

std::string_view line_end_of(std::string_view text) noexcept {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
    return "\r\n";
  }
  return "\n";
}

}  // namespace

std::optional<std::string> profile_read(std::string_view file_bytes, std::string_view section,
                                        std::string_view key) {
  const KeyPlace place = find_key(file_bytes, section, key);
  if (!place.key) return std::nullopt;
  std::string_view value =
      trim(file_bytes.substr(place.key->value_begin, place.key->end - place.key->value_begin));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string profile_write(std::string_view file_bytes, std::string_view section,
                          std::string_view key, std::string_view value) {
  const KeyPlace place = find_key(file_bytes, section, key);
  const std::string_view eol = line_end_of(file_bytes);
  std::string out;
  out.reserve(file_bytes.size() + section.size() + key.size() + value.size() + 8);

  if (place.key) {
    out.append(file_bytes.substr(0, place.key->value_begin));
    out.append(value);
    out.append(file_bytes.substr(place.key->end));
    return out;
  }

  const auto append_key_line = [&] { out.append(key).append("=").append(value).append(eol); };
  if (place.anchor) {
    out.append(file_bytes.substr(0, place.anchor->next));
    if (place.anchor->next == place.anchor->end) out.append(eol);
    append_key_line();
    out.append(file_bytes.substr(place.anchor->next));
    return out;
  }

  out.append(file_bytes);
  if (!file_bytes.empty() && file_bytes.back() != '\n') out.append(eol);
  out.append("[").append(section).append("]").append(eol);
  append_key_line();
  return out;
}

}  // namespace zembra
