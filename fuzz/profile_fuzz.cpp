// Any bytes as a settings file: write a key, read it back, and check that no
// line the write did not touch has changed. The first input byte also picks
// values for the boolean reader.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "profile_bool.h"
#include "profile_text.h"

using namespace zembra;

namespace {

// Lines with their line ends: LF, CRLF or a CR alone.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Lines of `after` that are not in `before`, and the other way round, once
// the common first and last lines are set aside.
void check_untouched_lines_kept(std::string_view before, std::string_view after) {
  const auto a = split_lines(before);
  const auto b = split_lines(after);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  // One line replaced, or a last line given its line end and up to two lines
  // (a section and a key) added.
  FUZZ_CHECK(a.size() - prefix - suffix <= 1);
  FUZZ_CHECK(b.size() - prefix - suffix <= 3);
}

constexpr std::string_view kSections[] = {"OPTION", "Zembra", "option", "x"};
constexpr std::string_view kKeys[] = {"OPT_01", "OPT_02", "OPT_03", "Version"};
constexpr std::string_view kValues[] = {"0", "1", "1.1b", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const unsigned pick = size > 0 ? data[0] : 0u;
  const std::string_view section = kSections[pick & 3u];
  const std::string_view key = kKeys[(pick >> 2) & 3u];
  const std::string_view value = kValues[(pick >> 4) & 3u];
  const std::string_view other_key = kKeys[((pick >> 2) + 1) & 3u];

  const auto other_before = profile_read(bytes, section, other_key);
  const std::optional<std::string> written = profile_write(bytes, section, key, value);
  if (written) {
    const auto read_back = profile_read(*written, section, key);
    FUZZ_CHECK(read_back.has_value() && *read_back == value);
    FUZZ_CHECK(profile_read(*written, section, other_key) == other_before);
    // A UTF-16 file stays one: its lines are checked by the tests.
    const bool utf16 = bytes.starts_with("\xFF\xFE");
    FUZZ_CHECK(utf16 == written->starts_with("\xFF\xFE"));
    if (!utf16) check_untouched_lines_kept(bytes, *written);
    // Writing the same value again changes nothing.
    FUZZ_CHECK(profile_write(*written, section, key, value) == written);
  } else {
    // A file in an encoding that is not read: nothing is found in it either.
    FUZZ_CHECK(!other_before && !profile_read(bytes, section, key));
  }

  // The boolean reader: a value that reads as an integer gives the same
  // answer whatever the default; one that does not gives the default.
  const auto integer = parse_profile_int(bytes.substr(0, kProfileValueLimit));
  const bool with_true = read_profile_bool(bytes, true);
  const bool with_false = read_profile_bool(bytes, false);
  if (integer) {
    FUZZ_CHECK(with_true == (*integer != 0) && with_false == with_true);
  } else {
    FUZZ_CHECK(with_true && !with_false);
  }
  return 0;
}
