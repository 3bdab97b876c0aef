/*
 * Checks how Explain takes a floating-point bit pattern apart: its exact and short decimal texts,
 * its fields and class, its neighbours and its bits as integers. Each table row gives a format, a
 * pattern in hexadecimal and the expected results; the hex goes through ParseWideHex to a pattern,
 * and Explain turns that into the Anatomy whose members are compared. The tests share no state and
 * can run in any order. The 80-bit rows need the most care, because that format stores its integer
 * bit and so has encodings that the other formats cannot express.
 */
#include "anatomy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hex_text.h"

namespace zembra {
namespace {

// The format must travel with the hex text, since the digits alone do not settle it: 7F80 is
// infinity in bf16 but a NaN in f16.
constexpr auto f16 = FloatFormat::bits16;
constexpr auto bf16 = FloatFormat::bf16;
constexpr auto f32 = FloatFormat::bits32;
constexpr auto f64 = FloatFormat::bits64;
constexpr auto f80 = FloatFormat::bits80;

// A hex text that does not parse is reported with its digits but does not stop the test, so later
// mismatches for the same row may only follow from the bad text.
Anatomy explain(FloatFormat format, const char* hex) {
  const WidePatternResult p = ParseWideHex(hex, format);
  EXPECT_TRUE(p.ok()) << hex;
  return Explain(p.pattern, format);
}

// An empty result becomes the word "none", which no hex text can equal, so a table can state a
// missing pattern in the same column as a present one.
std::string hex_or_none(const std::optional<WidePattern>& p, FloatFormat format) {
  return p ? FormatWideHex(*p, format) : "none";
}

// The text is the whole binary fraction, not a rounding: 3DCCCCCD is 13421773 / 2^27, which ends
// after 27 decimals. Zero keeps its sign, while a NaN shows neither sign nor payload.
TEST(Anatomy, ExactValueInEveryDigit) {
  struct Case {
    FloatFormat format;
    const char* hex;
    const char* exact;
  } cases[] = {
      {f32, "3DCCCCCD", "0.100000001490116119384765625"},
      {f64, "3DDB7CDFD9D7BDBB",
       "1.0000000000000000364321973154977415791655470655996396089904010295867919921875E-10"},
      {f64, "4450000000000000", "1180591620717411303424"},  // 2^70
      {f64, "8000000000000000", "-0"},
      {f64, "0000000000000000", "0"},
      {f64, "3FF0000000000000", "1"},
      {f64, "BFE0000000000000", "-0.5"},
      {f64, "3EE0000000000000", "0.00000762939453125"},  // 2^-17: adjusted exponent -6, plain
      {f64, "3EB0000000000000", "9.5367431640625E-7"},   // 2^-20: adjusted exponent -7
      {f32, "00000001",
       "1.40129846432481707092372958328991613128026194187651577175706828388979108268586060148663"
       "818836212158203125E-45"},
      {f32, "7F800000", "Infinity"},
      {f32, "FF800000", "-Infinity"},
      {f32, "7FC00000", "NaN"},
      {f64, "FFF0000000000001", "NaN"},
      {f16, "0001", "5.9604644775390625E-8"},
      {f16, "3555", "0.333251953125"},
      {f16, "7BFF", "65504"},
      {bf16, "4049", "3.140625"},
      {f80, "3FFF8000000000000000", "1"},
      {f80, "BFFEC000000000000000", "-0.75"},
      {f80, "7FFF0000000000000000", "NaN"},  // pseudo-infinity
  };
  for (const auto& c : cases) {
    EXPECT_EQ(explain(c.format, c.hex).exact, c.exact) << c.hex;
  }
}

TEST(Anatomy, ShortestAndRoundtrip) {
  struct Case {
    FloatFormat format;
    const char* hex;
    // The fewest digits that single out the value under nearest rounding. For f32 00000001, about
    // 1.4E-45, both 1E-45 and 2E-45 would do, and the closer one is expected.
    const char* shortest;
    // The short text that this project's own decimal reader turns back into the pattern; it
    // differs from the column before where that reader does not give the nearest value, or where
    // the digits are padded. For f16 7BFF the accepted range is about 65488 to 65520: no two-digit
    // text falls inside, three digits do, and the zeros make 65500.
    const char* roundtrip;
  } cases[] = {
      {f32, "3DCCCCCD", "0.1", "0.1"},
      {f32, "3F800000", "1", "1"},
      {f32, "00000001", "1E-45", "1E-45"},
      {f32, "7F7FFFFF", "3.4028235E+38", "3.4028235E+38"},
      {f32, "80000000", "-0", "-0"},
      {f64, "3DDB7CDFD9D7BDBB", "1E-10", "1E-10"},
      {f64, "0000000000000001", "5E-324", "5E-324"},
      {f64, "7FEFFFFFFFFFFFFF", "1.7976931348623157E+308", "1.7976931348623157E+308"},
      // Plain and as long as the scientific form: std::to_chars writes the
      // exact integer; the reader's text keeps its own zeros.
      {f64, "4450000000000000", "1180591620717411303424", "1180591620717411300000"},
      {f64, "3F50624DD2F1A9FC", "0.001", "0.001"},  // a tie in length goes to plain
      {f64, "3E7AD7F29ABCAF48", "1E-07", "1E-07"},
      // The reader reads 8.3E+26 one unit above the nearest double.
      {f64, "4585747AB143E353", "8.3E+26", "8.299999999999999E+26"},
      {f64, "4585747AB143E354", "8.300000000000001E+26", "8.3E+26"},
      {f64, "C585747AB143E354", "-8.300000000000001E+26", "-8.3E+26"},
      // A zero typed at the end changes the reader's steps: the fifteen
      // digits read elsewhere, the same digits and a sixteenth 0 read back.
      {f64, "2F980430FD9F79D9", "2.02548282547443E-79", "2.025482825474430E-79"},
      {f16, "3555", "0.3333", "0.3333"},
      {f16, "7BFF", "65504", "65500"},
      {f16, "0001", "6E-08", "6E-08"},
      // The neighbours of 3.140625 are 1/64 away: 3.14 is the only short text.
      {bf16, "4049", "3.14", "3.14"},
      // 15.625 lies halfway between 15.6 and 15.7, both inside: the even digit.
      {bf16, "417A", "15.6", "15.6"},
      {f80, "3FFF8000000000000000", "1", "1"},
      {f80, "3FFBCCCCCCCCCCCCCCCD", "0.1", "0.1"},
  };
  for (const auto& c : cases) {
    const Anatomy a = explain(c.format, c.hex);
    // No row here expects "none", so a missing text fails as a readable mismatch instead of an
    // access to an empty optional.
    EXPECT_EQ(a.shortest.value_or("none"), c.shortest) << c.hex;
    EXPECT_EQ(a.roundtrip.value_or("none"), c.roundtrip) << c.hex;
  }
}

TEST(Anatomy, NoDecimalForInfinitiesNaNsAndEncodingsNoReaderMakes) {
  // The first element spells out std::pair so that the type of the list can be deduced; the bare
  // braces after it convert to that type.
  for (const auto& [format, hex] : {std::pair{f32, "7F800000"},
                                    {f32, "FFC00001"},
                                    {f16, "7C01"},
                                    {f80, "7FFF8000000000000000"},
                                    // unnormal
                                    {f80, "3FFF0000000000000000"},
                                    // pseudo-infinity, pseudo-NaN
                                    {f80, "7FFF0000000000000000"},
                                    {f80, "FFFF4000000000000001"},
                                    // pseudo-denormals: a value, but the
                                    // reader gives the normal encoding
                                    {f80, "00008000000000000000"},
                                    {f80, "80008000000000000001"}}) {
    const Anatomy a = explain(format, hex);
    EXPECT_FALSE(a.shortest) << hex;
    EXPECT_FALSE(a.roundtrip) << hex;
  }
  // The pseudo-denormal's exact value is still given.
  EXPECT_EQ(explain(f80, "00008000000000000000").exact.substr(0, 22), "3.36210314311209350626");
}

TEST(Anatomy, FieldsAndClass) {
  struct Case {
    FloatFormat format;
    const char* hex;
    bool sign;
    std::uint32_t field;
    // The stored field less the bias, so 123 - 127 = -4 for f32. A field of 0 gives 1 - 127 =
    // -126, the exponent subnormals really use, and zero reports the same. An all-ones field has
    // no exponent.
    std::optional<int> unbiased;
    // Padded to the full width of the format's fraction. For f80 the integer bit is left out:
    // 7FFFC000000000000000 gives 4000000000000000.
    const char* fraction;
    // For f80 the integer bit takes part in the choice: clear under a nonzero field means invalid,
    // set under field 0 means pseudo_denormal.
    const char* value_class;
    // The fraction of a NaN with the quiet bit cleared, so 400001 becomes 000001, while the
    // signalling 200001 stays whole. Invalid encodings have none, even with a nonzero fraction.
    const char* payload;
  } cases[] = {
      {f32, "3DCCCCCD", false, 123, -4, "4CCCCD", "normal", "none"},
      {f32, "80000000", true, 0, -126, "000000", "zero", "none"},
      {f32, "00000001", false, 0, -126, "000001", "subnormal", "none"},
      {f32, "FF800000", true, 255, std::nullopt, "000000", "infinity", "none"},
      {f32, "7FC00001", false, 255, std::nullopt, "400001", "quiet_nan", "000001"},
      {f32, "7FA00001", false, 255, std::nullopt, "200001", "signalling_nan", "200001"},
      {f64, "C00921FB54442D18", true, 1024, 1, "921FB54442D18", "normal", "none"},
      {f64, "7FF0000000000001", false, 2047, std::nullopt, "0000000000001", "signalling_nan",
       "0000000000001"},
      {f64, "FFF8000000000000", true, 2047, std::nullopt, "8000000000000", "quiet_nan",
       "0000000000000"},
      {f16, "3C00", false, 15, 0, "000", "normal", "none"},
      {f16, "8001", true, 0, -14, "001", "subnormal", "none"},
      {f16, "7E01", false, 31, std::nullopt, "201", "quiet_nan", "001"},
      {bf16, "7F81", false, 255, std::nullopt, "01", "signalling_nan", "01"},
      {bf16, "C049", true, 128, 1, "49", "normal", "none"},
      {f80, "3FFF8000000000000000", false, 16383, 0, "0000000000000000", "normal", "none"},
      {f80, "00000000000000000001", false, 0, -16382, "0000000000000001", "subnormal", "none"},
      {f80, "80008000000000000001", true, 0, -16382, "0000000000000001", "pseudo_denormal", "none"},
      {f80, "3FFF0000000000000001", false, 16383, 0, "0000000000000001", "invalid", "none"},
      {f80, "7FFF0000000000000000", false, 32767, std::nullopt, "0000000000000000", "invalid",
       "none"},
      {f80, "7FFF4000000000000000", false, 32767, std::nullopt, "4000000000000000", "invalid",
       "none"},
      {f80, "FFFF8000000000000000", true, 32767, std::nullopt, "0000000000000000", "infinity",
       "none"},
      {f80, "7FFFC000000000000000", false, 32767, std::nullopt, "4000000000000000", "quiet_nan",
       "0000000000000000"},
      {f80, "7FFF8000000000000001", false, 32767, std::nullopt, "0000000000000001",
       "signalling_nan", "0000000000000001"},
  };
  for (const auto& c : cases) {
    const Anatomy a = explain(c.format, c.hex);
    EXPECT_EQ(a.sign, c.sign) << c.hex;
    EXPECT_EQ(a.exponent_field, c.field) << c.hex;
    EXPECT_EQ(a.exponent_unbiased, c.unbiased) << c.hex;
    EXPECT_EQ(a.fraction, c.fraction) << c.hex;
    EXPECT_EQ(ClassName(a.value_class), c.value_class) << c.hex;
    EXPECT_EQ(a.payload.value_or("none"), c.payload) << c.hex;
  }
}

// Steps follow the value, not the pattern: going up from a negative number lowers its bits, and
// both zeros step to the same two subnormals. For f80, adding or subtracting one is not enough.
// One below 3FFF8000000000000000 would clear the integer bit and give an invalid encoding, so
// 3FFEFFFFFFFFFFFFFFFF is expected.
TEST(Anatomy, Neighbours) {
  struct Case {
    FloatFormat format;
    const char* hex;
    const char* up;
    const char* down;
  } cases[] = {
      {f32, "3F800000", "3F800001", "3F7FFFFF"},
      {f32, "00000000", "00000001", "80000001"},
      {f32, "80000000", "00000001", "80000001"},
      {f32, "00000001", "00000002", "00000000"},
      {f32, "80000001", "80000000", "80000002"},
      {f32, "7F7FFFFF", "7F800000", "7F7FFFFE"},
      {f32, "7F800000", "none", "7F7FFFFF"},
      {f32, "FF800000", "FF7FFFFF", "none"},
      {f32, "7FC00000", "none", "none"},
      {f64, "FFEFFFFFFFFFFFFF", "FFEFFFFFFFFFFFFE", "FFF0000000000000"},
      {f16, "7BFF", "7C00", "7BFE"},
      {bf16, "BF80", "BF7F", "BF81"},
      {f80, "3FFF8000000000000000", "3FFF8000000000000001", "3FFEFFFFFFFFFFFFFFFF"},
      {f80, "00007FFFFFFFFFFFFFFF", "00018000000000000000", "00007FFFFFFFFFFFFFFE"},
      {f80, "00018000000000000000", "00018000000000000001", "00007FFFFFFFFFFFFFFF"},
      {f80, "7FFEFFFFFFFFFFFFFFFF", "7FFF8000000000000000", "7FFEFFFFFFFFFFFFFFFE"},
      {f80, "80000000000000000000", "00000000000000000001", "80000000000000000001"},
      // A pseudo-denormal's neighbours are those of its value.
      {f80, "00008000000000000000", "00018000000000000001", "00007FFFFFFFFFFFFFFF"},
      {f80, "3FFF0000000000000000", "none", "none"},
  };
  for (const auto& c : cases) {
    const Anatomy a = explain(c.format, c.hex);
    EXPECT_EQ(hex_or_none(a.next_up, c.format), c.up) << c.hex;
    EXPECT_EQ(hex_or_none(a.next_down, c.format), c.down) << c.hex;
  }
}

TEST(Anatomy, BitsAsIntegers) {
  struct Case {
    FloatFormat format;
    const char* hex;
    // Two's complement at the format's own width: BC00 is 48128 unsigned and 48128 - 65536 =
    // -17408 signed.
    std::int64_t as_int;
    std::uint64_t as_uint;
  } cases[] = {
      {f16, "BC00", -17408, 48128},
      {bf16, "7F80", 32640, 32640},
      {f32, "BF800000", -1082130432, 3212836864u},
      {f64, "FFFFFFFFFFFFFFFF", -1, 0xFFFFFFFFFFFFFFFFu},
      {f64, "8000000000000000", INT64_MIN, 0x8000000000000000u},
  };
  for (const auto& c : cases) {
    const Anatomy a = explain(c.format, c.hex);
    EXPECT_EQ(a.as_int, c.as_int) << c.hex;
    EXPECT_EQ(a.as_uint, c.as_uint) << c.hex;
  }
  // Eighty bits do not fit a 64-bit integer, so both must test false rather than carry the low
  // word, 8000000000000000.
  const Anatomy wide = explain(f80, "3FFF8000000000000000");
  EXPECT_FALSE(wide.as_int);
  EXPECT_FALSE(wide.as_uint);
}

// The overload that takes a width must read pw32 as f32 and pw64 as f64; the expected texts are
// those of the same patterns in the tables above.
TEST(Anatomy, WindowWidthsGiveTheSameAsTheirFormats) {
  const Anatomy a = Explain(Pattern{0x3DCCCCCD}, TPatternWidth::pw32);
  EXPECT_EQ(a.exact, "0.100000001490116119384765625");
  EXPECT_EQ(a.shortest.value_or(""), "0.1");
  const Anatomy b = Explain(Pattern{0x4585747AB143E353}, TPatternWidth::pw64);
  EXPECT_EQ(b.roundtrip.value_or(""), "8.299999999999999E+26");
}

}  // namespace
}  // namespace zembra
