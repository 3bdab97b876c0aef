/*
 * Pins the exact decimal text produced for given bit patterns. The tables run hex through
 * ParseHexPattern and PatternToDecimal by way of decimal_of and check_all, covering rounding, the
 * limit on worked-out digits, the change to exponent layout, and special values. A separate loop
 * feeds 400000 pseudo-random conversions to the overload that fills a caller's buffer, and
 * well_formed judges only their shape. The half, bf16 and 80-bit formats go through the wide
 * parser and writer in a test of their own.
 */
#include "decimal_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hex_text.h"

namespace zembra {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// The hex is written most significant digit first, 8 digits for pw32 and 16 for pw64. Both
// pointers refer to string literals, so copying a row is cheap and leaves nothing to free.
struct Case {
  TPatternWidth width;
  const char* hex;
  const char* decimal;
};

std::string decimal_of(const Case& c) {
  const PatternResult p = ParseHexPattern(c.hex, c.width);
  // A failed parse is recorded but does not end the function, so the conversion below still runs.
  // When both checks fail for a row, the parse failure is the one to read first.
  EXPECT_TRUE(p.ok()) << c.hex;
  return PatternToDecimal(p.pattern, c.width);
}

void check_all(std::initializer_list<Case> cases) {
  // The left side is a std::string, so this compares characters rather than pointers. EXPECT
  // carries on after a mismatch, and one run reports every bad row by its hex.
  for (const auto& c : cases) EXPECT_EQ(decimal_of(c), c.decimal) << c.hex;
}

TEST(PatternToDecimal, Basic) {
  check_all({
      {pw32, "3F800000", "1.000000"},
      {pw32, "C0490FDB", "-3.141593"},
      {pw32, "3DCCCCCD", "0.100000"},
      {pw64, "3FF0000000000000", "1.000000"},
      {pw64, "400921F9F01B866E", "3.141590"},
      {pw64, "4024000000000000", "10.000000"},
  });
}

TEST(PatternToDecimal, RoundingAtTheSixthDecimal) {
  check_all({
      {pw32, "3C000000", "0.007812"},           // 0.0078125: a tie goes to the even digit
      {pw32, "3CC00000", "0.023438"},           // 0.0234375: a tie, up to the even digit
      {pw32, "3F7FFFFF", "1.000000"},           // 0.99999994 rounds across the point
      {pw64, "3EB0C6F7A0B5ED8D", "0.000001"},   // 1e-6
      {pw64, "3EA0C6F7A0B5ED8D", "0.000000"},   // 5e-7 lies just below the tie
      {pw64, "4023FFFFFFFFFFFF", "10.000000"},  // 9.999... rounds up to a new digit
  });
}

TEST(PatternToDecimal, NineteenDigitsWorkedOut) {
  // Digits after the 19th significant one are filled with zeros. 2^64 is 18446744073709551616: its
  // first 19 digits end in 161 and a 6 follows, so they round up to end in 162 and a 0 takes the
  // units place.
  check_all({
      {pw64, "42A674E79C5FE523", "12345678901234.568360"},
      {pw32, "60AD78EC", "100000002004087734270.000000"},        // just above 10^20: 20 digits
      {pw64, "43E0000000000000", "9223372036854775808.000000"},  // 2^63
      {pw64, "43F0000000000000",
       "18446744073709551620.000000"},  // 2^64: the 20th digit is not worked out
  });
}

TEST(PatternToDecimal, FractionShrinksFrom1E34AndExponentFrom1E40) {
  // Integer and fraction digits together stop at 40, so the fraction gives way as the integer part
  // grows: 35 + 5 for the first row, 39 + 1 for the second, 40 with no point for the third. A 41st
  // integer digit switches to the exponent layout.
  check_all({
      {pw64, "4733426172C74D82", "99999999999999996860000000000000000.00000"},
      {pw32, "7F7FFFFF", "340282346638528859800000000000000000000.0"},
      {pw64, "482D6329F1C35CA5", "5000000000000000152000000000000000000000"},
      {pw64, "483D6329F1C35CA5", "1.000000000000000030400000000000000000000e+40"},
      {pw64, "7FEFFFFFFFFFFFFF", "1.797693134862315708000000000000000000000e+308"},
      {pw64, "FFEFFFFFFFFFFFFF", "-1.797693134862315708000000000000000000000e+308"},
      {pw64, "54B249AD2594C37D", "1.000000000000000015900000000000000000000e+100"},
      {pw64, "5A827748F9301D32", "1.000000000000000075200000000000000000000e+128"},
  });
}

TEST(PatternToDecimal, TinyValuesAndZeros) {
  // The sign follows the sign bit even when every printed digit is zero, so 80000001 keeps its
  // minus.
  check_all({
      {pw32, "00000001", "0.000000"},
      {pw32, "80000000", "-0.000000"},
      {pw32, "80000001", "-0.000000"},
      {pw64, "0000000000000001", "0.000000"},
      {pw64, "8000000000000000", "-0.000000"},
      {pw64, "0000000000000000", "0.000000"},
      {pw64, "000FFFFFFFFFFFFF", "0.000000"},
  });
}

TEST(PatternToDecimal, InfinitiesAndNaNs) {
  check_all({
      {pw32, "7F800000", "+INF"},
      {pw32, "FF800000", "-INF"},
      {pw32, "7FC00000", "+NAN"},
      {pw32, "FFC00000", "-NAN"},
      {pw32, "7F800001", "+NAN"},  // signalling
      {pw32, "FFFFFFFF", "-NAN"},
      {pw64, "FFF0000000000000", "-INF"},
      {pw64, "7FF0000000000000", "+INF"},
      {pw64, "7FF8000000000000", "+NAN"},
      {pw64, "FFF0000000000001", "-NAN"},
  });
}

// Every text has one of the two layouts and at most 47 characters.
bool well_formed(const std::string& s) {
  if (s == "+INF" || s == "-INF" || s == "+NAN" || s == "-NAN") return true;
  if (s.size() > kMaxDecimalLength) return false;
  // An empty string is fine here: s[0] then reads the terminator, and the digit count below comes
  // out as 0 and is rejected.
  std::size_t i = s[0] == '-' ? 1 : 0;
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    // d.ddd(39)e+XX or e+XXX
    if (e != i + 41 || s[i + 1] != '.' || s[e + 1] != '+') return false;
    // Cannot wrap below zero, because the '+' found at e + 1 proves that the string has at least e
    // + 2 characters.
    const std::size_t exp_digits = s.size() - e - 2;
    return exp_digits == 2 || exp_digits == 3;
  }
  const std::size_t point = s.find('.');
  const std::size_t int_digits = (point == std::string::npos ? s.size() : point) - i;
  const std::size_t frac_digits = point == std::string::npos ? 0 : s.size() - point - 1;
  if (int_digits < 1 || int_digits > 40) return false;
  // The point is dropped only when the integer part uses up all 40 digits.
  if (point == std::string::npos) return int_digits == 40;
  return frac_digits >= 1 && frac_digits <= 6 && int_digits + frac_digits <= 40 + 6;
}

TEST(PatternToDecimal, LayoutHoldsForRandomPatterns) {
  std::uint64_t state = 12345;
  char buffer[kMaxDecimalLength + 8];
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, and the fixed seed makes a failure repeat on the next
    // run.
    state = state * 6364136223846793005u + 1442695040888963407u;
    for (const auto width : {pw32, pw64}) {
      // The single takes the upper half because the low bits of such a generator repeat after
      // short periods.
      const Pattern p = width == pw32 ? state >> 32 : state;
      std::memset(buffer, '#', sizeof buffer);
      const char* end = PatternToDecimal(p, width, buffer);
      ASSERT_LE(end - buffer, static_cast<std::ptrdiff_t>(kMaxDecimalLength));
      // The fill character must survive at end: the writer adds no terminator, which is why the
      // string below is built from a pointer range. The 8 spare bytes keep this read inside the
      // buffer even at full length.
      ASSERT_EQ(buffer[end - buffer], '#');
      const std::string s(static_cast<const char*>(buffer), end);
      ASSERT_TRUE(well_formed(s)) << FormatPatternHex(p, width) << " -> " << s;
    }
  }
}

// The same rules at the widths only zembra-cli has. The x87 and MPFR
// differentials cover the values; these rows pin the encodings that only the
// 80-bit format has and the four-digit exponent.
TEST(WidePatternToDecimal, EncodingsOfTheNewWidths) {
  struct WideCase {
    FloatFormat format;
    const char* hex;
    const char* decimal;
  } wide_cases[] = {
      {FloatFormat::bits16, "3C00", "1.000000"},
      {FloatFormat::bits16, "FC00", "-INF"},
      {FloatFormat::bf16, "7FC1", "+NAN"},
      {FloatFormat::bits80, "3FFF8000000000000000", "1.000000"},
      {FloatFormat::bits80, "7FFF8000000000000000", "+INF"},
      {FloatFormat::bits80, "FFFFC000000000000000", "-NAN"},
      // Unnormals, pseudo-infinities and pseudo-NaNs: a NaN of their sign.
      {FloatFormat::bits80, "3FFF0000000000000000", "+NAN"},
      {FloatFormat::bits80, "FFFF0000000000000000", "-NAN"},
      {FloatFormat::bits80, "7FFF4000000000000000", "+NAN"},
      // A pseudo-denormal has the value of its bits: 2^-16382.
      {FloatFormat::bits80, "00008000000000000000", "0.000000"},
      // The nearest value to 10^1000: an exponent of four digits.
      {FloatFormat::bits80, "4CF8F38DB1F9DD3DAC06",
       "1.000000000000000000000000000000000000000e+1000"},
      {FloatFormat::bits80, "7FFEFFFFFFFFFFFFFFFF",
       "1.189731495357231765000000000000000000000e+4932"},
  };
  for (const auto& c : wide_cases) {
    const WidePatternResult p = ParseWideHex(c.hex, c.format);
    // Stops at the first row that does not parse, so the writer is never given a pattern from a
    // failed parse.
    ASSERT_TRUE(p.ok()) << c.hex;
    EXPECT_EQ(WidePatternToDecimal(p.pattern, c.format), c.decimal) << c.hex;
  }
}

}  // namespace
}  // namespace zembra
