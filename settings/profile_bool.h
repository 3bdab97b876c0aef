// Reading an option value of the settings file as a boolean: the value is read
// as a 32-bit integer, and any integer but 0 is true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zembra {

// The reader of a value looks at no more than this many characters of it; the
// rest is cut off before the value is read.
inline constexpr std::size_t kProfileValueLimit = 2047;

// Reads `text` as a 32-bit integer, all of it:
// - leading blanks (0x20 only) are skipped; nothing else is trimmed;
// - hexadecimal: "$", "x", "X", "0x" or "0X", then at least one digit 0-9,
//   A-F, a-f up to the end; the value must fit in 32 bits (leading zeros are
//   free) and its bits are taken as they are, so FFFFFFFF is -1; no sign may
//   stand before the prefix;
// - decimal: an optional "+" or "-", then at least one digit up to the end;
//   the value must lie in -2147483647..2147483647 (-2147483648 fails).
// Returns nullopt for the empty text and for any other character anywhere (a
// letter, a point, a blank between or after the digits, a sign alone).
// Does not throw or allocate.
std::optional<std::int32_t> parse_profile_int(std::string_view text) noexcept;

// The boolean of a value text as the settings file is read: the first
// kProfileValueLimit characters of `value` are taken and read by
// parse_profile_int: 0 is false, any other integer true. A text that does not
// read (also the empty text, for a missing key) gives `default_value`.
// Does not throw or allocate.
bool read_profile_bool(std::string_view value, bool default_value) noexcept;

}  // namespace zembra
