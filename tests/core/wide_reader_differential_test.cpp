// The reader at the new widths against the references: the 80-bit pattern
// is the extended value the MPFR reference reads (and, on x86, the bits of
// the hardware's long double); a 16-bit pattern is that extended value
// rounded once by MPFR set to binary16 or bfloat16 (precision, exponent
// range, subnormals), to nearest with ties to even.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "hex_text.h"
#include "reference_inputs.h"
#include "reference_mpfr.h"
#include "reference_x87.h"

namespace zembra::ref {
namespace {

constexpr int kPrinted = 10;

// The extended value (sign_exponent, significand) rounded to a 16-bit
// format by MPFR; nothing when it overflows.
std::optional<std::uint64_t> round_to_16(std::uint16_t sign_exponent, std::uint64_t significand,
                                         FloatFormat format) {
  const binary_format& fmt = FormatTraits(format);
  const bool negative = (sign_exponent & 0x8000) != 0;
  const int field = sign_exponent & 0x7FFF;
  if (significand == 0) return negative ? std::uint64_t{1} << 15 : 0;
  const mpfr_exp_t old_min = mpfr_get_emin(), old_max = mpfr_get_emax();
  mpfr_t x, r;
  mpfr_init2(x, 64);
  mpfr_set_uj_2exp(x, significand, (field == 0 ? 1 : field) - 16383 - 63, MPFR_RNDN);
  mpfr_init2(r, fmt.precision);
  mpfr_set_emin(2 - fmt.bias - fmt.fraction_bits);
  mpfr_set_emax(fmt.bias + 1);
  const int t = mpfr_set(r, x, MPFR_RNDN);
  mpfr_subnormalize(r, mpfr_check_range(r, t, MPFR_RNDN), MPFR_RNDN);
  std::optional<std::uint64_t> bits;
  if (!mpfr_inf_p(r)) {
    std::uint64_t b = 0;
    if (!mpfr_zero_p(r)) {
      // r = sig * 2^(e - precision), sig of `precision` bits.
      const mpfr_exp_t e = mpfr_get_exp(r);
      mpfr_mul_2si(r, r, fmt.precision - e, MPFR_RNDN);
      const std::uint64_t sig = mpfr_get_uj(r, MPFR_RNDN);
      const long biased = e - 1 + fmt.bias;
      if (biased >= 1) {
        b = (std::uint64_t(biased) << fmt.fraction_bits) |
            (sig & ((std::uint64_t{1} << fmt.fraction_bits) - 1));
      } else {
        b = sig >> (1 - biased);  // subnormal: exact, as subnormalize left it
      }
    }
    bits = b | (negative ? std::uint64_t{1} << 15 : 0);
  }
  mpfr_set_emin(old_min);
  mpfr_set_emax(old_max);
  mpfr_clears(x, r, static_cast<mpfr_ptr>(nullptr));
  return bits;
}

// Texts of values in and around a 16-bit format's range.
std::string text_for(std::mt19937_64& rng, FloatFormat format, InputSource& source) {
  const int kind = static_cast<int>(rng() % 4);
  if (kind == 0) return source.random_decimal();
  if (kind == 1) return source.near_border();
  const int digits = 1 + static_cast<int>(rng() % 24);
  std::string s;
  if (rng() % 2) s += '-';
  for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + rng() % 10);
  const bool wide_range = format == FloatFormat::bf16;
  const int lo = wide_range ? -45 : -9, hi = wide_range ? 39 : 5;
  const int e = lo + static_cast<int>(rng() % unsigned(hi - lo + 1)) - digits + 1;
  return s + "E" + std::to_string(e);
}

TEST(WideReaderDifferential, SixteenBitAndExtendedAgainstTheReferences) {
  std::mt19937_64 rng(run_seed() ^ 0x16);
  InputSource source(run_seed() ^ 0x80);
  long cases = 0, mismatches = 0;
  const bool x87 = by_x87::available();
  for (long i = 0; i < 20000 * case_multiplier(); ++i) {
    for (const FloatFormat format : {FloatFormat::bits16, FloatFormat::bf16}) {
      const std::string text = text_for(rng, format, source);
      const ReaderOutcome ref = by_mpfr::read_decimal(text);
      ++cases;
      // 80 bits: the extended value itself.
      const WidePatternResult wide = DecimalToWidePattern(text, FloatFormat::bits80);
      bool ok = wide.error == ref.read_error &&
                (!wide.ok() ||
                 (wide.pattern.lo == ref.significand && wide.pattern.hi == ref.sign_exponent));
      if (x87) {
        const ReaderOutcome hw = by_x87::read_decimal(text);
        ok = ok && wide.error == hw.read_error &&
             (!wide.ok() ||
              (wide.pattern.lo == hw.significand && wide.pattern.hi == hw.sign_exponent));
      }
      // 16 bits: one rounding of the extended value.
      const WidePatternResult narrow = DecimalToWidePattern(text, format);
      if (ref.read_error != ConvertError::none) {
        ok = ok && narrow.error == ref.read_error;
      } else {
        const auto expected = round_to_16(ref.sign_exponent, ref.significand, format);
        ok = ok && (expected ? narrow.ok() && narrow.pattern.lo == *expected
                             : narrow.error == ConvertError::too_large);
      }
      if (!ok && ++mismatches <= kPrinted) {
        ADD_FAILURE() << "text " << quote(text) << " width " << FormatName(format) << "\n  core 80 "
                      << (wide.ok() ? FormatWideHex(wide.pattern, FloatFormat::bits80)
                                    : std::string(error_name(wide.error)))
                      << " 16 "
                      << (narrow.ok() ? FormatWideHex(narrow.pattern, format)
                                      : std::string(error_name(narrow.error)))
                      << "\n  mpfr 80 "
                      << describe_extended(ref.read_error, ref.significand, ref.sign_exponent);
      }
    }
  }
  std::printf("  %ld texts, %ld mismatches%s\n", cases, mismatches,
              x87 ? " (MPFR and the x87 long double)" : " (MPFR)");
  EXPECT_EQ(mismatches, 0);
}

// The writer at the new widths: every 16-bit value is a binary32 value, so
// its text is the reference's text of that single; an 80-bit value's text is
// the x87 reference's text of the long double with those bits.
TEST(WideWriterDifferential, SixteenBitAndExtendedAgainstTheReferences) {
  long cases = 0, mismatches = 0;
  for (const FloatFormat format : {FloatFormat::bits16, FloatFormat::bf16}) {
    const binary_format& fmt = FormatTraits(format);
    for (std::uint64_t bits = 0; bits < 0x10000; bits += 7) {
      const std::uint64_t field = (bits >> fmt.fraction_bits) & unsigned(fmt.max_biased_exponent());
      if (field == unsigned(fmt.max_biased_exponent())) continue;  // the four words: tables
      std::uint64_t m = bits & ((std::uint64_t{1} << fmt.fraction_bits) - 1);
      if (field != 0) m |= std::uint64_t{1} << fmt.fraction_bits;
      const int e = (field == 0 ? 1 : int(field)) - fmt.bias - fmt.fraction_bits;
      float value = std::ldexp(static_cast<float>(m), e);  // exact
      if ((bits >> 15) != 0) value = -value;
      const Pattern single = std::bit_cast<std::uint32_t>(value);
      ++cases;
      const std::string core = WidePatternToDecimal({bits, 0}, format);
      const std::string expected = by_mpfr::pattern_to_decimal(single, TPatternWidth::pw32);
      if (core != expected && ++mismatches <= kPrinted) {
        ADD_FAILURE() << FormatName(format) << " " << FormatWideHex({bits, 0}, format)
                      << "\n  core " << core << "\n  mpfr " << expected;
      }
    }
  }
  if (by_x87::available()) {
    std::mt19937_64 rng(run_seed() ^ 0x8080);
    for (long i = 0; i < 20000 * case_multiplier(); ++i) {
      std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
      auto sign_exponent = static_cast<std::uint16_t>(rng() % 0x7FFF);
      switch (i % 4) {
        case 0:
          sign_exponent = static_cast<std::uint16_t>(16383 + rng() % 140 - 70);
          break;
        case 1:
          significand >>= rng() % 64;
          sign_exponent = 0;
          break;  // subnormals
        default:
          break;
      }
      if (rng() % 2) sign_exponent |= 0x8000;
      ++cases;
      const std::string core =
          WidePatternToDecimal({significand, sign_exponent}, FloatFormat::bits80);
      const std::string expected = by_x87::extended_to_decimal(sign_exponent, significand);
      if (core != expected && ++mismatches <= kPrinted) {
        ADD_FAILURE() << "80 " << FormatWideHex({significand, sign_exponent}, FloatFormat::bits80)
                      << "\n  core " << core << "\n  x87  " << expected;
      }
    }
  }
  std::printf("  %ld patterns, %ld mismatches\n", cases, mismatches);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace zembra::ref
