// The condensed form of a long decimal text must read exactly as the text.
#include "decimal_condenser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decimal_reader.h"

namespace zembra {
namespace {

// Checks that `text`, condensed piece by piece, gives the reader's result in
// both widths: the same pattern, or a failure.
void expect_same_reading(const std::string& text, char separator = '.') {
  DecimalCondenser condenser(separator);
  condenser.Reset();
  for (std::size_t at = 0; at < text.size(); at += 5)
    condenser.Feed(std::string_view(text).substr(at, 5));
  const DecimalCondenser::Result condensed = condenser.Finish();
  EXPECT_LE(condensed.text.size(), 10200u);
  for (const TPatternWidth width : {TPatternWidth::pw32, TPatternWidth::pw64}) {
    const PatternResult direct = DecimalToPattern(text, width, separator);
    const PatternResult through = condensed.error != ConvertError::none
                                      ? PatternResult{0, condensed.error}
                                      : DecimalToPattern(condensed.text, width, separator);
    const std::string shown =
        text.size() > 80 ? text.substr(0, 40) + "..." + text.substr(text.size() - 40) : text;
    EXPECT_EQ(direct.ok(), through.ok()) << shown << " condensed " << condensed.text.substr(0, 80);
    if (direct.ok() && through.ok()) {
      EXPECT_EQ(direct.pattern, through.pattern) << shown;
    }
  }
}

TEST(DecimalCondenser, LongTextsReadAsTheyWould) {
  const std::string zeros(6000, '0');
  const std::string blanks(6000, ' ');
  const std::string cases[] = {
      blanks + "-1.5" + blanks,
      zeros + "1.5",
      "1." + zeros,
      "1" + zeros.substr(0, 4000) + "E-4000",
      "0." + zeros.substr(0, 4000) + "1E4000",
      "0." + std::string(5119, '0') + "1",   // scale -5120: zero
      "-0." + std::string(5118, '0') + "1",  // scale -5119
      "0." + std::string(5118, '0') + "1E4999",
      "1E" + zeros + "5",  // leading zeros in the exponent
      "1E-" + zeros + "45",
      "1E" + zeros + "5000",  // a digit left over
      // Past 5000 significant digits the accumulator has overflowed, even when
      // the scale would bring the value down.
      "1" + zeros + "E-4999",
      "0." + zeros + zeros + "1" + zeros,
      "." + zeros,
      "-." + zeros + "E",
      std::string(4931, '9'),  // the accumulator near its limit
      std::string(4932, '9'),
      std::string(4933, '9'),
      "1" + zeros + "x",
      blanks + "1" + blanks + "1",
  };
  for (const auto& text : cases) expect_same_reading(text);
}

TEST(DecimalCondenser, RandomTextsReadAsTheyWould) {
  std::mt19937 rng(7);
  auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  auto count = [&](int most) { return std::uniform_int_distribution(0, most)(rng); };
  for (int i = 0; i < 20000; ++i) {
    std::string text(static_cast<std::size_t>(count(1) * count(3)), ' ');
    if (count(2) == 0) text += pick("+-");
    for (int n = count(30); n > 0; --n) text += pick("00000123456789");
    if (count(2) != 0) text += pick(".,");
    for (int n = count(30); n > 0; --n) text += pick("0000123456789");
    if (count(1) != 0) {
      text += pick("Ee");
      if (count(1) != 0) text += pick("+-");
      for (int n = count(5); n > 0; --n) text += pick("0001234567899");
    }
    text.append(static_cast<std::size_t>(count(1) * count(3)), ' ');
    if (!text.empty() && count(15) == 0) {
      text[std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng)] = pick(" .E-x");
    }
    expect_same_reading(text, i % 4 == 0 ? ',' : '.');
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zembra
