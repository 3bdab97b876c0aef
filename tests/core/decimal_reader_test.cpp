#include "decimal_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decimal_accumulation.h"
#include "decimal_scaling.h"
#include "extended.h"
#include "power_tables.h"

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

// What the full reading (ReadDecimalExtended, then the narrowing) gives for
// a text at both widths, against DecimalToPattern.
void expect_full_reading(const std::string& text, char separator = '.') {
  const ExtendedResult read = ReadDecimalExtended(text, separator);
  for (const TPatternWidth width : {pw64, pw32}) {
    const PatternResult got = DecimalToPattern(text, width, separator);
    if (!read.ok()) {
      ASSERT_EQ(got.error, read.error) << '"' << text << '"';
      continue;
    }
    ext::narrow_result want = ext::narrow(read.value, binary64);
    if (!want.overflow && width == pw32) want = ext::narrow_double_to_single(want.bits);
    ASSERT_EQ(got.ok(), !want.overflow) << '"' << text << '"';
    if (got) {
      ASSERT_EQ(got.pattern, want.bits) << '"' << text << '"';
    }
  }
}

// Texts of every shape from a small alphabet, most of them short: the quick
// scan of the common texts (and the one-word reading of those under eight
// characters) must accept, read and refuse exactly as the full reading does
// (ReadDecimalExtended), for both widths and with either separator.
TEST(DecimalToPattern, QuickScanAgreesWithTheFullReading) {
  std::mt19937_64 rng(7);
  const std::string alphabet = "0123456789012345678901234567890123456789..,eE+- x";
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    const auto length = static_cast<std::size_t>(rng() % (i % 8 == 0 ? 40 : 14));
    for (std::size_t k = 0; k < length; ++k) text.push_back(alphabet[rng() % alphabet.size()]);
    ASSERT_NO_FATAL_FAILURE(expect_full_reading(text, i % 4 == 0 ? ',' : '.'));
  }
}

// Texts of 14 to 34 characters built from their parts (a sign, runs of
// digits with leading zeros, a separator, an exponent of up to four
// digits), some with one character changed or a blank added: the integer
// run read a character at a time, and the 32-bit road's answers from the
// exponent alone for values beyond the single's range, must agree with the
// full reading at both widths.
TEST(DecimalToPattern, LongerTextsAgreeWithTheFullReading) {
  std::mt19937_64 rng(41);
  const auto pick = [&](std::uint64_t n) { return rng() % n; };
  const auto digits = [&](std::uint64_t count) {
    std::string run;
    const std::uint64_t zeros = pick(4) == 0 ? pick(count + 1) : 0;
    for (std::uint64_t k = 0; k < count; ++k) {
      run.push_back(k < zeros ? '0' : static_cast<char>('0' + pick(10)));
    }
    return run;
  };
  const std::string changes = " x.,eE+-09";
  int read = 0;
  while (read < 300000) {
    const char separator = pick(4) == 0 ? ',' : '.';
    std::string text = std::string(pick(3) == 0 ? (pick(2) == 0 ? "-" : "+") : "");
    text += digits(pick(4) == 0 ? pick(21) : 1 + pick(3));
    if (pick(8) != 0) text += separator;
    text += digits(pick(23));
    if (pick(4) != 0) {
      text += "eE"[pick(2)];
      if (pick(3) != 0) text += "+-"[pick(2)];
      text += digits(pick(8) == 0 ? 4 : pick(4));
    }
    if (text.size() < 14 || text.size() > 34) continue;
    if (pick(8) == 0) text[pick(text.size())] = changes[pick(changes.size())];
    if (pick(32) == 0) text.insert(pick(2) == 0 ? text.begin() : text.end(), ' ');
    ++read;
    ASSERT_NO_FATAL_FAILURE(expect_full_reading(text, separator));
  }
  // The single's range at its borders, with the exponent read first: below
  // 10^-46 a zero, from 10^39 too large, and the texts just inside; and
  // mantissas around 2^64.
  for (const char* text :
       {"1.0000000000000000e39", "9.9999999999999999e38", "-1.0000000000000000e+39",
        "0.0000000000000001e40", ".10000000000000000e40", "0000000000000000.1e40",
        "3.4028235677973366e38", "3.4028235677973367e+38", "340282356779733661637.5",
        "9.9999999999999999e-47", "-9.9999999999999999e-47", "1.0000000000000000e-46",
        "0.0000000000000000e-46", "7.0064923216240854e-46", "7.0064923216240862e-46",
        "1.4012984643248171e-45", "-0.000000000000000e999", "1.0000000000000000e-999",
        "123456789012345678901.5e-66", "12345678901234567890123e-70",
        // Mantissas at 2^64 and just below it.
        "1844674407370955161.6", "18446744073709551616e-30", "-1844674407370955161.5e-3",
        // Mantissas that leave 64 bits in the integer run, at a word of the
        // fraction and in the fraction's last digits, and one that just stays.
        "12345678901234567890123.5", "1234567890123.4567890123", "123.4567890123456789012",
        "98.76543210987654321e-7",
        // Integer runs of 19 digits, which stay, and of 20, which are read in
        // full; last digits of the fraction just inside 2^64 and just past
        // the test that lets them in.
        "9999999999999999999", "-9999999999999999999.5e-3", "99999999999999999999",
        "00000000000000000001.25", "999999999999.9999999", "1000000000000.0000001e-5",
        // Exponents at the 32-bit road's first test: a sign and three digits,
        // two digits from 3, and the shapes it lets pass to the usual reading.
        "1234567.8901234567e+33", "1234567.8901234567e32", "-1.2345678901234567e-47",
        "1.0000000000000000e123", "9.8765432109876543e-099", "9.8765432109876543e+29"}) {
    ASSERT_NO_FATAL_FAILURE(expect_full_reading(text));
  }
}

// The 32-bit road answers zero or too large before any table step when the
// mantissa's bit length and the power put the value beyond 2^129 or below
// 2^-151. Mantissas of every bit length, at their least, their greatest and
// a random value, with every power from well inside the single's range to
// well past those bounds, on both sides.
TEST(DecimalToPattern, SingleRangeScreenAgreesWithTheFullReading) {
  std::mt19937_64 rng(13);
  for (int top = 0; top < 64; ++top) {
    const std::uint64_t least = std::uint64_t{1} << top;
    const std::uint64_t greatest = least | (least - 1);
    for (const std::uint64_t m : {least, greatest, least | (rng() & (least - 1))}) {
      for (int power = -90; power <= 60; ++power) {
        for (const char* sign : {"", "-"}) {
          ASSERT_NO_FATAL_FAILURE(
              expect_full_reading(sign + std::to_string(m) + "E" + std::to_string(power)));
        }
      }
    }
  }
  // The single's own borders, read through the screen and past it.
  for (const char* text :
       {"3.4028235677973366E38", "3.4028235677973367E38", "3.4028236E38", "7.006492321624085E-46",
        "7.006492321624086E-46", "1.4E-45", "1E-46", "1E39", "18446744073709551615E-65", "1E-66"}) {
    ASSERT_NO_FATAL_FAILURE(expect_full_reading(text));
  }
}

// The direct road rounds its one product unless the bits below the rounding
// point lie within a window of the half, where the steps answer. Mantissas
// of 19 digits moved so that the product's dropped bits land on the half,
// on each edge of the window and just outside it, and on zero, at both
// widths, against the full reading.
TEST(DecimalToPattern, DirectRoadAgreesWithTheFullReadingAroundTheHalf) {
  std::mt19937_64 rng(29);
  struct Width {
    int dropped_bits;
    std::int64_t window;
    int low_power, high_power;  // 19-digit mantissas stay inside the format
  };
  for (const Width w :
       {Width{11, static_cast<std::int64_t>(reader::kDirectWindow), -340, 289},
        Width{40, static_cast<std::int64_t>(reader::kDirectSingleWindow), -63, 19}}) {
    const std::uint64_t mask = (std::uint64_t{1} << w.dropped_bits) - 1;
    const auto half = static_cast<std::int64_t>(std::uint64_t{1} << (w.dropped_bits - 1));
    for (int i = 0; i < 3000; ++i) {
      const int power =
          w.low_power +
          static_cast<int>(rng() % static_cast<std::uint64_t>(w.high_power - w.low_power + 1));
      const std::int64_t offsets[] = {
          0, -w.window, w.window, -w.window - 1, w.window + 1, -w.window - 2, w.window + 2, -half};
      const std::int64_t target = half + offsets[i % std::size(offsets)];
      std::uint64_t m = 1000000000000000000u + rng() % 8000000000000000000u;
      // A unit of m moves the product's top word by top / m units (between
      // 1/2 and 2): a few corrections put its dropped bits within a unit or
      // two of the target, and the neighbours of m cover the rest.
      for (int k = 0; k < 4; ++k) {
        const reader::direct_product v = reader::direct_multiply(reader::normal_mantissa(m), power);
        const auto dropped = static_cast<std::int64_t>(v.top & mask);
        const double scale = static_cast<double>(v.top) / static_cast<double>(m);
        m = static_cast<std::uint64_t>(static_cast<double>(m) +
                                       static_cast<double>(target - dropped) / scale);
      }
      for (std::uint64_t near = m - 2; near <= m + 2; ++near) {
        for (const char* sign : {"", "-"}) {
          ASSERT_NO_FATAL_FAILURE(
              expect_full_reading(sign + std::to_string(near) + "E" + std::to_string(power)));
        }
      }
    }
  }
}

// Mantissas past 64 bits: the quick scan hands its digits to the
// accumulation where they leave the 64-bit integer (in the integer run or
// in the fraction's, after any number of leading zeros), and the short road
// scales the rounded mantissa; all must give what the full reading gives
// through the general road.
TEST(DecimalToPattern, LongMantissasAgreeWithTheFullReading) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 40000; ++i) {
    const auto zeros = static_cast<std::size_t>(i % 3 == 0 ? rng() % 30 : 0);
    const auto digits = static_cast<std::size_t>(
        i % 16 == 0 ? 20 + rng() % 400 : 17 + rng() % 30);  // around the 64-bit border mostly
    std::string mantissa(zeros, '0');
    for (std::size_t k = 0; k < digits; ++k) {
      mantissa.push_back(static_cast<char>('0' + rng() % 10));
    }
    // Runs of nines and of zeros carry and round at the borders.
    if (i % 5 == 0) {
      const std::size_t from = zeros + rng() % digits;
      const char fill = rng() % 2 ? '9' : '0';
      for (std::size_t k = from; k < mantissa.size() && k < from + 25; ++k) mantissa[k] = fill;
    }
    const auto point = static_cast<std::size_t>(rng() % (mantissa.size() + 1));
    std::string text = rng() % 2 ? "-" : "";
    text += mantissa.substr(0, point);
    if (i % 7 != 0) text += "." + mantissa.substr(point);
    if (i % 4 != 0) text += "e" + std::to_string(static_cast<int>(rng() % 801) - 400);
    ASSERT_NO_FATAL_FAILURE(expect_full_reading(text));
  }
}

// round(M * 10) without a multiplication, against the rounded 128-bit
// product: random significands, and those around the carry of the sum
// (sig * 5/4 reaching 2^64 at 0xCCCC...CCCD) and at the ends.
TEST(DecimalAccumulation, TimesTenIsTheRoundedProduct) {
  std::mt19937_64 rng(19);
  std::vector<std::uint64_t> sigs;
  for (std::uint64_t d = 0; d < 8; ++d) {
    sigs.push_back(0xCCCCCCCCCCCCCCCCu - 4 + d);
    sigs.push_back((std::uint64_t{1} << 63) + d);
    sigs.push_back(~std::uint64_t{0} - d);
  }
  for (int i = 0; i < 200000; ++i) sigs.push_back(rng() | (std::uint64_t{1} << 63));
  for (const std::uint64_t sig : sigs) {
    int e = 100, want_e = 100;
    const std::uint64_t got = reader::times_ten(sig, e);
    const std::uint64_t want = ext::round_to_64_bits(ext::mul_64x64(sig, 10), want_e);
    ASSERT_EQ(got, want) << std::hex << sig;
    ASSERT_EQ(e, want_e) << std::hex << sig;
  }
}

// The reference step: round(M * 10) as the rounded 128-bit product.
std::uint64_t rounded_times_ten(std::uint64_t sig, int& e) {
  return ext::round_to_64_bits(ext::mul_64x64(sig, 10), e);
}

// k steps in one (times_hundred, times_thousand) against k reference steps:
// every value of the low bits (on which the correction depends) in each
// range, with random high bits; the significands around the borders of the
// ranges and at the ends; and random ones.
template <int Steps>
void expect_steps_at_once(std::uint64_t (*steps)(std::uint64_t, int&)) {
  using at_once = reader::steps_at_once<Steps>;
  std::mt19937_64 rng(23 + Steps);
  const std::uint64_t half = std::uint64_t{1} << 63;
  std::vector<std::uint64_t> borders = {half};
  for (int i = Steps; i >= 1; --i) borders.push_back(reader::kScaleCarry[i]);
  std::vector<std::uint64_t> sigs;
  const std::uint64_t lows = std::uint64_t{1} << at_once::kLowBits;
  for (std::size_t r = 0; r < borders.size(); ++r) {
    const std::uint64_t from = borders[r];
    const std::uint64_t last = r + 1 < borders.size() ? borders[r + 1] - 1 : ~std::uint64_t{0};
    for (int i = 0; i < (Steps == 2 ? 64 : 12); ++i) {
      const std::uint64_t high = (from + rng() % (last - from)) & ~(lows - 1);
      for (std::uint64_t low = 0; low < lows; ++low) {
        if ((high | low) >= from && (high | low) <= last) sigs.push_back(high | low);
      }
    }
  }
  for (std::uint64_t d = 0; d < 2048; ++d) {
    for (const std::uint64_t border : borders) sigs.push_back(border - 1024 + d);
    sigs.push_back(~std::uint64_t{0} - d);
  }
  for (int i = 0; i < 300000; ++i) sigs.push_back(rng() | half);
  for (const std::uint64_t sig : sigs) {
    if (sig < half) continue;
    int e = 7, want_e = 7;
    const std::uint64_t got = steps(sig, e);
    std::uint64_t want = sig;
    for (int i = 0; i < Steps; ++i) want = rounded_times_ten(want, want_e);
    ASSERT_EQ(got, want) << Steps << " steps from " << std::hex << sig;
    ASSERT_EQ(e, want_e) << Steps << " steps from " << std::hex << sig;
  }
}

TEST(DecimalAccumulation, StepsAtOnceAreTheRoundedSteps) {
  ASSERT_NO_FATAL_FAILURE(expect_steps_at_once<2>(reader::times_hundred));
  ASSERT_NO_FATAL_FAILURE(expect_steps_at_once<3>(reader::times_thousand));
}

// round(M + d) for M = sig * 2^k against the rounded 128-bit sum: every
// digit, k from 0 (the unit 1) past 5 (from where the digit is lost) to 12,
// significands whose low bits take every value, around the carry at 2^64
// and the ties, and random ones.
TEST(DecimalAccumulation, AddDigitIsTheRoundedSum) {
  std::mt19937_64 rng(29);
  std::vector<std::uint64_t> sigs;
  for (std::uint64_t low = 0; low < 64; ++low) {
    sigs.push_back((std::uint64_t{1} << 63) | low);
    sigs.push_back(~std::uint64_t{63} | low);
    sigs.push_back(((rng() | (std::uint64_t{1} << 63)) & ~std::uint64_t{63}) | low);
  }
  for (int i = 0; i < 20000; ++i) sigs.push_back(rng() | (std::uint64_t{1} << 63));
  for (const std::uint64_t sig : sigs) {
    for (int k = 0; k <= 12; ++k) {
      for (unsigned digit = 0; digit < 10; ++digit) {
        int e = 63 + k, want_e = 63;
        const std::uint64_t got = reader::add_digit(sig, e, digit);
        const ext::u128 sum =
            ext::add_u128(ext::shift_left(ext::u128{0, sig}, k), ext::u128{0, digit});
        const std::uint64_t want = ext::round_to_64_bits(sum, want_e);
        ASSERT_EQ(got, want) << std::hex << sig << " k " << std::dec << k << " + " << digit;
        ASSERT_EQ(e, want_e) << std::hex << sig << " k " << std::dec << k << " + " << digit;
      }
    }
  }
}

// The digit count at both sides of every power of ten and of two.
TEST(DecimalAccumulation, DecimalLengthAtEveryBorder) {
  const auto length = [](std::uint64_t x) { return static_cast<int>(std::to_string(x).size()); };
  std::vector<std::uint64_t> xs;
  for (std::uint64_t p = 10; p <= 1000000000000000000u; p *= 10) xs.insert(xs.end(), {p - 1, p});
  for (int b = 0; b < 63; ++b)
    xs.insert(xs.end(), {std::uint64_t{1} << b, (std::uint64_t{2} << b) - 1});
  xs.push_back(9999999999999999999u);
  for (const std::uint64_t x : xs) ASSERT_EQ(reader::decimal_length(x), length(x)) << x;
}

// The mantissa read digit by digit by the rules themselves: an exact
// integer while M * 10 + d stays below 2^64, then M := round(M * 10) and
// M := round(M + d), each the rounded 128-bit result; none when it leaves
// the extended range.
std::optional<ext::extended> mantissa_one_at_a_time(const std::string& digits) {
  std::uint64_t small = 0;
  bool wide = false;
  std::uint64_t sig = 0;
  int e = 0;
  for (const char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (!wide) {
      const ext::u128 next = ext::add_u128(ext::mul_64x64(small, 10), ext::u128{0, d});
      if (next.hi == 0) {
        small = next.lo;
        continue;
      }
      wide = true;
      e = 63 - std::countl_zero(small);
      sig = small << std::countl_zero(small);
    }
    sig = rounded_times_ten(sig, e);
    if (e - 63 < 64) {
      const ext::u128 sum =
          ext::add_u128(ext::shift_left(ext::u128{0, sig}, e - 63), ext::u128{0, d});
      e = 63;
      sig = ext::round_to_64_bits(sum, e);
    }
    if (e > 16383) return std::nullopt;
  }
  if (!wide) return ext::from_uint64(small);
  return ext::make_extended(false, e + ext::kExtBias, sig);
}

// Long mantissas, with the decimal point anywhere and the exponent that
// takes it back, so that no scaling follows: the full reading gives the
// mantissa, and the quick one its double, as the digit-by-digit reading
// does. Lengths around the border of 64 bits and past it, runs of nines
// and zeros, and mantissas long enough to overflow.
TEST(DecimalAccumulation, LongMantissasAsReadDigitByDigit) {
  std::mt19937_64 rng(31);
  for (int i = 0; i < 30000; ++i) {
    const auto length = static_cast<std::size_t>(
        i % 100 == 0 ? 4900 + rng() % 100 : (i % 10 == 0 ? 20 + rng() % 200 : 17 + rng() % 30));
    std::string digits(1, static_cast<char>('1' + rng() % 9));
    while (digits.size() < length) digits.push_back(static_cast<char>('0' + rng() % 10));
    if (i % 3 == 0) {
      const std::size_t from = rng() % length;
      const char fill = rng() % 2 ? '9' : '0';
      for (std::size_t k = from; k < length && k < from + 1 + rng() % 25; ++k) digits[k] = fill;
    }
    const std::size_t point = rng() % (length + 1);
    const std::string text =
        digits.substr(0, point) + "." + digits.substr(point) + "e" + std::to_string(length - point);
    const std::optional<ext::extended> want = mantissa_one_at_a_time(digits);
    const ExtendedResult read = ReadDecimalExtended(text);
    const PatternResult quick = DecimalToPattern(text, pw64);
    if (!want) {
      ASSERT_EQ(read.error, ConvertError::too_large) << text;
      ASSERT_EQ(quick.error, ConvertError::too_large) << text;
      continue;
    }
    ASSERT_TRUE(read.ok()) << text;
    ASSERT_EQ(read.value, *want) << text;
    const ext::narrow_result as_double = ext::narrow(*want, binary64);
    ASSERT_EQ(quick.ok(), !as_double.overflow) << text;
    if (quick) {
      ASSERT_EQ(quick.pattern, as_double.bits) << text;
    }
  }
}

// The short road multiplies by a table entry exactly and divides by one
// through a 128-bit reciprocal, going to the exact division only when the
// word below the quotient lies near the half. Each step against the extended
// arithmetic, on random significands and on ones made to put the exact
// quotient, or the exact product, at or a few units from the half.
class ShortRoadSteps : public ::testing::Test {
 protected:
  using u128n = unsigned __int128;

  // The least x in [lo, hi) with x 2^k = r (mod b), b odd; false if none.
  static bool solve(std::uint64_t b, int k, std::int64_t r, std::uint64_t lo, std::uint64_t hi,
                    std::uint64_t& x) {
    if (b < 3) return false;
    // 2^-k mod b: (b + 1) / 2 is the inverse of 2.
    u128n inverse = 1;
    for (int i = 0; i < k; ++i) inverse = inverse * ((b + 1) / 2) % b;
    const u128n residue = static_cast<u128n>(r < 0 ? b - static_cast<std::uint64_t>(-r) % b
                                                   : static_cast<std::uint64_t>(r) % b);
    const auto target = static_cast<std::uint64_t>(residue * inverse % b);
    const std::uint64_t start = lo + (target + b - lo % b) % b;
    if (start < lo || start >= hi) return false;
    x = start;
    return true;
  }

  static void expect_step(std::uint64_t x, ext::extended entry, bool divide) {
    const reader::step_factor f = reader::make_step(entry, divide);
    const reader::normal_value got = reader::quick_step({x, 0}, f);
    ext::status st;
    const ext::extended v = ext::make_extended(false, ext::kExtBias, x);
    const ext::extended want = divide ? ext::div(v, entry, st) : ext::mul(v, entry, st);
    ASSERT_EQ(got.sig, want.significand)
        << std::hex << x << (divide ? " / " : " * ") << entry.significand;
    ASSERT_EQ(got.e + ext::kExtBias, want.biased_exponent()) << std::hex << x;
  }

  static std::vector<ext::extended> entries() {
    std::vector<ext::extended> out;
    for (int n = 1; n < ext::kSmallPowers; ++n) out.push_back(ext::pow10_small(n));
    for (int j = 1; j < ext::kMediumPowers; ++j) out.push_back(ext::pow10_32(j));
    return out;
  }
};

TEST_F(ShortRoadSteps, RandomSignificands) {
  std::mt19937_64 rng(3);
  for (const ext::extended entry : entries()) {
    for (int i = 0; i < 20000; ++i) {
      const std::uint64_t x = rng() | (std::uint64_t{1} << 63);
      expect_step(x, entry, true);
      expect_step(x, entry, false);
    }
  }
}

TEST_F(ShortRoadSteps, QuotientsNearTheHalf) {
  std::mt19937_64 rng(5);
  const std::uint64_t top = std::uint64_t{1} << 63;
  for (const ext::extended entry : entries()) {
    const std::uint64_t b = entry.significand;
    const int twos = std::countr_zero(b);
    const std::uint64_t odd = b >> twos;
    // x 2^L = (2K + 1) b + N with N = n 2^twos: the quotient lies n / (2 odd)
    // units of its last bit from the half. L = 64 when x >= b (65 quotient
    // bits before the rounding), 65 when x < b.
    for (int n = -15; n <= 15; n += 2) {
      for (int high = 0; high < 2; ++high) {
        for (int tries = 0; tries < 8; ++tries) {
          const std::uint64_t span_lo = high ? b : top;
          const std::uint64_t span_hi = high ? ~std::uint64_t{0} : b;
          // A random start, so that each try finds another x.
          const std::uint64_t lo = span_lo + rng() % ((span_hi - span_lo) / 2 + 1);
          std::uint64_t x;
          if (!solve(odd, (high ? 64 : 65) - twos, n, lo, span_hi, x)) continue;
          expect_step(x, entry, true);
        }
      }
    }
  }
}

TEST_F(ShortRoadSteps, ProductsAtTheHalf) {
  std::mt19937_64 rng(9);
  const std::uint64_t top = std::uint64_t{1} << 63;
  for (const ext::extended entry : entries()) {
    const std::uint64_t b = entry.significand;
    // x b = 2^63 + d (mod 2^64) in the high case and 2^62 + d (mod 2^63) in
    // the low one: the dropped word is the half, or d from it.
    for (int d = -4; d <= 4; ++d) {
      for (int tries = 0; tries < 64; ++tries) {
        const std::uint64_t x = rng() | top;
        const auto low = static_cast<std::uint64_t>(static_cast<u128n>(x) * b);
        // Move x by the few units that put the low word where it is wanted.
        for (const std::uint64_t want :
             {top + static_cast<std::uint64_t>(d), (top >> 1) + static_cast<std::uint64_t>(d)}) {
          const int twos = std::countr_zero(b);
          // x' = x + t with t b = want - low (mod 2^64), solvable when the
          // difference has at least `twos` trailing zeros.
          const std::uint64_t gap = want - low;
          if (twos > 0 && (gap & ((std::uint64_t{1} << twos) - 1)) != 0) continue;
          std::uint64_t inverse = 1;  // of the odd part, mod 2^64, by Newton's iteration
          const std::uint64_t odd = b >> twos;
          for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
          const std::uint64_t t = (gap >> twos) * inverse;
          const std::uint64_t moved = x + t;
          if ((moved & top) == 0) continue;
          expect_step(moved, entry, false);
        }
      }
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
