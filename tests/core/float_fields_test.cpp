#include "float_fields.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "extended.h"

namespace zembra {
namespace {

constexpr auto f16 = FloatFormat::bits16;
constexpr auto bf16 = FloatFormat::bf16;
constexpr auto f32 = FloatFormat::bits32;
constexpr auto f64 = FloatFormat::bits64;
constexpr auto f80 = FloatFormat::bits80;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// Every class at every format, the 80-bit invalid encodings each on a row.
// Patterns are given as (hi, lo): hi is the 80-bit sign-and-exponent word.
TEST(Decode, EveryClassAtEveryFormat) {
  struct Case {
    FloatFormat format;
    std::uint16_t hi;
    std::uint64_t lo;
    bool sign;
    int field;
    std::uint64_t fraction;
    FloatClass value_class;
    std::uint64_t significand;
    int scale;
  } cases[] = {
      {f16, 0, 0x8000, true, 0, 0, FloatClass::zero, 0, -24},
      {f16, 0, 0x0001, false, 0, 1, FloatClass::subnormal, 1, -24},
      {f16, 0, 0x3C00, false, 15, 0, FloatClass::normal, 0x400, -10},
      {f16, 0, 0x7BFF, false, 30, 0x3FF, FloatClass::normal, 0x7FF, 5},
      {f16, 0, 0xFC00, true, 31, 0, FloatClass::infinity, 0x400, 6},
      {f16, 0, 0x7E01, false, 31, 0x201, FloatClass::quiet_nan, 0x601, 6},
      {f16, 0, 0x7C01, false, 31, 1, FloatClass::signalling_nan, 0x401, 6},

      {bf16, 0, 0x0000, false, 0, 0, FloatClass::zero, 0, -133},
      {bf16, 0, 0x8001, true, 0, 1, FloatClass::subnormal, 1, -133},
      {bf16, 0, 0x3F80, false, 127, 0, FloatClass::normal, 0x80, -7},
      {bf16, 0, 0x7F80, false, 255, 0, FloatClass::infinity, 0x80, 121},
      {bf16, 0, 0x7FC0, false, 255, 0x40, FloatClass::quiet_nan, 0xC0, 121},
      {bf16, 0, 0xFF81, true, 255, 1, FloatClass::signalling_nan, 0x81, 121},

      {f32, 0, 0x80000000, true, 0, 0, FloatClass::zero, 0, -149},
      {f32, 0, 0x00000001, false, 0, 1, FloatClass::subnormal, 1, -149},
      {f32, 0, 0x007FFFFF, false, 0, 0x7FFFFF, FloatClass::subnormal, 0x7FFFFF, -149},
      {f32, 0, 0x00800000, false, 1, 0, FloatClass::normal, 0x800000, -149},
      {f32, 0, 0x3F800000, false, 127, 0, FloatClass::normal, 0x800000, -23},
      {f32, 0, 0x7F800000, false, 255, 0, FloatClass::infinity, 0x800000, 105},
      {f32, 0, 0xFFC00001, true, 255, 0x400001, FloatClass::quiet_nan, 0xC00001, 105},
      {f32, 0, 0x7F800001, false, 255, 1, FloatClass::signalling_nan, 0x800001, 105},

      {f64, 0, 0x8000000000000000, true, 0, 0, FloatClass::zero, 0, -1074},
      {f64, 0, 0x0000000000000001, false, 0, 1, FloatClass::subnormal, 1, -1074},
      {f64, 0, 0x3FF0000000000000, false, 1023, 0, FloatClass::normal, 1ull << 52, -52},
      {f64, 0, 0xC00FFFFFFFFFFFFF, true, 1024, 0xFFFFFFFFFFFFF, FloatClass::normal,
       0x1FFFFFFFFFFFFF, -51},
      {f64, 0, 0x7FF0000000000000, false, 2047, 0, FloatClass::infinity, 1ull << 52, 972},
      {f64, 0, 0x7FF8000000000000, false, 2047, 1ull << 51, FloatClass::quiet_nan, 3ull << 51, 972},
      {f64, 0, 0xFFF0000000000001, true, 2047, 1, FloatClass::signalling_nan, (1ull << 52) | 1,
       972},

      {f80, 0x8000, 0, true, 0, 0, FloatClass::zero, 0, -16445},
      {f80, 0x0000, 1, false, 0, 1, FloatClass::subnormal, 1, -16445},
      {f80, 0x3FFF, kTop, false, 0x3FFF, 0, FloatClass::normal, kTop, -63},
      {f80, 0x0001, kTop, false, 1, 0, FloatClass::normal, kTop, -16445},
      {f80, 0x7FFF, kTop, false, 0x7FFF, 0, FloatClass::infinity, kTop, 16321},
      {f80, 0xFFFF, kTop | (kTop >> 1), true, 0x7FFF, kTop >> 1, FloatClass::quiet_nan,
       kTop | (kTop >> 1), 16321},
      {f80, 0x7FFF, kTop | 1, false, 0x7FFF, 1, FloatClass::signalling_nan, kTop | 1, 16321},
      // The integer bit set under field 0: the value of the same significand at field 1.
      {f80, 0x0000, kTop | 5, false, 0, 5, FloatClass::pseudo_denormal, kTop | 5, -16445},
      // The integer bit clear under a non-zero field: an unnormal, a
      // pseudo-infinity and a pseudo-NaN.
      {f80, 0x3FFF, 1, false, 0x3FFF, 1, FloatClass::invalid, 1, -63},
      {f80, 0xFFFF, 0, true, 0x7FFF, 0, FloatClass::invalid, 0, 16321},
      {f80, 0x7FFF, kTop >> 1, false, 0x7FFF, kTop >> 1, FloatClass::invalid, kTop >> 1, 16321},
  };
  for (const auto& c : cases) {
    const float_fields f = decode(WidePattern{c.lo, c.hi}, c.format);
    SCOPED_TRACE(testing::Message()
                 << FormatName(c.format) << " " << std::hex << c.hi << " " << c.lo);
    EXPECT_EQ(f.sign, c.sign);
    EXPECT_EQ(f.exponent_field, c.field);
    EXPECT_EQ(f.fraction, c.fraction);
    EXPECT_EQ(ClassName(f.value_class), ClassName(c.value_class));
    EXPECT_EQ(f.significand, c.significand);
    EXPECT_EQ(f.scale, c.scale);
  }
}

// Bits above a format's width play no part: the window keeps a pw32 pattern
// in a 64-bit word, and a 16-bit pattern in an 80-bit one.
TEST(Decode, IgnoresBitsAboveTheWidth) {
  const float_fields f = decode(WidePattern{0xFFFFFFFF3F800000, 0xFFFF}, f32);
  EXPECT_FALSE(f.sign);
  EXPECT_EQ(f.exponent_field, 127);
  EXPECT_EQ(f.value_class, FloatClass::normal);
  const float_fields g = decode(WidePattern{0xABCD0001, 0x7FFF}, f16);
  EXPECT_EQ(g.value_class, FloatClass::subnormal);
  EXPECT_EQ(g.significand, 1u);
}

// The decoded value of every finite 80-bit class, made an extended value,
// is the canonical encoding of that value: a pseudo-denormal becomes the
// normal number of field 1, the others keep their bits.
TEST(Decode, FiniteFieldsGiveTheCanonicalExtendedValue) {
  struct Case {
    std::uint16_t hi;
    std::uint64_t lo;
    std::uint16_t want_hi;
    std::uint64_t want_lo;
  } cases[] = {
      {0x8000, 0, 0x8000, 0},                                  // -0
      {0x0000, 0x1234, 0x0000, 0x1234},                        // subnormal
      {0x0000, kTop - 1, 0x0000, kTop - 1},                    // largest subnormal
      {0x0000, kTop | 0x1234, 0x0001, kTop | 0x1234},          // pseudo-denormal
      {0xC00A, kTop | 7, 0xC00A, kTop | 7},                    // normal
      {0x7FFE, ~std::uint64_t{0}, 0x7FFE, ~std::uint64_t{0}},  // largest finite
  };
  for (const auto& c : cases) {
    const float_fields f = decode(WidePattern{c.lo, c.hi}, f80);
    ASSERT_TRUE(is_finite_class(f.value_class));
    const ext::extended v = ext::exact_extended(f.sign, f.significand, f.scale);
    EXPECT_EQ(v.sign_exponent, c.want_hi) << std::hex << c.hi << " " << c.lo;
    EXPECT_EQ(v.significand, c.want_lo) << std::hex << c.hi << " " << c.lo;
  }
}

}  // namespace
}  // namespace zembra
