/*
 * Checks both directions between a bit pattern and its hexadecimal text. The formatting tests fix
 * the digit count, case and word order, and the parsing tests fix which texts are accepted and
 * which error each rejected one gives. The last test feeds the formatter's output to the parser,
 * so the two must agree on width and digit order. Tables drive most tests, and each loop streams
 * something from its row so that a failure can be traced to it.
 */
#include "hex_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zembra {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// A pattern built from its fields says more than a literal.
constexpr Pattern bits64(unsigned sign, unsigned exponent, std::uint64_t fraction) {
  // The fields are shifted and not masked, so exponent must fit in 11 bits and fraction in 52, or
  // they spill into the field above. For example, bits64(1, 2047, 1) is FFF0000000000001.
  return (Pattern{sign} << 63) | (Pattern{exponent} << 52) | fraction;
}

struct FormatCase {
  Pattern pattern;
  TPatternWidth width;
  const char* text;
};

TEST(FormatPatternHex, ZeroPaddedUpperCaseFullWidth) {
  const FormatCase cases[] = {
      {0, pw32, "00000000"},
      {0x3F800000, pw32, "3F800000"},
      {0xABCDEF01, pw32, "ABCDEF01"},
      {0x1, pw32, "00000001"},
      {0xFFFFFFFF3F800000, pw32, "3F800000"},  // only the low 32 bits are a pw32 pattern
      {0, pw64, "0000000000000000"},
      {bits64(0, 1023, 0), pw64, "3FF0000000000000"},
      {bits64(1, 0, 1), pw64, "8000000000000001"},
      {0x0123456789ABCDEF, pw64, "0123456789ABCDEF"},
      {~Pattern{0}, pw64, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPatternHex(c.pattern, c.width), c.text) << c.pattern;
  }
}

// Every digit value in each format, and the 80-bit pattern's two words in
// their order.
TEST(FormatWideHex, EveryFormatsDigitsInOrder) {
  // WidePattern takes its low 64-bit word first, while the text shows the high word first:
  // {0x0123456789ABCDEF, 0xFEDC} reads as FEDC followed by the sixteen low digits, twenty in all.
  const struct {
    WidePattern pattern;
    FloatFormat format;
    const char* text;
  } cases[] = {
      {{0xABCD, 0}, FloatFormat::bits16, "ABCD"},
      {{0x3F80, 0}, FloatFormat::bf16, "3F80"},
      {{0x89ABCDEF, 0}, FloatFormat::bits32, "89ABCDEF"},
      {{0x01234567, 0}, FloatFormat::bits32, "01234567"},
      {{0xFEDCBA9876543210, 0}, FloatFormat::bits64, "FEDCBA9876543210"},
      {{0x0123456789ABCDEF, 0xFEDC}, FloatFormat::bits80, "FEDC0123456789ABCDEF"},
      {{0x8000000000000000, 0x3FFF}, FloatFormat::bits80, "3FFF8000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWideHex(c.pattern, c.format), c.text) << c.text;
  }
}

TEST(FormatPatternHex, BufferFormWritesExactlyTheDigits) {
  char buffer[20];
  // '#' is no hexadecimal digit, so a byte the formatter leaves alone can be told from one it
  // wrote.
  std::fill(std::begin(buffer), std::end(buffer), '#');
  char* end = FormatPatternHex(0x3F800000, pw32, buffer);
  EXPECT_EQ(end - buffer, 8);
  // A terminating NUL or a ninth digit would have overwritten this filler.
  EXPECT_EQ(buffer[8], '#');
  end = FormatPatternHex(0x400921F9F01B866E, pw64, buffer);
  // The returned end bounds the string, since the buffer form is not expected to terminate its
  // output.
  EXPECT_EQ(std::string(buffer, end), "400921F9F01B866E");
}

// The acceptance test compares both error and pattern. The rejection test compares only the error,
// so the pattern column of its rows has no effect.
struct ParseCase {
  const char* text;
  TPatternWidth width;
  ConvertError error;
  Pattern pattern;
};

TEST(ParseHexPattern, AcceptsExactlyTheWidthsDigitsOfEitherCase) {
  const ParseCase cases[] = {
      {"3F800000", pw32, ConvertError::none, 0x3F800000},
      {"3f800000", pw32, ConvertError::none, 0x3F800000},
      {"FFFFFFFF", pw32, ConvertError::none, 0xFFFFFFFF},
      {"80000000", pw32, ConvertError::none, 0x80000000},
      {"3FF0000000000000", pw64, ConvertError::none, bits64(0, 1023, 0)},
      {"fff0000000000001", pw64, ConvertError::none, bits64(1, 2047, 1)},
      {"0123456789abcdef", pw64, ConvertError::none, 0x0123456789ABCDEF},
  };
  for (const auto& c : cases) {
    const PatternResult r = ParseHexPattern(c.text, c.width);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.pattern, c.pattern) << c.text;
  }
}

TEST(ParseHexPattern, RejectsWithTheReason) {
  // Each not_hex_digit row has exactly the length its width asks for, so only the character can be
  // at fault. "0x3F8000", for instance, is eight characters long and fails on the x, not on its
  // length.
  const ParseCase cases[] = {
      {"", pw32, ConvertError::wrong_length, 0},
      {"3F80000", pw32, ConvertError::wrong_length, 0},
      {"3F8000000", pw32, ConvertError::wrong_length, 0},
      {"3FF0000000000000", pw32, ConvertError::wrong_length, 0},  // a 64-bit text in 32-bit mode
      {"3F800000", pw64, ConvertError::wrong_length, 0},
      {"3F80000G", pw32, ConvertError::not_hex_digit, 0},
      {" 3F80000", pw32, ConvertError::not_hex_digit, 0},
      {"-3F80000", pw32, ConvertError::not_hex_digit, 0},
      {"+3F80000", pw32, ConvertError::not_hex_digit, 0},
      {"$3F80000", pw32, ConvertError::not_hex_digit, 0},
      {"0x3F8000", pw32, ConvertError::not_hex_digit, 0},
      {"3FF000000000000 ", pw64, ConvertError::not_hex_digit, 0},
      {"3FF00000 0000000", pw64, ConvertError::not_hex_digit, 0},
      {"3FF0000000000-00", pw64, ConvertError::not_hex_digit, 0},
  };
  for (const auto& c : cases) {
    const PatternResult r = ParseHexPattern(c.text, c.width);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

TEST(ParseHexPattern, RejectsNonAsciiAndNulBytes) {
  // The explicit length of 8 keeps the NUL inside the string; without it the text would end after
  // "3F80" and test the length instead. The literal is split because an octal escape takes up to
  // three digits and would swallow the zeros after it. The hexadecimal escape below is split from
  // "F8000" for the same reason.
  EXPECT_EQ(ParseHexPattern(std::string("3F80\0"
                                        "000",
                                        8),
                            pw32)
                .error,
            ConvertError::not_hex_digit);
  // A full-width digit is three bytes in UTF-8; eight bytes in all, one of them not a digit.
  EXPECT_EQ(ParseHexPattern("\xEF\xBC\x93"
                            "F8000",
                            pw32)
                .error,
            ConvertError::not_hex_digit);
}

TEST(ParseHexPattern, RoundTripsEveryFormattedPattern) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 10000; ++i) {
    // A linear congruential step, reduced modulo 2^64 by unsigned wraparound. The fixed starting
    // state makes every run test the same patterns.
    state = state * 6364136223846793005u + 1442695040888963407u;
    const Pattern p64 = state;
    // The upper half is taken because the low bits of such a generator repeat with short periods.
    // It also leaves a value that fits in 32 bits, so the parsed result can equal it.
    const Pattern p32 = state >> 32;
    EXPECT_EQ(ParseHexPattern(FormatPatternHex(p64, pw64), pw64).pattern, p64);
    EXPECT_EQ(ParseHexPattern(FormatPatternHex(p32, pw32), pw32).pattern, p32);
  }
}

}  // namespace
}  // namespace zembra
