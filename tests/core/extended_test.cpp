/*
 * Checks 80-bit extended arithmetic done on integers against independent results: the processor's
 * own long double where that is the x87 format, MPFR for the power tables, and long division for
 * the 128-by-64-bit quotients. Operands come from generators with fixed seeds, so a failing case
 * turns up again on the next run. They pass to the hardware as raw bytes, and results are compared
 * bit for bit, which also tells the two zeros apart. Hand-picked values cover the places random
 * ones seldom hit: overflow midpoints, ties and broken preconditions.
 */
#include "extended.h"
#include "power_tables.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstring>
#include <limits>
#include <random>

namespace zembra::ext {
namespace {

// A 64-bit significand marks the 80-bit format. Where long double is another type, the byte copies
// below would be meaningless, so the tests that use them skip themselves.
constexpr bool kX87 = std::numeric_limits<long double>::digits == 64;

// The x87 register layout: the significand, then sign and exponent.
long double to_long_double(extended v) {
  long double d = 0;
  // Relies on little-endian order: bytes 0 to 7 hold the significand with its explicit top bit,
  // bytes 8 and 9 the sign and exponent. 1.0 is 0x8000000000000000 with 0x3FFF.
  std::memcpy(&d, &v.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&d) + 8, &v.sign_exponent, 2);
  return d;
}

extended from_long_double(long double d) {
  extended v;
  std::memcpy(&v.significand, &d, 8);
  std::memcpy(&v.sign_exponent, reinterpret_cast<const char*>(&d) + 8, 2);
  return v;
}

// The division by a precomputed reciprocal against the schoolbook division.
TEST(Uint128, DivisionByReciprocalAgreesWithLongDivision) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 200000; ++i) {
    // The top bit makes d at least 2^63, so any 64-bit hi is below 2d and the single subtraction
    // below is enough to bring it under d.
    const std::uint64_t d = rng() | (std::uint64_t{1} << 63);
    std::uint64_t hi = rng();
    // With hi < d the quotient fits in 64 bits. That is the precondition of the narrow divisions,
    // and the reason only the low half of the long division's quotient is compared.
    if (hi >= d) hi -= d;
    const std::uint64_t lo = i % 3 == 0 ? 0 : rng();
    const divmod64_result got = divmod_preinv(hi, lo, d, reciprocal(d));
    const divmod_result want = divmod_128_by_64(u128{hi, lo}, d);
    ASSERT_EQ(got.quotient, want.quotient.lo) << hi << " " << lo << " / " << d;
    ASSERT_EQ(got.remainder, want.remainder);
    const divmod64_result narrow = divmod_narrow(hi, lo, d);
    ASSERT_EQ(narrow.quotient, want.quotient.lo);
    ASSERT_EQ(narrow.remainder, want.remainder);
  }
}

// Every table entry is the 64-bit value nearest to the exact power (MPFR).
// The value of `z`, below 2^64, in full: mpz_get_ui keeps only 32 bits where
// long has 32, as on Windows.
std::uint64_t to_uint64(const mpz_t z) {
  // mpz_export writes no word at all for zero, so the initial value is the answer then. A value of
  // 2^64 or more would be written past this variable.
  std::uint64_t value = 0;
  mpz_export(&value, nullptr, -1, sizeof value, 0, 0, z);
  return value;
}

// At 64 bits of precision MPFR rounds to the same significand length as the tables, so its nearest
// value is the expected entry, bit for bit.
TEST(PowerTables, EveryEntryIsTheNearestExtendedValue) {
  mpfr_t p;
  mpfr_init2(p, 64);
  mpz_t sig;
  mpz_init(sig);
  const auto check = [&](int n, extended got) {
    mpfr_ui_pow_ui(p, 10, static_cast<unsigned long>(n), MPFR_RNDN);
    const mpfr_exp_t e = mpfr_get_z_2exp(sig, p);  // p = sig * 2^e, sig of 64 bits
    EXPECT_EQ(got.significand, to_uint64(sig)) << "10^" << n;
    // The top bit of sig has weight 2^63, hence e + 63. For 10^1, sig is 0xA000000000000000 and e
    // is -60, which gives exponent 3 before the bias.
    EXPECT_EQ(got.biased_exponent(), e + 63 + kExtBias) << "10^" << n;
  };
  // The three ranges together can form every power up to 10^5119; 10^1000, for one, is 10^512 *
  // 10^480 * 10^8.
  for (int n = 0; n < 32; ++n) check(n, pow10_small(n));
  for (int j = 1; j <= 15; ++j) check(32 * j, pow10_32(j));
  for (int k = 1; k <= 9; ++k) check(512 * k, pow10_512(k));
  // The direct road's table: every power, below one too.
  mpfr_t n_value;
  mpfr_init2(n_value, 64);
  // Negative powers need mpfr_exp10, as mpfr_ui_pow_ui takes unsigned exponents only. The table
  // starts at -kDirectReach, so n is shifted by that much to give the index.
  for (int n = -kDirectReach; n <= kDirectReach; ++n) {
    mpfr_set_si(n_value, n, MPFR_RNDN);
    mpfr_exp10(p, n_value, MPFR_RNDN);
    const mpfr_exp_t e = mpfr_get_z_2exp(sig, p);
    EXPECT_EQ(kDirectSignificands[static_cast<std::size_t>(n + kDirectReach)], to_uint64(sig))
        << "10^" << n;
    EXPECT_EQ(direct_exponent(n), e + 63) << "10^" << n;
  }
  // The checks above are EXPECT, not ASSERT: they carry on after a failure, so these clears are
  // still reached.
  mpfr_clear(n_value);
  mpz_clear(sig);
  mpfr_clear(p);
}

// Random finite operands over the whole range, subnormals included.
class Operands {
 public:
  explicit Operands(unsigned seed) : rng_(seed) {}
  extended next() {
    const std::uint64_t sig = rng_();
    // Kinds 0 to 3 get an eighth of the draws each; 4 to 7 share the uniform exponent at the end.
    // Kind 3 clears the low 40 bits, which leaves 24-bit significands whose products fit in 48
    // bits and are exact.
    const unsigned kind = static_cast<unsigned>(rng_() % 8);
    int exponent;
    if (kind == 0) {
      // A shift by up to 63 can leave nothing, so zeros come up as well and callers must check
      // before dividing.
      return make_extended(rng_() & 1, 0, sig >> (rng_() % 64));  // subnormal
    } else if (kind == 1) {
      exponent = static_cast<int>(rng_() % 200) + 1;  // near the bottom
    } else if (kind == 2) {
      // The highest biased exponent is kept for infinities and NaNs; stopping one below it keeps
      // the operands finite.
      exponent = kExtMaxBiased - 1 - static_cast<int>(rng_() % 200);  // near the top
    } else if (kind == 3) {
      // Short significands make exact results and ties.
      return make_extended(rng_() & 1, kExtBias + static_cast<int>(rng_() % 128) - 64,
                           (sig | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << 40) - 1));
    } else {
      exponent = static_cast<int>(rng_() % (kExtMaxBiased - 1)) + 1;
    }
    // The x87 format stores the leading one explicitly; a nonzero exponent without it is an
    // invalid operand to the hardware.
    return make_extended(rng_() & 1, exponent, sig | (std::uint64_t{1} << 63));
  }

 private:
  std::mt19937_64 rng_;
};

void expect_same(extended got, long double want, const char* op, extended a, extended b) {
  const extended w = from_long_double(want);
  EXPECT_EQ(got.significand, w.significand)
      << op << " of " << std::hex << a.significand << "/" << a.sign_exponent << " and "
      << b.significand << "/" << b.sign_exponent;
  EXPECT_EQ(got.sign_exponent, w.sign_exponent) << op;
}

TEST(ExtendedArithmetic, AgreesWithX87OnRandomOperands) {
  if (!kX87) GTEST_SKIP() << "long double is not the 80-bit format here";
  Operands gen(20261215);
  for (int i = 0; i < 200000; ++i) {
    const extended a = gen.next();
    const extended b = gen.next();
    status st;
    const long double la = to_long_double(a), lb = to_long_double(b);
    const extended product = mul(a, b, st);
    expect_same(product, la * lb, "mul", a, b);
    // Both operands are finite, so an infinite product can only come from overflow.
    EXPECT_EQ(st.overflow, std::isinf(la * lb));
    // div requires a nonzero divisor, and add further down requires equal signs.
    if (!b.is_zero()) {
      status sd;
      const extended quotient = div(a, b, sd);
      expect_same(quotient, la / lb, "div", a, b);
      EXPECT_EQ(sd.overflow, std::isinf(la / lb));
    }
    if (a.sign() == b.sign()) {
      status sa;
      expect_same(add(a, b, sa), la + lb, "add", a, b);
    }
  }
}

TEST(ExtendedArithmetic, NarrowingAgreesWithX87Conversions) {
  if (!kX87) GTEST_SKIP() << "long double is not the 80-bit format here";
  Operands gen(7);
  for (int i = 0; i < 200000; ++i) {
    extended v = gen.next();
    // Aim most values at the double and single ranges and their borders.
    if (i % 4 != 0) {
      // Exponents from -1150 to 1149 reach past both ends of the double range, whose subnormals go
      // down to 2^-1074. Every fourth value keeps its full-range exponent.
      v = make_extended(v.sign(), kExtBias + static_cast<int>(v.sign_exponent % 2300) - 1150,
                        v.significand | (std::uint64_t{1} << 63));
    }
    const long double lv = to_long_double(v);
    const double d = static_cast<double>(lv);
    const narrow_result nd = narrow(v, binary64);
    std::uint64_t d_bits;
    std::memcpy(&d_bits, &d, 8);
    ASSERT_EQ(nd.bits, d_bits) << std::hex << v.significand << "/" << v.sign_exponent;
    EXPECT_EQ(nd.overflow, std::isinf(d));
    if (!nd.overflow) {
      // Both sides reach the single by way of the double, since rounding twice can differ from
      // rounding once: 1 + 2^-24 + 2^-60 becomes 1 + 2^-24 as a double, then ties to 1, while one
      // step would give 1 + 2^-23.
      const float f = static_cast<float>(d);
      std::uint32_t f_bits;
      std::memcpy(&f_bits, &f, 4);
      const narrow_result nf = narrow(from_binary(nd.bits, binary64), binary32);
      ASSERT_EQ(nf.bits, f_bits) << std::hex << nd.bits;
      EXPECT_EQ(nf.overflow, std::isinf(f));
    }
  }
}

// Double to single on the bits against the hardware's conversion, which
// rounds to nearest, ties to even, on every IEEE machine.
TEST(ExtendedArithmetic, DoubleToSingleAgreesWithTheHardware) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 500000; ++i) {
    std::uint64_t bits = rng();
    if (i % 2 == 0) {  // aim at the single's range, its borders and subnormals
      // Gives exponents from -160 to 139; singles span -149, the smallest subnormal, to 127.
      const std::uint64_t field = 1023 - 160 + rng() % 300;
      bits = (bits & 0x800FFFFFFFFFFFFFu) | (field << 52);
    }
    // A normal single drops 29 bits of the double. Clearing the low 28 leaves only the half bit
    // among them, which is a tie whenever that bit is set.
    if (i % 7 == 0) bits &= ~((std::uint64_t{1} << (rng() % 30)) - 1);  // ties
    if (((bits >> 52) & 0x7FF) == 0x7FF) continue;
    const float f = static_cast<float>(std::bit_cast<double>(bits));
    const narrow_result n = narrow_double_to_single(bits);
    ASSERT_EQ(n.bits, std::bit_cast<std::uint32_t>(f)) << std::hex << bits;
    ASSERT_EQ(n.overflow, std::isinf(f)) << std::hex << bits;
  }
}

TEST(ExtendedArithmetic, NarrowingOverflowsFromTheMidpointUp) {
  // 2^1024 - 2^970 is the midpoint between the largest double and 2^1024.
  const extended midpoint = make_extended(false, kExtBias + 1023, 0xFFFFFFFFFFFFFC00u);
  // A double drops the low 11 bits. 0x400 there is exactly half, and the odd all-ones significand
  // rounds up to 2^1024; 0x3FF is less than half and rounds down to the largest double.
  const extended below = make_extended(false, kExtBias + 1023, 0xFFFFFFFFFFFFFBFFu);
  EXPECT_TRUE(narrow(midpoint, binary64).overflow);
  EXPECT_FALSE(narrow(below, binary64).overflow);
  EXPECT_EQ(narrow(below, binary64).bits, 0x7FEFFFFFFFFFFFFFu);
  // 2^128 - 2^103 for the single.
  EXPECT_TRUE(narrow(make_extended(true, kExtBias + 127, 0xFFFFFF8000000000u), binary32).overflow);
  EXPECT_EQ(narrow(make_extended(true, kExtBias + 127, 0xFFFFFF7FFFFFFFFFu), binary32).bits,
            0xFF7FFFFFu);
}

struct RoundCase {
  extended v;
  std::uint64_t n;
};

TEST(ExtendedArithmetic, RoundToIntegerTiesToEven) {
  const auto value = [](double d) {
    return from_binary(std::bit_cast<std::uint64_t>(d), binary64);
  };
  // 0.49999999999999994 catches adding one half and truncating, because that sum rounds to 1 in
  // double. 1e19 lies above 2^63 and needs the full unsigned range.
  const RoundCase cases[] = {
      {value(0.0), 0},
      {value(0.49999999999999994), 0},
      {value(0.5), 0},
      {value(1.5), 2},
      {value(2.5), 2},
      {value(2.5000000000000004), 3},
      {value(7812.5), 7812},
      {value(1e19), 10000000000000000000u},
      {make_extended(false, kExtBias + 63, 0xFFFFFFFFFFFFFFFFu), 0xFFFFFFFFFFFFFFFFu},
      {make_extended(false, kExtBias - 1, 0x8000000000000001u), 1},  // just above one half
  };
  for (const auto& c : cases) EXPECT_EQ(round_to_uint64(c.v), c.n);
}

// The preconditions the headers state stop a checked (Debug) build.
TEST(ContractsDeathTest, BrokenPreconditionsStopTheProgram) {
#if !ZEMBRA_CONTRACTS_CHECKED
  GTEST_SKIP() << "contracts are checked in Debug builds only";
#else
  // The threadsafe style runs each death test in a freshly started copy of the test program. The
  // expected messages are regular expressions, hence the escaped parentheses.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const extended one = from_uint64(1);
  status st;
  EXPECT_DEATH(div(one, extended{}, st), "precondition failed: b.significand != 0");
  EXPECT_DEATH(add(one, negate(one), st), "precondition failed: a.sign\\(\\) == b.sign\\(\\)");
  bool sticky = false;
  EXPECT_DEATH(shift_left(u128{0, 1}, 128), "precondition failed");
  EXPECT_DEATH(shift_right_jam(u128{0, 1}, -1, sticky), "precondition failed");
  // With hi equal to d the quotient would be 2^64, one more than 64 bits can hold.
  EXPECT_DEATH(divmod_narrow(5, 0, 5), "precondition failed: hi < d");
  EXPECT_DEATH(pow10_small(32), "precondition failed");
  EXPECT_DEATH(round_to_uint64(negate(one)), "precondition failed");
#endif
}

TEST(ExtendedArithmetic, WideningIsExactAndKeepsKinds) {
  EXPECT_EQ(from_binary(0x3F800000, binary32), from_uint64(1));
  EXPECT_EQ(from_binary(0x3FF0000000000000, binary64), from_uint64(1));
  EXPECT_TRUE(from_binary(0x80000000, binary32).is_zero());
  EXPECT_TRUE(from_binary(0x80000000, binary32).sign());
  EXPECT_TRUE(from_binary(0xFF800000, binary32).is_inf());
  // The smallest subnormal double is a normal number here: the wider exponent range lets its
  // single bit move to the top.
  const extended smallest = from_binary(1, binary64);  // 2^-1074
  EXPECT_EQ(smallest.significand, std::uint64_t{1} << 63);
  EXPECT_EQ(smallest.biased_exponent(), kExtBias - 1074);
}

}  // namespace
}  // namespace zembra::ext
