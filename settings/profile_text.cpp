#include "profile_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace zembra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::size_t kPiece = 1 << 16;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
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

// ---- Encodings ----

enum class Encoding { bytes, utf16le, unread };

Encoding encoding_of(std::string_view start) noexcept {
  constexpr std::string_view kUnreadMarks[] = {
      std::string_view("\xFF\xFE\0\0", 4),  // UTF-32LE, before UTF-16LE: it starts alike
      std::string_view("\0\0\xFE\xFF", 4),  // UTF-32BE
      std::string_view("\xFE\xFF", 2),      // UTF-16BE
  };
  for (const std::string_view mark : kUnreadMarks) {
    if (start.starts_with(mark)) return Encoding::unread;
  }
  return start.starts_with(kUtf16LeMark) ? Encoding::utf16le : Encoding::bytes;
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

void append_utf16le(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// UTF-16LE bytes, arriving in pieces, as UTF-8. Anything that is not valid
// UTF-16 (an odd byte at the end, a surrogate without its pair) makes the
// whole text invalid, so that what is written back is always the same bytes.
class Utf16Decoder {
 public:
  void Decode(std::string_view bytes, std::string& out) {
    for (const char byte : bytes) {
      if (!have_low_byte_) {
        low_byte_ = static_cast<unsigned char>(byte);
        have_low_byte_ = true;
        continue;
      }
      have_low_byte_ = false;
      const std::uint32_t unit = low_byte_ | std::uint32_t{static_cast<unsigned char>(byte)} << 8u;
      if (high_surrogate_ != 0) {
        if (unit < 0xDC00 || unit > 0xDFFF) {
          invalid_ = true;
          high_surrogate_ = 0;
          continue;
        }
        append_utf8(out, 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
        high_surrogate_ = 0;
      } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        invalid_ = true;
      } else {
        append_utf8(out, unit);
      }
    }
  }
  // At the end of the text: whether all of it was valid.
  bool Valid() const noexcept { return !invalid_ && !have_low_byte_ && high_surrogate_ == 0; }

 private:
  std::uint32_t low_byte_ = 0;
  bool have_low_byte_ = false;
  std::uint32_t high_surrogate_ = 0;
  bool invalid_ = false;
};

// Valid UTF-8, arriving in pieces that may split a character, as UTF-16LE.
// Only text that came out of Utf16Decoder or ASCII written by the program
// arrives here; anything else makes the result invalid.
class Utf16Encoder {
 public:
  void Encode(std::string_view text, std::string& out) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (need_ == 0) {
        if (byte < 0x80) {
          append_utf16le(out, byte);
          continue;
        }
        if (byte >= 0xF0 && byte <= 0xF4) {
          need_ = 3, code_ = byte & 0x07u, least_ = 0x10000;
        } else if (byte >= 0xE0) {
          need_ = 2, code_ = byte & 0x0Fu, least_ = 0x800;
        } else if (byte >= 0xC2 && byte < 0xE0) {
          need_ = 1, code_ = byte & 0x1Fu, least_ = 0x80;
        } else {
          invalid_ = true;
        }
        if (byte > 0xF4) invalid_ = true, need_ = 0;
        continue;
      }
      if ((byte & 0xC0) != 0x80) {
        invalid_ = true;
        need_ = 0;
        continue;
      }
      code_ = code_ << 6 | (byte & 0x3Fu);
      if (--need_ > 0) continue;
      if (code_ < least_ || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF)) {
        invalid_ = true;
      } else if (code_ >= 0x10000) {
        append_utf16le(out, 0xD800 + ((code_ - 0x10000) >> 10));
        append_utf16le(out, 0xDC00 + ((code_ - 0x10000) & 0x3FF));
      } else {
        append_utf16le(out, code_);
      }
    }
  }
  bool Valid() const noexcept { return !invalid_ && need_ == 0; }

 private:
  int need_ = 0;
  std::uint32_t code_ = 0;
  std::uint32_t least_ = 0;
  bool invalid_ = false;
};

// The text of a profile from a byte source, a piece at a time: the bytes as
// they are, or UTF-16LE decoded to UTF-8 (the mark left out).
class TextStream {
 public:
  explicit TextStream(ByteSource& source) : source_(source) {}

  // Reads the first bytes and tells the encoding; false when the source fails.
  bool Start() {
    raw_.resize(kPiece);
    std::size_t have = 0;
    while (have < 4) {
      const std::optional<std::size_t> count = source_.Read(raw_.data() + have, kPiece - have);
      if (!count) return false;
      if (*count == 0) {
        at_end_ = true;
        break;
      }
      have += *count;
    }
    raw_.resize(have);
    encoding_ = encoding_of(raw_);
    if (encoding_ == Encoding::utf16le) raw_.erase(0, kUtf16LeMark.size());
    skip_ = encoding_ == Encoding::bytes && std::string_view(raw_).starts_with(kByteOrderMark)
                ? kByteOrderMark.size()
                : 0;
    return true;
  }

  Encoding encoding() const noexcept { return encoding_; }
  // Bytes at the start of the text that are no part of its first line.
  std::size_t skip() const noexcept { return skip_; }

  // The next piece of text; false at the end or when the source fails.
  bool Next(std::string_view& piece) {
    if (encoding_ == Encoding::unread) return false;
    if (raw_.empty()) {
      if (at_end_) return false;
      raw_.resize(kPiece);
      const std::optional<std::size_t> count = source_.Read(raw_.data(), raw_.size());
      if (!count) {
        failed_ = true;
        return false;
      }
      raw_.resize(*count);
      if (*count == 0) {
        at_end_ = true;
        return false;
      }
    }
    if (encoding_ == Encoding::bytes) {
      text_.swap(raw_);
    } else {
      text_.clear();
      decoder_.Decode(raw_, text_);
    }
    raw_.clear();
    piece = text_;
    return true;
  }

  bool failed() const noexcept { return failed_; }
  // After the last piece: whether a UTF-16 text was valid all through.
  bool valid() const noexcept { return encoding_ != Encoding::utf16le || decoder_.Valid(); }

 private:
  ByteSource& source_;
  Encoding encoding_ = Encoding::bytes;
  std::string raw_;
  std::string text_;
  Utf16Decoder decoder_;
  std::size_t skip_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

// ---- Lines ----

enum class LineKind { blank, comment, section, key, other };
enum class LineEnd { none, lf, cr, crlf };

// One line as the scanner saw it; offsets count bytes of the text.
struct Line {
  std::uint64_t begin = 0;  // first byte of the line
  std::uint64_t end = 0;    // one past the last byte before the line end
  std::uint64_t next = 0;   // start of the next line; == end without a line end
  LineEnd line_end = LineEnd::none;
  int first_byte = -1;  // the line's first byte (content or line end)
  LineKind kind = LineKind::blank;
  // Section and key lines: the name, blanks around it removed; empty with
  // name_too_long when it is longer than kProfileNameLimit.
  std::string name;
  bool name_too_long = false;
  // Key lines: the first byte after "=" and the blanks after it.
  std::uint64_t value_begin = 0;
  // Key lines: the value, blanks around it removed, up to the value limit,
  // and what the whole value was like.
  std::string value;
  std::uint64_t value_size = 0;  // the whole value's length, blanks around it removed
  char value_first = 0;
  char value_last = 0;
};

// A name, character by character, with the blanks around it left out and at
// most kProfileNameLimit bytes kept.
class NameBuilder {
 public:
  void Clear() {
    name_.clear();
    blanks_.clear();
    too_long_ = false;
  }
  void Add(char c) {
    if (too_long_) return;
    if (is_blank(c)) {
      if (!name_.empty() && blanks_.size() <= kProfileNameLimit) blanks_ += c;
      return;
    }
    if (name_.size() + blanks_.size() + 1 > kProfileNameLimit) {
      too_long_ = true;
      name_.clear();
      return;
    }
    name_ += blanks_;
    blanks_.clear();
    name_ += c;
  }
  bool too_long() const noexcept { return too_long_; }
  void TakeInto(Line& line) {
    line.name = std::move(name_);
    line.name_too_long = too_long_;
    Clear();
  }

 private:
  std::string name_;
  std::string blanks_;  // after the name so far: inside it if more follows
  bool too_long_ = false;
};

// Where the first CR or LF at or after `from` is; the size when there is none.
std::size_t line_end_at(std::string_view text, std::size_t from) noexcept {
  const char* begin = text.data() + from;
  const std::size_t size = text.size() - from;
  const void* lf = std::memchr(begin, '\n', size);
  const std::size_t lf_at =
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : size;
  const void* cr = std::memchr(begin, '\r', lf_at);
  const std::size_t cr_at =
      cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : lf_at;
  return from + cr_at;
}

// Cuts a text into lines, piece by piece, and tells each line as it ends.
// A line's bytes are not kept, only what Line holds, so memory is bounded
// whatever the length of a line.
template <typename OnLine>
class LineScanner {
 public:
  LineScanner(std::size_t value_limit, std::size_t skip, OnLine on_line)
      : value_limit_(value_limit), skip_(skip), on_line_(std::move(on_line)) {
    StartLine(0);
  }

  // False when the line handler asked to stop.
  bool Feed(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      // The rest of a line that can no longer matter, up to its line end, at
      // once: a comment, what follows a section's "]", a name too long.
      if (!pending_cr_ && skip_ == 0 && line_.first_byte >= 0 && Ignoring()) {
        const std::size_t until = line_end_at(piece, i);
        offset_ += until - i;
        i = until;
        if (i == piece.size()) break;
      }
      const char c = piece[i];
      const std::uint64_t at = offset_++;
      if (skip_ > 0) {
        --skip_;
        StartLine(offset_);
        continue;
      }
      if (pending_cr_) {
        pending_cr_ = false;
        if (c == '\n') {
          if (!EndLine(at + 1, LineEnd::crlf)) return false;
          continue;
        }
        if (!EndLine(at, LineEnd::cr)) return false;
      }
      if (line_.first_byte < 0) line_.first_byte = static_cast<unsigned char>(c);
      if (c == '\n') {
        line_.end = at;
        if (!EndLine(at + 1, LineEnd::lf)) return false;
      } else if (c == '\r') {
        line_.end = at;
        pending_cr_ = true;
      } else {
        Take(c, at);
      }
    }
    return !stopped_;
  }

  // At the end of the text: the last line, if any.
  void Finish() {
    if (stopped_) return;
    if (pending_cr_) {
      pending_cr_ = false;
      EndLine(offset_, LineEnd::cr);
      return;
    }
    if (offset_ > line_.begin) {
      line_.end = offset_;
      EndLine(offset_, LineEnd::none);
    }
  }

  std::uint64_t size() const noexcept { return offset_; }

 private:
  enum class Phase { lead, comment, section_name, section_done, key_name, value_lead, value };

  bool Ignoring() const noexcept {
    return phase_ == Phase::comment || phase_ == Phase::section_done ||
           (phase_ == Phase::key_name && name_.too_long());
  }

  void StartLine(std::uint64_t begin) {
    line_.begin = line_.end = line_.next = begin;
    line_.line_end = LineEnd::none;
    line_.first_byte = -1;
    line_.kind = LineKind::blank;
    line_.name.clear();
    line_.name_too_long = false;
    line_.value.clear();
    line_.value_size = 0;
    line_.value_first = line_.value_last = 0;
    value_blanks_ = 0;
    blanks_.clear();
    phase_ = Phase::lead;
    name_.Clear();
  }

  void Take(char c, std::uint64_t at) {
    switch (phase_) {
      case Phase::lead:
        if (is_blank(c)) return;
        if (c == ';' || c == '#') {
          line_.kind = LineKind::comment;
          phase_ = Phase::comment;
        } else if (c == '[') {
          line_.kind = LineKind::other;  // a section line only once "]" comes
          phase_ = Phase::section_name;
        } else if (c == '=') {
          line_.kind = LineKind::key;
          name_.TakeInto(line_);
          phase_ = Phase::value_lead;
          line_.value_begin = at + 1;
        } else {
          line_.kind = LineKind::other;  // a key line only once "=" comes
          phase_ = Phase::key_name;
          name_.Add(c);
        }
        return;
      case Phase::section_name:
        if (c == ']') {
          line_.kind = LineKind::section;
          name_.TakeInto(line_);
          phase_ = Phase::section_done;
        } else {
          name_.Add(c);
        }
        return;
      case Phase::key_name:
        if (c == '=') {
          line_.kind = LineKind::key;
          name_.TakeInto(line_);
          phase_ = Phase::value_lead;
          line_.value_begin = at + 1;
        } else {
          name_.Add(c);
        }
        return;
      case Phase::value_lead:
        if (is_blank(c)) {
          line_.value_begin = at + 1;
          return;
        }
        phase_ = Phase::value;
        line_.value_first = c;
        [[fallthrough]];
      case Phase::value:
        if (is_blank(c)) {
          ++value_blanks_;
          if (blanks_.size() < value_limit_) blanks_ += c;
          return;
        }
        // The blanks before this character are inside the value.
        line_.value_size += value_blanks_ + 1;
        line_.value.append(blanks_, 0, value_limit_ - std::min(value_limit_, line_.value.size()));
        blanks_.clear();
        value_blanks_ = 0;
        if (line_.value.size() < value_limit_) line_.value += c;
        line_.value_last = c;
        return;
      case Phase::comment:
      case Phase::section_done:
        return;
    }
  }

  bool EndLine(std::uint64_t next, LineEnd line_end) {
    if (line_end == LineEnd::crlf) line_.end = next - 2;
    if (line_end == LineEnd::cr) line_.end = next - 1;
    if (line_end == LineEnd::lf) line_.end = next - 1;
    line_.next = next;
    line_.line_end = line_end;
    if (phase_ == Phase::value_lead) line_.value_begin = line_.end;
    if (!on_line_(line_)) {
      stopped_ = true;
      return false;
    }
    StartLine(next);
    return true;
  }

  std::size_t value_limit_;
  std::size_t skip_;
  OnLine on_line_;
  Line line_;
  NameBuilder name_;
  Phase phase_ = Phase::lead;
  std::size_t value_blanks_ = 0;
  std::string blanks_;  // the value's blanks not yet known to be inside it
  std::uint64_t offset_ = 0;
  bool pending_cr_ = false;
  bool stopped_ = false;
};

// The value of a key line as a read gives it: a pair of enclosing quotes
// removed, at most `limit` bytes.
std::string value_of(const Line& line, std::size_t limit) {
  const bool quoted = line.value_size >= 2 &&
                      (line.value_first == '"' || line.value_first == '\'') &&
                      line.value_last == line.value_first;
  if (!quoted) return line.value.substr(0, limit);
  // Without the first quote, and without the last one when it was kept.
  std::string value = line.value.substr(1);
  if (line.value_size <= line.value.size()) value.pop_back();
  if (value.size() > limit) value.resize(limit);
  return value;
}

std::string_view line_end_text(LineEnd line_end) {
  switch (line_end) {
    case LineEnd::cr:
      return "\r";
    case LineEnd::crlf:
      return "\r\n";
    case LineEnd::lf:
    case LineEnd::none:
      break;
  }
  return "\n";
}

// ---- Reading ----

ProfileStatus read_keys(ByteSource& source, std::span<const ProfileKey> keys,
                        std::span<std::optional<std::string>> values, std::size_t value_limit) {
  for (auto& value : values) value.reset();
  TextStream text(source);
  if (!text.Start()) return ProfileStatus::failed;
  if (text.encoding() == Encoding::unread) return ProfileStatus::unread;

  // Which of the keys' sections the current line is in.
  std::vector<bool> in_section(keys.size(), false);
  std::size_t found = 0;
  // A byte file needs no more reading once every key is found; a UTF-16 file
  // is read to its end, to know that all of it is valid.
  const bool read_to_end = text.encoding() == Encoding::utf16le;
  auto on_line = [&](const Line& line) {
    if (line.kind == LineKind::section) {
      for (std::size_t i = 0; i < keys.size(); ++i) {
        in_section[i] = !line.name_too_long && same_name(line.name, keys[i].section);
      }
    } else if (line.kind == LineKind::key && !line.name_too_long) {
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (in_section[i] && !values[i] && same_name(line.name, keys[i].key)) {
          values[i] = value_of(line, value_limit);
          ++found;
        }
      }
    }
    return read_to_end || found < keys.size();
  };
  LineScanner scanner(value_limit == kNoLimit ? kNoLimit : value_limit + 2, text.skip(), on_line);
  std::string_view piece;
  bool more = true;
  while (more && text.Next(piece)) more = scanner.Feed(piece);
  if (text.failed()) {
    for (auto& value : values) value.reset();
    return ProfileStatus::failed;
  }
  if (more) scanner.Finish();
  if (!text.valid()) {
    for (auto& value : values) value.reset();
    return ProfileStatus::unread;
  }
  return ProfileStatus::ok;
}

// ---- Writing ----

// What the first reading of a write finds out.
struct WritePlan {
  struct Key {
    std::optional<std::uint64_t> value_begin;  // where the found key's value starts
    std::uint64_t value_end = 0;
  };
  struct Section {
    std::string_view name;
    bool seen = false;  // the file has the section
    bool in_first = false;
    // The last line of the first section that is neither blank nor a
    // comment: new keys follow it.
    std::uint64_t anchor_next = 0;
    bool anchor_has_line_end = true;
    int byte_after_anchor = -1;
    bool waiting_for_byte_after_anchor = false;
  };
  std::vector<Key> keys;
  std::vector<Section> sections;        // in the order the writes first name them
  std::vector<std::size_t> section_of;  // per write
  std::string_view line_end = "\n";     // the first line's
  bool have_line_end = false;
  std::uint64_t size = 0;
};

template <typename Scan>
ProfileStatus scan_text(ByteSource& source, Encoding& encoding, std::size_t& skip, Scan&& scan) {
  TextStream text(source);
  if (!text.Start()) return ProfileStatus::failed;
  encoding = text.encoding();
  skip = text.skip();
  if (encoding == Encoding::unread) return ProfileStatus::unread;
  std::string_view piece;
  while (text.Next(piece)) scan(piece, false);
  if (text.failed()) return ProfileStatus::failed;
  scan(std::string_view(), true);
  return text.valid() ? ProfileStatus::ok : ProfileStatus::unread;
}

ProfileStatus plan_writes(ByteSource& source, std::span<const ProfileWriteItem> writes,
                          WritePlan& plan, Encoding& encoding) {
  plan.keys.assign(writes.size(), {});
  for (const ProfileWriteItem& write : writes) {
    const auto same = [&](const WritePlan::Section& s) { return same_name(s.name, write.section); };
    auto it = std::find_if(plan.sections.begin(), plan.sections.end(), same);
    if (it == plan.sections.end()) {
      plan.sections.push_back({write.section});
      it = plan.sections.end() - 1;
    }
    plan.section_of.push_back(static_cast<std::size_t>(it - plan.sections.begin()));
  }
  std::vector<bool> in_section(plan.sections.size(), false);
  auto on_line = [&](const Line& line) {
    if (!plan.have_line_end && line.line_end != LineEnd::none) {
      plan.line_end = line_end_text(line.line_end);
      plan.have_line_end = true;
    }
    for (WritePlan::Section& section : plan.sections) {
      if (section.waiting_for_byte_after_anchor) {
        section.byte_after_anchor = line.first_byte;
        section.waiting_for_byte_after_anchor = false;
      }
    }
    if (line.kind == LineKind::section) {
      for (std::size_t s = 0; s < plan.sections.size(); ++s) {
        WritePlan::Section& section = plan.sections[s];
        in_section[s] = !line.name_too_long && same_name(line.name, section.name);
        section.in_first = in_section[s] && !section.seen;
        if (in_section[s]) section.seen = true;
      }
    } else if (line.kind == LineKind::key && !line.name_too_long) {
      for (std::size_t w = 0; w < writes.size(); ++w) {
        WritePlan::Key& key = plan.keys[w];
        if (in_section[plan.section_of[w]] && !key.value_begin &&
            same_name(line.name, writes[w].key)) {
          key.value_begin = line.value_begin;
          key.value_end = line.end;
        }
      }
    }
    if (line.kind != LineKind::blank && line.kind != LineKind::comment) {
      for (WritePlan::Section& section : plan.sections) {
        if (!section.in_first) continue;
        section.anchor_next = line.next;
        section.anchor_has_line_end = line.line_end != LineEnd::none;
        section.byte_after_anchor = -1;
        section.waiting_for_byte_after_anchor = true;
      }
    }
    return true;
  };
  std::size_t skip = 0;
  std::optional<LineScanner<decltype(on_line)>> scanner;
  return scan_text(source, encoding, skip, [&](std::string_view piece, bool end) {
    if (!scanner) scanner.emplace(0, skip, on_line);
    if (end) {
      scanner->Finish();
      plan.size = scanner->size();
      return;
    }
    scanner->Feed(piece);
  });
}

// The writer of the new text: in the file's encoding, to the sink, in pieces.
class TextWriter {
 public:
  TextWriter(ByteSink& sink, Encoding encoding) : sink_(sink), encoding_(encoding) {
    if (encoding_ == Encoding::utf16le) buffer_ = kUtf16LeMark;
  }
  void Put(std::string_view text) {
    if (text.empty()) return;
    last_byte_ = static_cast<unsigned char>(text.back());
    if (encoding_ == Encoding::utf16le) {
      encoder_.Encode(text, buffer_);
    } else {
      buffer_.append(text);
    }
    if (buffer_.size() >= kPiece) Flush();
  }
  bool Finish() {
    Flush();
    return ok_ && (encoding_ != Encoding::utf16le || encoder_.Valid());
  }
  int last_byte() const noexcept { return last_byte_; }

 private:
  void Flush() {
    if (ok_ && !buffer_.empty()) ok_ = sink_.Write(buffer_);
    buffer_.clear();
  }
  ByteSink& sink_;
  Encoding encoding_;
  std::string buffer_;
  Utf16Encoder encoder_;
  int last_byte_ = -1;
  bool ok_ = true;
};

ProfileStatus write_keys(ByteSource& source, ByteSink& sink,
                         std::span<const ProfileWriteItem> writes) {
  WritePlan plan;
  Encoding encoding = Encoding::bytes;
  if (const ProfileStatus status = plan_writes(source, writes, plan, encoding);
      status != ProfileStatus::ok) {
    return status;
  }
  // A write of a key that an earlier write made gives the key its new value.
  std::vector<std::size_t> last_of(writes.size());
  for (std::size_t w = 0; w < writes.size(); ++w) {
    last_of[w] = w;
    for (std::size_t v = w + 1; v < writes.size(); ++v) {
      if (plan.section_of[v] == plan.section_of[w] && same_name(writes[v].key, writes[w].key)) {
        last_of[w] = v;
      }
    }
  }
  const auto first_of_its_name = [&](std::size_t w) {
    for (std::size_t v = 0; v < w; ++v) {
      if (plan.section_of[v] == plan.section_of[w] && same_name(writes[v].key, writes[w].key)) {
        return false;
      }
    }
    return true;
  };

  // The changes, in the order of their places in the text.
  struct Change {
    std::uint64_t at;
    std::uint64_t skip_to;  // replaced bytes end here (== at for an insertion)
    int order;              // among changes at one place
    std::size_t section;    // insertions: the section whose new keys go here
    std::size_t write;      // replacements: the write
  };
  std::vector<Change> changes;
  for (std::size_t w = 0; w < writes.size(); ++w) {
    if (plan.keys[w].value_begin && first_of_its_name(w)) {
      changes.push_back({*plan.keys[w].value_begin, plan.keys[w].value_end, 0, 0, w});
    }
  }
  for (std::size_t s = 0; s < plan.sections.size(); ++s) {
    if (plan.sections[s].seen) {
      changes.push_back({plan.sections[s].anchor_next, plan.sections[s].anchor_next, 1, s, 0});
    }
  }
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.at != b.at ? a.at < b.at : a.order < b.order;
  });

  const std::string_view eol = plan.line_end;
  TextWriter out(sink, encoding);
  const auto put_new_keys = [&](std::size_t section, std::string_view key_eol) {
    for (std::size_t w = 0; w < writes.size(); ++w) {
      if (plan.section_of[w] != section || plan.keys[w].value_begin || !first_of_its_name(w))
        continue;
      out.Put(writes[w].key);
      out.Put("=");
      out.Put(writes[last_of[w]].value);
      out.Put(key_eol);
    }
  };
  const auto any_new_key = [&](std::size_t section) {
    for (std::size_t w = 0; w < writes.size(); ++w) {
      if (plan.section_of[w] == section && !plan.keys[w].value_begin) return true;
    }
    return false;
  };
  const auto apply = [&](const Change& change) {
    if (change.order == 0) {
      out.Put(writes[last_of[change.write]].value);
      return;
    }
    const WritePlan::Section& section = plan.sections[change.section];
    if (!any_new_key(change.section)) return;
    if (!section.anchor_has_line_end) out.Put(eol);
    // A CR of the new line followed by the LF of the next would be one CRLF.
    const std::string_view key_eol =
        eol == "\r" && section.byte_after_anchor == '\n' ? "\r\n" : eol;
    put_new_keys(change.section, key_eol);
  };

  // The second reading: the old text with the changes made.
  if (!source.Rewind()) return ProfileStatus::failed;
  TextStream text(source);
  if (!text.Start()) return ProfileStatus::failed;
  std::uint64_t offset = 0;
  std::size_t next_change = 0;
  std::uint64_t skip_until = 0;
  std::string_view piece;
  while (text.Next(piece)) {
    const std::uint64_t piece_end = offset + piece.size();
    while (!piece.empty()) {
      if (offset < skip_until) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(skip_until - offset, piece.size()));
        piece.remove_prefix(n);
        offset += n;
        continue;
      }
      if (next_change < changes.size() && changes[next_change].at == offset) {
        const Change& change = changes[next_change++];
        apply(change);
        skip_until = change.skip_to;
        continue;
      }
      const std::uint64_t stop =
          next_change < changes.size() ? std::min(changes[next_change].at, piece_end) : piece_end;
      const auto n = static_cast<std::size_t>(stop - offset);
      out.Put(piece.substr(0, n));
      piece.remove_prefix(n);
      offset += n;
    }
  }
  if (text.failed() || offset != plan.size) return ProfileStatus::failed;
  // Changes at the very end: keys after a last line, then new sections.
  while (next_change < changes.size()) apply(changes[next_change++]);
  bool first_new_section = true;
  for (std::size_t s = 0; s < plan.sections.size(); ++s) {
    if (plan.sections[s].seen) continue;
    if (first_new_section) {
      const int last = out.last_byte();
      if (last >= 0 && last != '\n' && last != '\r') out.Put(eol);
      first_new_section = false;
    }
    out.Put("[");
    out.Put(plan.sections[s].name);
    out.Put("]");
    out.Put(eol);
    put_new_keys(s, eol);
  }
  return out.Finish() ? ProfileStatus::ok : ProfileStatus::failed;
}

// ---- Texts in memory ----

class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

class TextSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

}  // namespace

ProfileStatus profile_read_keys(ByteSource& source, std::span<const ProfileKey> keys,
                                std::span<std::optional<std::string>> values,
                                std::size_t value_limit) {
  return read_keys(source, keys, values, value_limit);
}

ProfileStatus profile_write_keys(ByteSource& source, ByteSink& sink,
                                 std::span<const ProfileWriteItem> writes) {
  return write_keys(source, sink, writes);
}

std::optional<std::string> profile_read(std::string_view file_bytes, std::string_view section,
                                        std::string_view key) {
  TextSource source(file_bytes);
  const ProfileKey keys[] = {{section, key}};
  std::optional<std::string> values[1];
  read_keys(source, keys, values, kNoLimit);
  return std::move(values[0]);
}

std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value) {
  TextSource source(file_bytes);
  TextSink sink;
  const ProfileWriteItem writes[] = {{section, key, value}};
  if (write_keys(source, sink, writes) != ProfileStatus::ok) return std::nullopt;
  return std::move(sink.text);
}

}  // namespace zembra
