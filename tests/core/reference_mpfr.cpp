/*
 * Turns decimal text into extended, double and single patterns, and patterns back into decimal
 * text, with MPFR numbers in place of hardware arithmetic. read_decimal builds an integer from the
 * digits, scales it by table powers of ten, extracts the 80 bits and then narrows the value.
 * pattern_to_decimal scales the value towards an integer, corrects its estimated decimal exponent
 * by comparison and rounds to a whole number. The exponent range is state inside MPFR and not in
 * the numbers, so an ExponentRange must be alive wherever Extended::settle is called.
 */
#include "reference_mpfr.h"

#include <mpfr.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zembra::ref::by_mpfr {

namespace {

// MPFR writes a number as m * 2^e with 0.5 <= m < 1. The extended format's
// largest finite value is (1 - 2^-64) * 2^16384 and its smallest subnormal
// 2^-16445 = 0.5 * 2^-16444; with 64 bits of precision, mpfr_subnormalize
// then treats every value below 2^-16382 as a subnormal of that format.
constexpr mpfr_prec_t kExtPrecision = 64;
constexpr mpfr_exp_t kExtEmin = -16444;
constexpr mpfr_exp_t kExtEmax = 16384;
// The same for binary64 (2^-1074 .. (1 - 2^-53) * 2^1024) and binary32.
constexpr mpfr_exp_t kDoubleEmin = -1073;
constexpr mpfr_exp_t kDoubleEmax = 1024;
constexpr mpfr_exp_t kSingleEmin = -148;
constexpr mpfr_exp_t kSingleEmax = 128;

// Sets MPFR's exponent range for one scope and restores the previous one on exit. Scopes nest:
// narrow() opens a smaller range inside the one read_decimal holds.
class ExponentRange {
 public:
  ExponentRange(mpfr_exp_t emin, mpfr_exp_t emax)
      : old_min_(mpfr_get_emin()), old_max_(mpfr_get_emax()) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  ~ExponentRange() {
    mpfr_set_emin(old_min_);
    mpfr_set_emax(old_max_);
  }
  ExponentRange(const ExponentRange&) = delete;
  ExponentRange& operator=(const ExponentRange&) = delete;

 private:
  mpfr_exp_t old_min_, old_max_;
};

// Owns one MPFR number. It starts as NaN, so it must be set before it is read.
class Real {
 public:
  explicit Real(mpfr_prec_t precision = kExtPrecision) { mpfr_init2(v_, precision); }
  ~Real() { mpfr_clear(v_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

[[noreturn]] void reference_fault(const char* what) {
  std::fprintf(stderr, "MPFR reference: %s\n", what);
  std::abort();
}

// One rounded extended operation's aftermath: subnormal rounding and the
// sticky overflow flag.
struct Extended {
  bool overflow = false;
  // `ternary` must come from the operation that just produced r: it tells mpfr_subnormalize which
  // way r was already rounded, so that the second rounding cannot spoil a tie.
  void settle(mpfr_ptr r, int ternary) {
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    if (mpfr_inf_p(r)) overflow = true;
  }
};

// The extended values nearest to the powers of ten the two algorithms use.
struct Tables {
  mpfr_t p0[32];  // 10^i
  mpfr_t p1[16];  // 10^(32 j), j >= 1
  mpfr_t p2[10];  // 10^(512 k), k >= 1
  mpfr_t bit[9];  // 10^(2^b), b = 3..8 (writer)

  Tables() {
    // read_decimal calls tables() before it opens its own range, so the constructor cannot rely on
    // the caller's.
    const ExponentRange range(kExtEmin, kExtEmax);
    auto power = [](mpfr_t x, unsigned long n) {
      mpfr_init2(x, kExtPrecision);
      mpfr_ui_pow_ui(x, 10, n, MPFR_RNDN);  // correctly rounded
    };
    for (unsigned long i = 0; i < 32; ++i) power(p0[i], i);
    for (unsigned long j = 0; j < 16; ++j) power(p1[j], 32 * j);
    for (unsigned long k = 0; k < 10; ++k) power(p2[k], 512 * k);
    for (unsigned long b = 0; b < 9; ++b) power(bit[b], 1ul << b);
  }
};

const Tables& tables() {
  static const Tables t;  // never freed: the test process ends with it
  return t;
}

// Aborts unless x is an integer in [0, 2^64); NaN and infinities fail the integer test. The split
// is exact: 2^32 + 5 gives hi = 1 and lo = 5.
std::uint64_t to_uint64_exact(mpfr_srcptr x) {
  if (!mpfr_integer_p(x) || mpfr_sgn(x) < 0 || mpfr_cmp_ui_2exp(x, 1, 64) >= 0) {
    reference_fault("value is not an integer below 2^64");
  }
  // Two 32-bit halves, so that nothing depends on the width of uintmax_t.
  Real hi(64), lo(64);
  mpfr_div_2ui(hi.get(), x, 32, MPFR_RNDN);
  mpfr_rint_floor(hi.get(), hi.get(), MPFR_RNDN);
  mpfr_mul_2ui(lo.get(), hi.get(), 32, MPFR_RNDN);
  mpfr_sub(lo.get(), x, lo.get(), MPFR_RNDN);
  return (static_cast<std::uint64_t>(mpfr_get_ui(hi.get(), MPFR_RNDN)) << 32) |
         static_cast<std::uint64_t>(mpfr_get_ui(lo.get(), MPFR_RNDN));
}

// Rounds an extended value `v` to `precision` bits and the exponent range
// [emin, emax] with subnormals; false on overflow.
bool narrow(mpfr_srcptr v, mpfr_ptr out, mpfr_exp_t emin, mpfr_exp_t emax) {
  // The copy is rounded while the wide range still holds, since v may lie outside the narrow one.
  // mpfr_check_range then turns an excess into an infinity, and the ternary value is carried
  // through so that subnormals round as if once.
  int ternary = mpfr_set(out, v, MPFR_RNDN);
  const ExponentRange range(emin, emax);
  ternary = mpfr_check_range(out, ternary, MPFR_RNDN);
  mpfr_subnormalize(out, ternary, MPFR_RNDN);
  return !mpfr_inf_p(out);
}

void set_extended_bits(mpfr_srcptr v, ReaderOutcome& out) {
  const bool negative = mpfr_signbit(v) != 0;
  out.sign_exponent = negative ? 0x8000 : 0;
  if (mpfr_zero_p(v)) {
    out.significand = 0;
    return;
  }
  Real scaled(kExtPrecision);
  const mpfr_exp_t e = mpfr_get_exp(v);  // |v| = m * 2^e, 0.5 <= m < 1
  const long unbiased = static_cast<long>(e) - 1;
  // The significand keeps its leading one as an explicit bit 63. For v = 1, e is 1, the exponent
  // field is 16383 and the scaled value is 2^63.
  if (unbiased >= -16382) {
    out.sign_exponent = static_cast<std::uint16_t>(out.sign_exponent | (unbiased + 16383));
    mpfr_mul_2si(scaled.get(), v, 64 - static_cast<long>(e), MPFR_RNDN);
  } else {
    // Subnormals keep a zero exponent field and count units of 2^-16445. settle() has already
    // rounded v to such a multiple, so the result is an integer.
    mpfr_mul_2si(scaled.get(), v, 16445, MPFR_RNDN);
  }
  mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
  out.significand = to_uint64_exact(scaled.get());
}

}  // namespace

ReaderOutcome read_decimal(std::string_view text, char decimal_separator) {
  ReaderOutcome out;
  const ParsedDecimal parsed = parse_decimal(text, decimal_separator);
  if (!parsed.ok) {
    out.read_error = out.p64.error = out.p32.error = ConvertError::not_a_number;
    return out;
  }
  const Tables& t = tables();
  const ExponentRange range(kExtEmin, kExtEmax);
  Extended ext;
  Real m;
  mpfr_set_zero(m.get(), 1);
  // Two rounded steps per digit. Up to 19 digits stay exact, as 10^19 is below 2^64; longer texts
  // gather rounding errors, which are part of the result being modelled.
  for (char c : parsed.digits) {
    ext.settle(m.get(), mpfr_mul_ui(m.get(), m.get(), 10, MPFR_RNDN));
    ext.settle(m.get(),
               mpfr_add_ui(m.get(), m.get(), static_cast<unsigned long>(c - '0'), MPFR_RNDN));
    if (ext.overflow) break;  // an infinity stays one; the reading fails
  }

  Real v;
  mpfr_set(v.get(), m.get(), MPFR_RNDN);
  const std::int64_t p = parsed.scale_power;
  if (p != 0) {
    const std::int64_t q = p > 0 ? p : -p;
    // Such a small scale gives zero without any division. An overflow met while reading the digits
    // still wins, because the flag is tested afterwards.
    if (p < 0 && q >= 5120) {
      mpfr_set_zero(v.get(), 1);
    } else {
      auto apply = [&](mpfr_srcptr factor) {
        ext.settle(v.get(), p > 0 ? mpfr_mul(v.get(), v.get(), factor, MPFR_RNDN)
                                  : mpfr_div(v.get(), v.get(), factor, MPFR_RNDN));
      };
      // Splits q into one index per table: q = 1000 gives 10^8, 10^480 and 10^512. Each factor
      // rounds, so their order is part of the result.
      const std::int64_t r = q / 32;
      apply(t.p0[q % 32]);
      if (r % 16 != 0) apply(t.p1[r % 16]);
      if (r / 16 != 0) apply(t.p2[r / 16]);
    }
  }
  if (parsed.negative) mpfr_neg(v.get(), v.get(), MPFR_RNDN);
  if (ext.overflow) {
    out.read_error = out.p64.error = out.p32.error = ConvertError::too_large;
    return out;
  }
  set_extended_bits(v.get(), out);

  // The single is rounded from the double, not from v: 1 + 2^-24 + 2^-60 becomes 1 + 2^-24 as a
  // double and then ties to 1, where direct rounding would give 1 + 2^-23. If the double
  // overflows, both narrow results fail but the extended bits stay.
  Real d(53);
  if (!narrow(v.get(), d.get(), kDoubleEmin, kDoubleEmax)) {
    out.p64.error = out.p32.error = ConvertError::too_large;
    return out;
  }
  out.p64.pattern = std::bit_cast<std::uint64_t>(mpfr_get_d(d.get(), MPFR_RNDN));
  Real s(24);
  if (!narrow(d.get(), s.get(), kSingleEmin, kSingleEmax)) {
    out.p32.error = ConvertError::too_large;
    return out;
  }
  out.p32.pattern = std::bit_cast<std::uint32_t>(mpfr_get_flt(s.get(), MPFR_RNDN));
  return out;
}

namespace {

// 10^n as the writer forms it: 10^(n mod 8), exact, times the rounded
// factors 10^8 .. 10^256 for the set bits 3..8 of n, each product rounded.
void writer_power(mpfr_ptr out, long n, Extended& ext) {
  if (n < 0 || n >= 512) reference_fault("power of ten out of the writer's range");
  const Tables& t = tables();
  mpfr_set_ui(out, 1, MPFR_RNDN);
  for (long i = 0; i < n % 8; ++i) mpfr_mul_ui(out, out, 10, MPFR_RNDN);  // exact
  // For n = 19 the loop above leaves 10^3 and bit 4 contributes 10^16.
  for (int b = 3; b <= 8; ++b) {
    if ((n >> b) & 1) ext.settle(out, mpfr_mul(out, out, t.bit[b], MPFR_RNDN));
  }
}

}  // namespace

std::string pattern_to_decimal(Pattern pattern, TPatternWidth width) {
  const bool single = width == TPatternWidth::pw32;
  const int fraction_bits = single ? 23 : 52;
  const int exponent_bits = single ? 8 : 11;
  const long bias = single ? 127 : 1023;
  const std::uint64_t bits = single ? (pattern & 0xFFFFFFFFu) : pattern;
  const bool negative = ((bits >> (fraction_bits + exponent_bits)) & 1u) != 0;
  const std::uint64_t exponent_field = (bits >> fraction_bits) & ((1u << exponent_bits) - 1);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);

  if (exponent_field == (1u << exponent_bits) - 1) {
    if (fraction == 0) return negative ? "-INF" : "+INF";
    return negative ? "-NAN" : "+NAN";
  }
  if (exponent_field == 0 && fraction == 0) return zero_decimal(negative);

  const ExponentRange range(kExtEmin, kExtEmax);
  Extended ext;
  Real x;
  {
    const std::uint64_t significand =
        exponent_field == 0 ? fraction : fraction | (std::uint64_t{1} << fraction_bits);
    // A zero exponent field counts as 1 and has no hidden bit. The double 1.0 has significand 2^52
    // and scale -52.
    const long scale =
        (exponent_field == 0 ? 1 : static_cast<long>(exponent_field)) - bias - fraction_bits;
    mpfr_set_ui(x.get(), static_cast<unsigned long>(significand >> 32), MPFR_RNDN);
    mpfr_mul_2ui(x.get(), x.get(), 32, MPFR_RNDN);
    mpfr_add_ui(x.get(), x.get(), static_cast<unsigned long>(significand & 0xFFFFFFFFu), MPFR_RNDN);
    mpfr_mul_2si(x.get(), x.get(), scale, MPFR_RNDN);  // exact: at most 53 bits
  }

  // x = 1.f * 2^E; t = the first seven bits of f.
  const long e = static_cast<long>(mpfr_get_exp(x.get())) - 1;
  Real f;
  mpfr_mul_2si(f.get(), x.get(), -e, MPFR_RNDN);
  mpfr_sub_ui(f.get(), f.get(), 1, MPFR_RNDN);
  mpfr_mul_2ui(f.get(), f.get(), 7, MPFR_RNDN);
  const long t = mpfr_get_si(f.get(), MPFR_RNDD);

  // r is an estimate of the decimal exponent, made from e and t alone; the comparisons below may
  // move it by one. For x = 1 both are 0, so r = 0, big_k = 6 and y = 10^6.
  std::int64_t r = ceil_div_65536(19728 * std::int64_t{e} + 154 * std::int64_t{t});
  std::int64_t big_k = r + 6;
  if (big_k < 0) return zero_decimal(negative);
  // 10^19 is the largest power of ten below 2^64, which keeps the scaled value within
  // to_uint64_exact. With r = 30, m is -11 and x is divided by 10^11.
  if (big_k > 19) big_k = 19;
  const std::int64_t m = big_k - r;

  Real y, power;
  if (m > 0) {
    writer_power(power.get(), static_cast<long>(m), ext);
    ext.settle(y.get(), mpfr_mul(y.get(), x.get(), power.get(), MPFR_RNDN));
  } else if (m < 0) {
    writer_power(power.get(), static_cast<long>(-m), ext);
    ext.settle(y.get(), mpfr_div(y.get(), x.get(), power.get(), MPFR_RNDN));
  } else {
    mpfr_set(y.get(), x.get(), MPFR_RNDN);
  }

  Real upper, lower;
  writer_power(upper.get(), static_cast<long>(big_k), ext);
  if (big_k >= 1) {
    writer_power(lower.get(), static_cast<long>(big_k - 1), ext);
  } else {
    // writer_power takes no negative exponent, so the lower bound 10^-1 is a rounded quotient.
    Real ten;
    writer_power(ten.get(), 1, ext);
    ext.settle(lower.get(), mpfr_ui_div(lower.get(), 1, ten.get(), MPFR_RNDN));
  }
  if (ext.overflow) reference_fault("overflow in the writer");

  std::int64_t k = big_k;
  // y should lie between 10^(big_k - 1) and 10^big_k, both ends included. Outside them r and k
  // shift together while y itself is not rescaled.
  if (mpfr_cmp(y.get(), upper.get()) > 0) {
    r += 1;
    k = big_k + 1;
  } else if (mpfr_cmp(y.get(), lower.get()) < 0) {
    r -= 1;
    k = big_k - 1;
    if (k < 0) return zero_decimal(negative);
  }

  Real n;
  // Rounds to the nearest integer with ties to even, only after the comparisons, which need the
  // unrounded y.
  mpfr_rint(n.get(), y.get(), MPFR_RNDN);
  return finish_decimal(negative, to_uint64_exact(n.get()), static_cast<int>(k),
                        static_cast<int>(r));
}

}  // namespace zembra::ref::by_mpfr
