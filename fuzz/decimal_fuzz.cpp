// Any text through the decimal reader, and every pattern it gives back
// through the writer and the reader again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "fuzz_check.h"
#include "hex_text.h"

using namespace zembra;

namespace {

void check_width(std::string_view text, TPatternWidth width, char separator) {
  const PatternResult r = DecimalToPattern(text, width, separator);
  if (!r) {
    FUZZ_CHECK(r.error == ConvertError::not_a_number || r.error == ConvertError::too_large);
    return;
  }
  if (width == TPatternWidth::pw32) FUZZ_CHECK(r.pattern <= 0xFFFFFFFFu);
  FUZZ_CHECK(FormatPatternHex(r.pattern, width).size() ==
             static_cast<std::size_t>(DigitCount(width)));

  // A text that reads as a number is never an infinity or a NaN.
  const std::string decimal = PatternToDecimal(r.pattern, width);
  FUZZ_CHECK(decimal.size() <= kMaxDecimalLength);
  FUZZ_CHECK(decimal != "+INF" && decimal != "-INF" && decimal != "+NAN" && decimal != "-NAN");

  // What the writer shows reads back, with the same sign; the program's own
  // text never fails in the decimal field.
  const PatternResult again = DecimalToPattern(decimal, width, '.');
  FUZZ_CHECK(again.ok());
  const int sign_shift = width == TPatternWidth::pw32 ? 31 : 63;
  FUZZ_CHECK((again.pattern >> sign_shift) == (r.pattern >> sign_shift));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_width(text, TPatternWidth::pw32, '.');
  check_width(text, TPatternWidth::pw64, '.');
  check_width(text, TPatternWidth::pw64, ',');
  return 0;
}
