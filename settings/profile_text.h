// The text of a private-profile (INI) file, read and written one key at a
// time. Text in, text out: no file is touched here (see profile_file.h).
//
// Encodings, told apart by the first bytes of the file only:
// - UTF-16 little-endian: the file starts with its byte-order mark FF FE (and
//   not FF FE 00 00). It is read and written in UTF-16LE, the mark kept;
//   names and values are compared and returned in UTF-8.
// - Encodings that are not read: a file that starts with the byte-order mark
//   of UTF-16 big-endian (FE FF), UTF-32 little-endian (FF FE 00 00) or UTF-32
//   big-endian (00 00 FE FF), and a UTF-16LE file that is not valid UTF-16 (an
//   odd number of bytes, a surrogate without its pair), which could not be
//   written back as it was. Nothing is found in such a file, and a write is
//   refused, so the file stays byte for byte as it is.
// - Every other file is bytes, read and written as they are: ASCII, UTF-8
//   with or without its byte-order mark EF BB BF (skipped), Latin-1, Shift-JIS
//   or any other encoding in which ASCII characters are ASCII bytes. NUL and
//   non-ASCII bytes are kept and compared as they are. (A UTF-16 file without
//   its mark is bytes too, as the Windows profile functions take it.)
//
// How a file is read:
// - Lines end in LF, CRLF or a CR alone.
// - Blanks are space and tab. They are ignored around section names, key
//   names and values.
// - A section line is a line whose first non-blank character is "[" and that
//   holds a "]" after it; the name is what stands between the "[" and the
//   first "]", and anything after that "]" is ignored. A line that starts
//   with "[" but has no "]" is no section line, nor a key line.
// - A comment line is one whose first non-blank character is ";" or "#".
// - A key line is any other line with a "=": the key is the text before the
//   first "=", the value the text after it. There are no comments at the end
//   of a key line: "A=1 ; on" has the value "1 ; on".
// - A value enclosed in a pair of the same quote, "..." or '...', is read
//   without the two quotes; quotes anywhere else are part of the value.
// - Lines without "=" (and not section, comment or blank lines) are ignored.
//   Key lines before the first section line belong to no section and are
//   never found.
// - Section and key names match without regard to the case of ASCII letters.
// - Duplicate sections count as one: a key is looked for in every section of
//   the name, in file order. Of duplicate keys, the first one counts.
//
// How a file is written:
// - Every line that a write does not touch stays byte for byte as it was.
// - A key that is found (the one a read would give) gets its new value in its
//   own line: the text up to and including the "=" and the blanks after it is
//   kept, the rest of the line before its line end is replaced.
// - A missing key is added in the first section of the name, after the last
//   line of that section that is neither blank nor a comment; a missing
//   section is added at the end of the file, with the key under it. No blank
//   line is put before a new section.
// - New lines end like the first line of the file (CRLF, LF or CR; LF when
//   the file has no line end yet), save that a new line ends in CRLF where a
//   CR of its own would run into the LF of the line after it (a file that
//   mixes CR and LF line ends). A last line without a line end gets one when
//   a line has to follow it.
//
// Files are read and written as streams, a piece at a time: memory stays the
// same whatever the size of the file. A line is kept only up to a bounded
// length: a name longer than kProfileNameLimit matches no name, and a read
// keeps a value's first `value_limit` bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zembra {

// The longest section or key name that can match.
inline constexpr std::size_t kProfileNameLimit = 256;

// Where a profile is read from: its bytes in pieces, from the start.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: the count, 0 at the end, nullopt on error.
  virtual std::optional<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // Back to the first byte.
  virtual bool Rewind() = 0;
};

// Where a profile is written to.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

struct ProfileKey {
  std::string_view section;
  std::string_view key;
};

struct ProfileWriteItem {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

enum class ProfileStatus {
  ok,
  unread,  // the file is in an encoding that is not read (see above)
  failed,  // the source could not be read or the sink not written
};

// The values of `keys` in the profile read from `source`, into `values` (one
// per key): nullopt for a key that is missing; each value as profile_read
// gives it, cut to its first `value_limit` bytes. Reads the source once, to
// its end or until every key has been found. With any status but ok every
// value is nullopt.
ProfileStatus profile_read_keys(ByteSource& source, std::span<const ProfileKey> keys,
                                std::span<std::optional<std::string>> values,
                                std::size_t value_limit);

// The profile read from `source` with the `writes` made in their order, as if
// by profile_write one after the other, written to `sink`: reads the source
// twice (from the start each time), never holds more than a piece of it.
// Nothing is written to `sink` unless the first reading finds the file in an
// encoding that is read; a failure after that leaves `sink` with part of the
// file, to be thrown away.
ProfileStatus profile_write_keys(ByteSource& source, ByteSink& sink,
                                 std::span<const ProfileWriteItem> writes);

// The value of `key` in `section` of the profile text `file_bytes`, by the
// rules above: blanks around it removed, a pair of enclosing quotes removed;
// the empty text for a key with nothing after "=". Returns nullopt when the
// section or the key is missing, or the file is in an encoding that is not
// read. Throws only std::bad_alloc.
std::optional<std::string> profile_read(std::string_view file_bytes, std::string_view section,
                                        std::string_view key);

// The profile text `file_bytes` with `key` in `section` set to `value`, by
// the rules above, in the file's own encoding. The names and the value must
// not hold a line end, the section name no "]" and the key name no "=", and
// neither name may have blanks at its ends or be empty; the value reads back
// unchanged unless it has blanks at its ends or is enclosed in quotes.
// Returns nullopt, and writes nothing, when the file is in an encoding that is
// not read, or it is UTF-16 and a name or the value is not valid UTF-8.
// Throws only std::bad_alloc.
std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value);

}  // namespace zembra
