// Any text through the decimal reader, and every pattern it gives back
// through the writer and the reader again. The same text condensed (as the
// command-line tool condenses lines too long to hold) reads exactly as the
// text itself, at every width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal_condenser.h"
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

// The text fed to the condenser in pieces of `piece` characters; its result,
// or the failure it already knows, must be the reader's result for the whole
// text: the same pattern, or the same error. binary32 and binary64 are
// DecimalToPattern's own results.
void check_condensed(std::string_view text, char separator, std::size_t piece) {
  DecimalCondenser condenser(separator);
  condenser.Reset();
  for (std::size_t at = 0; at < text.size(); at += piece) condenser.Feed(text.substr(at, piece));
  const DecimalCondenser::Result condensed = condenser.Finish();
  for (const FloatFormat format : {FloatFormat::bits16, FloatFormat::bf16, FloatFormat::bits32,
                                   FloatFormat::bits64, FloatFormat::bits80}) {
    const WidePatternResult direct = DecimalToWidePattern(text, format, separator);
    if (condensed.error != ConvertError::none) {
      FUZZ_CHECK(direct.error == condensed.error);
      continue;
    }
    const WidePatternResult through = DecimalToWidePattern(condensed.text, format, separator);
    FUZZ_CHECK(through.error == direct.error);
    FUZZ_CHECK(through.pattern == direct.pattern);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_width(text, TPatternWidth::pw32, '.');
  check_width(text, TPatternWidth::pw64, '.');
  check_width(text, TPatternWidth::pw64, ',');
  // Pieces of one character and of a length taken from the text, so that
  // every state of the condenser meets a piece's end.
  check_condensed(text, '.', 1);
  check_condensed(text, ',', size % 13 + 2);
  return 0;
}
