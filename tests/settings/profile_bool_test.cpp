// The value texts of the settings file and the booleans they give.
#include "profile_bool.h"

#include <string>

#include <gtest/gtest.h>

namespace zembra {
namespace {

enum class Gives { yes, no, fallback };  // true, false, the key's default

// The text is a std::string, not a literal pointer, so that rows can build values of thousands of
// characters.
struct ValueCase {
  std::string text;
  Gives gives;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ReadProfileBool : public testing::TestWithParam<ValueCase> {};

// Each text runs with both defaults, because one alone cannot tell a parsed value from the
// fallback: with a default of true, "yes" and "1" would look the same.
TEST_P(ReadProfileBool, GivesTheExpectedBooleanForEitherDefault) {
  const ValueCase& c = GetParam();
  for (const bool default_value : {true, false}) {
    const bool expected = c.gives == Gives::yes  ? true
                          : c.gives == Gives::no ? false
                                                 : default_value;
    EXPECT_EQ(read_profile_bool(c.text, default_value), expected) << "default " << default_value;
  }
}

// Every value but zero is true, negative ones included. Hexadecimal digits may follow 0x, 0X, $, x
// or X, and they may fill all 32 bits, while decimal ends at 2147483647 either side of zero.
INSTANTIATE_TEST_SUITE_P(NonZero, ReadProfileBool,
                         testing::Values(ValueCase{"1", Gives::yes}, ValueCase{"2", Gives::yes},
                                         ValueCase{"-1", Gives::yes}, ValueCase{"+1", Gives::yes},
                                         ValueCase{"0x1", Gives::yes}, ValueCase{"0X1", Gives::yes},
                                         ValueCase{"$A", Gives::yes}, ValueCase{"x10", Gives::yes},
                                         ValueCase{"X1", Gives::yes},
                                         ValueCase{"00001", Gives::yes},
                                         ValueCase{"$FFFFFFFF", Gives::yes},
                                         ValueCase{"-2147483647", Gives::yes},
                                         ValueCase{"2147483647", Gives::yes}));

// These parse as zero and so give false even when the default is true; a sign or prefix makes no
// difference.
INSTANTIATE_TEST_SUITE_P(Zero, ReadProfileBool,
                         testing::Values(ValueCase{"0", Gives::no}, ValueCase{"00", Gives::no},
                                         ValueCase{"-0", Gives::no}, ValueCase{"0x0", Gives::no},
                                         ValueCase{"$0", Gives::no}));

// The magnitude of a decimal value is limited to 2147483647, so -2147483648 is refused although 32
// bits could hold it, and 4294967295 is refused although $FFFFFFFF has the same bits. A prefix or
// sign without digits, a sign before a prefix and anything left over after the digits also give
// the default.
INSTANTIATE_TEST_SUITE_P(
    NotAnInteger, ReadProfileBool,
    testing::Values(ValueCase{"-2147483648", Gives::fallback},
                    ValueCase{"2147483648", Gives::fallback},
                    ValueCase{"4294967295", Gives::fallback}, ValueCase{"0x", Gives::fallback},
                    ValueCase{"$", Gives::fallback}, ValueCase{"+", Gives::fallback},
                    ValueCase{"-", Gives::fallback}, ValueCase{"-0x1", Gives::fallback},
                    ValueCase{"+$1", Gives::fallback}, ValueCase{"true", Gives::fallback},
                    ValueCase{"yes", Gives::fallback}, ValueCase{"on", Gives::fallback},
                    ValueCase{"1.0", Gives::fallback}, ValueCase{"1 2", Gives::fallback},
                    ValueCase{"", Gives::fallback}));

// Cases around the table: blanks, prefixes, 32-bit limits, very long texts.
INSTANTIATE_TEST_SUITE_P(
    Blanks, ReadProfileBool,
    testing::Values(ValueCase{" 1", Gives::yes}, ValueCase{"   0", Gives::no},
                    ValueCase{"  0x1", Gives::yes}, ValueCase{" $0", Gives::no},
                    ValueCase{" -1", Gives::yes}, ValueCase{"1 ", Gives::fallback},
                    ValueCase{" ", Gives::fallback}, ValueCase{"\t1", Gives::fallback},
                    ValueCase{"- 1", Gives::fallback}, ValueCase{"$ 1", Gives::fallback},
                    ValueCase{"0x 1", Gives::fallback}));

// Only one prefix counts, and only at the start: "00x1" reads as zeros followed by a stray x. Sign
// and prefix exclude each other in either order, as "-$1" and "x-1" show. Hexadecimal digits may
// mix upper and lower case.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, ReadProfileBool,
    testing::Values(ValueCase{"x", Gives::fallback}, ValueCase{"X", Gives::fallback},
                    ValueCase{"0X", Gives::fallback}, ValueCase{"-$1", Gives::fallback},
                    ValueCase{"-x1", Gives::fallback}, ValueCase{"+0x1", Gives::fallback},
                    ValueCase{"$$1", Gives::fallback}, ValueCase{"0x$1", Gives::fallback},
                    ValueCase{"00x1", Gives::fallback}, ValueCase{"$g", Gives::fallback},
                    ValueCase{"$aBcD", Gives::yes}, ValueCase{"x-1", Gives::fallback},
                    ValueCase{"+-1", Gives::fallback}, ValueCase{"--1", Gives::fallback},
                    ValueCase{"1e3", Gives::fallback}));

// The limit is on the value, not on the number of digits, so leading zeros are free in both bases.
// $100000000 is one past 32 bits and its low 32 bits are zero; a parser that let it wrap would
// answer false instead of the default.
INSTANTIATE_TEST_SUITE_P(ThirtyTwoBits, ReadProfileBool,
                         testing::Values(ValueCase{"$80000000", Gives::yes},
                                         ValueCase{"$100000000", Gives::fallback},
                                         ValueCase{"$000000000000FFFFFFFF", Gives::yes},
                                         ValueCase{"0x0000000000000000", Gives::no},
                                         ValueCase{"$100000000000000000", Gives::fallback},
                                         ValueCase{"-00000000002147483647", Gives::yes},
                                         ValueCase{"99999999999999999999", Gives::fallback},
                                         ValueCase{"21474836470", Gives::fallback}));

// Only the first 2047 characters of a value are read.
INSTANTIATE_TEST_SUITE_P(LongTexts, ReadProfileBool,
                         testing::Values(ValueCase{std::string(2046, '0') + "1", Gives::yes},
                                         ValueCase{std::string(2047, '0') + "1", Gives::no},
                                         ValueCase{std::string(2047, ' ') + "1", Gives::fallback},
                                         ValueCase{"1" + std::string(2046, '0'), Gives::fallback},
                                         ValueCase{"0" + std::string(2046, '0') + "junk",
                                                   Gives::no},
                                         ValueCase{"$" + std::string(2046, '0') + "1", Gives::no}));

// Hexadecimal digits are taken as a 32-bit pattern and reread as signed, so $FFFFFFFF is -1 and
// $80000000 is INT32_MIN. The boolean tests cannot see this, since both values are merely nonzero
// there.
TEST(ParseProfileInt, KeepsTheBitsOfHexadecimalValues) {
  EXPECT_EQ(parse_profile_int("$FFFFFFFF"), -1);
  EXPECT_EQ(parse_profile_int("$80000000"), INT32_MIN);
  EXPECT_EQ(parse_profile_int("0x7fffffff"), INT32_MAX);
  EXPECT_EQ(parse_profile_int("x10"), 16);
  EXPECT_EQ(parse_profile_int("-2147483647"), -2147483647);
  EXPECT_EQ(parse_profile_int(" +42"), 42);
  // The same number that $80000000 yields is refused in decimal, so INT32_MIN can be written only
  // in hexadecimal.
  EXPECT_EQ(parse_profile_int("-2147483648"), std::nullopt);
}

}  // namespace
}  // namespace zembra
