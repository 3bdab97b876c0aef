#include "decimal_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hex_text.h"
#include "read_extended.h"

namespace zembra {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// Expected hexadecimal text for each width, or nullptr for a failure.
struct Case {
  std::string text;
  const char* p32;
  const char* p64;
};

std::string show(const PatternResult& r, TPatternWidth width) {
  return r ? FormatPatternHex(r.pattern, width) : std::string("failure");
}

void check(const Case& c) {
  EXPECT_EQ(show(DecimalToPattern(c.text, pw32), pw32), c.p32 ? c.p32 : "failure")
      << "pw32 \"" << c.text << '"';
  EXPECT_EQ(show(DecimalToPattern(c.text, pw64), pw64), c.p64 ? c.p64 : "failure")
      << "pw64 \"" << c.text << '"';
}

TEST(DecimalToPattern, Basic) {
  const Case cases[] = {
      {"1", "3F800000", "3FF0000000000000"},
      {"1.5", "3FC00000", "3FF8000000000000"},
      {"0.1", "3DCCCCCD", "3FB999999999999A"},
      {"-0.1", "BDCCCCCD", "BFB999999999999A"},
      {"12E-1", "3F99999A", "3FF3333333333333"},
      {"3.14159", "40490FD0", "400921F9F01B866E"},
      {"16777217", "4B800000", "4170000010000000"},
      {"+2", "40000000", "4000000000000000"},
      {"1e1", "41200000", "4024000000000000"},
      {"0001.2500e+0001", "41480000", "4029000000000000"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DecimalToPattern, ZerosAndSigns) {
  const Case cases[] = {
      {"0", "00000000", "0000000000000000"},          {"-0", "80000000", "8000000000000000"},
      {".", "00000000", "0000000000000000"},          {"-.", "80000000", "8000000000000000"},
      {"+.", "00000000", "0000000000000000"},         {"0E4999", "00000000", "0000000000000000"},
      {"-0.000E-20", "80000000", "8000000000000000"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DecimalToPattern, LenientSyntax) {
  const Case cases[] = {
      {"1E", "3F800000", "3FF0000000000000"},  // no exponent digits: exponent 0
      {"1E+", "3F800000", "3FF0000000000000"},
      {"1E-", "3F800000", "3FF0000000000000"},
      {"5.", "40A00000", "4014000000000000"},
      {".5", "3F000000", "3FE0000000000000"},
      {"   12.5   ", "41480000", "4029000000000000"},
      {"1E0000000000000000001", "41200000", "4024000000000000"},  // leading exponent zeros
  };
  for (const auto& c : cases) check(c);
}

TEST(DecimalToPattern, Subnormal) {
  const Case cases[] = {
      {"1E-45", "00000001", "3696D601AD376AB9"},
      {"7E-46", "00000000", "368FF868BF4D956A"},  // rounded to double first, then to single
      {"1E-40", "000116C2", "37A16C262777579C"},
      {"1E-320", "00000000", "00000000000007E8"},
      {"-1E-400", "80000000", "8000000000000000"},
      {"1E-4999", "00000000", "0000000000000000"},
      {"4.9406564584124654E-324", "00000000", "0000000000000001"},
      {"2.4703282292062328E-324", "00000000", "0000000000000001"},  // above the tie
      {"2.4703282292062327E-324", "00000000", "0000000000000000"},  // below the tie
  };
  for (const auto& c : cases) check(c);
}

TEST(DecimalToPattern, OverflowBorders) {
  const Case cases[] = {
      {"1E39", nullptr, "48078287F49C4A1D"},
      {"3.4028235677973362E38", "7F7FFFFF", "47EFFFFFEFFFFFFF"},
      {"3.4028235677973366E38", nullptr, "47EFFFFFF0000000"},
      {"-3.4028235677973366E38", nullptr, "C7EFFFFFF0000000"},
      {"1.7976931348623158E308", nullptr, "7FEFFFFFFFFFFFFF"},
      {"1.797693134862315808E308", nullptr, nullptr},
      {"-1.797693134862315808E308", nullptr, nullptr},
      {"1E309", nullptr, nullptr},
      {"1E4999", nullptr, nullptr},
      {"1E0500", nullptr, nullptr},  // exponent read in full, fails at the narrowing
  };
  for (const auto& c : cases) check(c);
}

// The extended-precision steps round differently from a correctly rounding
// parser for these; the program's answer is the extended one.
TEST(DecimalToPattern, NotTheNearestDouble) {
  const Case cases[] = {
      {"83E25", "6C2BA3D6", "4585747AB143E354"},
      {"37E46", nullptr, "49D033D7ECA0ADEE"},
      {"21990E-46", "00000621", "374885090CDCE0B8"},
      {"0.7410373391926476371717", "3F3DB4A0", "3FE7B693F01E5020"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DecimalToPattern, ScalePowerOfMinus5120OrBelowIsZero) {
  const std::string zeros(5120, '0');
  check({"0." + zeros + "1", "00000000", "0000000000000000"});
  check({"-0." + zeros + "1", "80000000", "8000000000000000"});
  // One zero fewer: the power is -5120 still (5120 fraction digits).
  check({"0." + std::string(5119, '0') + "1", "00000000", "0000000000000000"});
  // The exponent and the fraction digits add up; the digits do not matter.
  check({"0." + std::string(200, '0') + "9999E-4999", "00000000", "0000000000000000"});
  check({"99999" + std::string(5000, '9') + "E-4999", nullptr, nullptr});
}

TEST(DecimalToPattern, LongMantissas) {
  // 1 followed by 400 zeros and a fraction of 4000 nines: a value of 1E400.
  check({"1" + std::string(400, '0') + "." + std::string(4000, '9'), nullptr, nullptr});
  // A thousand-digit 0.333... rounds in extended steps, then to double.
  check({"0." + std::string(1000, '3'), "3EAAAAAB", "3FD5555555555555"});
  // Digits past 2^64 are accumulated in extended precision.
  check({"18446744073709551616", "5F800000", "43F0000000000000"});
  check({"18446744073709551617", "5F800000", "43F0000000000000"});
}

struct Failure {
  std::string text;
  ConvertError error;
};

TEST(DecimalToPattern, FailsWithTheReason) {
  const Failure cases[] = {
      {"", ConvertError::not_a_number},
      {"   ", ConvertError::not_a_number},
      {"E5", ConvertError::not_a_number},
      {"-", ConvertError::not_a_number},
      {"+", ConvertError::not_a_number},
      {"- 1", ConvertError::not_a_number},
      {"1 2", ConvertError::not_a_number},
      {"1.2.3", ConvertError::not_a_number},
      {"1,5", ConvertError::not_a_number},
      {"0X10", ConvertError::not_a_number},
      {"1E 5", ConvertError::not_a_number},
      {"INF", ConvertError::not_a_number},
      {"NAN", ConvertError::not_a_number},
      {"1E5000", ConvertError::not_a_number},  // the exponent stops at 500, a digit is left
      {"\t1", ConvertError::not_a_number},     // only 0x20 is a blank
      {"1X", ConvertError::not_a_number},
      {"--1", ConvertError::not_a_number},
      {"1E--1", ConvertError::not_a_number},
      {std::string("1\0", 2), ConvertError::not_a_number},
      {"1E4933", ConvertError::too_large},
      {"1" + std::string(4933, '0'), ConvertError::too_large},
      {"1E309", ConvertError::too_large},
      // Syntax is judged before size.
      {"1" + std::string(5000, '0') + "X", ConvertError::not_a_number},
  };
  for (const auto& c : cases) {
    for (const auto width : {pw32, pw64}) {
      EXPECT_EQ(DecimalToPattern(c.text, width).error, c.error)
          << '"' << c.text.substr(0, 40) << '"';
    }
  }
  EXPECT_EQ(DecimalToPattern("1E39", pw32).error, ConvertError::too_large);
}

TEST(DecimalToPattern, SeparatorComesFromTheCaller) {
  EXPECT_EQ(show(DecimalToPattern("1,5", pw32, ','), pw32), "3FC00000");
  EXPECT_EQ(DecimalToPattern("1.5", pw32, ',').error, ConvertError::not_a_number);
  EXPECT_EQ(show(DecimalToPattern("-,", pw32, ','), pw32), "80000000");
}

TEST(ReadDecimalExtended, ExtendedRangeBorders) {
  // The largest extended value is about 1.18973149535723176502E4932.
  EXPECT_TRUE(ReadDecimalExtended("1.1E4932").ok());
  EXPECT_EQ(ReadDecimalExtended("1.2E4932").error, ConvertError::too_large);
  EXPECT_EQ(ReadDecimalExtended("-1.2E4932").error, ConvertError::too_large);
  EXPECT_EQ(ReadDecimalExtended("12" + std::string(4931, '0')).error, ConvertError::too_large);
  EXPECT_TRUE(ReadDecimalExtended("11" + std::string(4931, '0')).ok());
  // The smallest subnormal extended value, 2^-16445, is about 3.6452E-4951.
  const ExtendedResult tiny = ReadDecimalExtended("3.6452E-4951");
  ASSERT_TRUE(tiny.ok());
  EXPECT_EQ(tiny.value.significand, 1u);
  EXPECT_EQ(tiny.value.biased_exponent(), 0);
  EXPECT_TRUE(ReadDecimalExtended("1E-4960").value.is_zero());
}

// Mantissas below 2^64 with powers below 10^512 take a straight-line road;
// it must give what the general road (read in extended, then narrow) gives,
// also at the double's borders.
TEST(DecimalToPattern, ShortRoadAgreesWithTheGeneralRoad) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 300000; ++i) {
    const int digits = static_cast<int>(rng() % 20) + 1;
    std::string text = rng() % 2 ? "-" : "";
    std::string mantissa;
    for (int k = 0; k < digits; ++k) mantissa.push_back(static_cast<char>('0' + rng() % 10));
    const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
    text += mantissa.substr(0, static_cast<std::size_t>(point)) + "." +
            mantissa.substr(static_cast<std::size_t>(point));
    // Mostly small powers, some out to the borders of the double and beyond.
    const int power =
        i % 4 == 0 ? static_cast<int>(rng() % 1101) - 550 : static_cast<int>(rng() % 61) - 30;
    text += "E" + std::to_string(power);
    const ExtendedResult read = ReadDecimalExtended(text);
    ASSERT_TRUE(read.ok()) << text;
    const ext::narrow_result d = ext::narrow(read.value, binary64);
    const PatternResult got = DecimalToPattern(text, pw64);
    ASSERT_EQ(got.ok(), !d.overflow) << text;
    if (got) {
      ASSERT_EQ(got.pattern, d.bits) << text;
    }
  }
}

TEST(ReadDecimalExtended, MegabyteTextsFinish) {
  // Linear work: a megabyte of digits, of zeros, of blanks.
  EXPECT_EQ(ReadDecimalExtended(std::string(1 << 20, '7')).error, ConvertError::too_large);
  EXPECT_TRUE(ReadDecimalExtended("0." + std::string(1 << 20, '0') + "1").value.is_zero());
  EXPECT_TRUE(ReadDecimalExtended(std::string(1 << 20, ' ') + "1").ok());
  EXPECT_EQ(ReadDecimalExtended(std::string(1 << 20, ' ')).error, ConvertError::not_a_number);
}

}  // namespace
}  // namespace zembra
