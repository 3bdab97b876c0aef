// Any text through the hexadecimal reader; every pattern of the input's bytes
// through the writer, whose text must keep to its layouts and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "fuzz_check.h"
#include "hex_text.h"

using namespace zembra;

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The two layouts of the decimal text, or one of the four special texts.
bool well_formed(const std::string& s) {
  if (s == "+INF" || s == "-INF" || s == "+NAN" || s == "-NAN") return true;
  if (s.empty() || s.size() > kMaxDecimalLength) return false;
  const std::size_t start = s[0] == '-' ? 1 : 0;
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    if (e != start + 41 || s[start + 1] != '.' || e + 2 >= s.size() || s[e + 1] != '+')
      return false;
    for (std::size_t i = start; i < e; ++i) {
      if (i != start + 1 && !is_digit(s[i])) return false;
    }
    const std::size_t exponent_digits = s.size() - e - 2;
    return exponent_digits == 2 || exponent_digits == 3;
  }
  const std::size_t point = s.find('.');
  const std::size_t int_digits = (point == std::string::npos ? s.size() : point) - start;
  for (std::size_t i = start; i < s.size(); ++i) {
    if (i != point && !is_digit(s[i])) return false;
  }
  if (point == std::string::npos) return int_digits == 40;
  const std::size_t frac_digits = s.size() - point - 1;
  if (int_digits < 1 || int_digits > 39 || frac_digits < 1) return false;
  return int_digits <= 34 ? frac_digits == 6 : frac_digits == 40 - int_digits;
}

void check_pattern(Pattern p, TPatternWidth width) {
  const std::string decimal = PatternToDecimal(p, width);
  FUZZ_CHECK(well_formed(decimal));
  const int sign_shift = width == TPatternWidth::pw32 ? 31 : 63;
  FUZZ_CHECK((decimal[0] == '-') == (((p >> sign_shift) & 1u) != 0));
  if (decimal[1] == 'I' || decimal[1] == 'N') return;
  const PatternResult back = DecimalToPattern(decimal, width);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK((back.pattern >> sign_shift) == ((p >> sign_shift) & 1u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto width : {TPatternWidth::pw32, TPatternWidth::pw64}) {
    const PatternResult r = ParseHexPattern(text, width);
    const auto digits = static_cast<std::size_t>(DigitCount(width));
    FUZZ_CHECK((r.error == ConvertError::wrong_length) == (size != digits));
    if (r) {
      // Reading then formatting gives the text back, upper-cased.
      const std::string hex = FormatPatternHex(r.pattern, width);
      for (std::size_t i = 0; i < digits; ++i) FUZZ_CHECK(hex[i] == upper(text[i]));
    }
  }
  // The input's first bytes as patterns of both widths.
  std::uint64_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  check_pattern(bits, TPatternWidth::pw64);
  check_pattern(bits & 0xFFFFFFFFu, TPatternWidth::pw32);
  return 0;
}
