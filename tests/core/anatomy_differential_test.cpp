// The anatomy's decimals against independent references:
// - exact: MPFR's decimal conversion with more digits than the value has;
// - shortest: std::to_chars for binary32 and binary64; for the 16-bit
//   formats, every pattern checked against MPFR set to the format (the text
//   reads back, no shorter text does, none of its length is nearer);
// - roundtrip: read back with the program's own reader, and no shorter text
//   reads back. The reader is monotone (every step rounds a monotone
//   function of the last), so for each shorter length the two texts of that
//   length nearest the value, one below and one above, are the only ones
//   that could read back.
//
//   ZEMBRA_DIFF_CASES=n        multiplies every count by n (20: a million
//                              binary32 roundtrips)
//   ZEMBRA_ROUNDTRIP_ALL=1     every binary32 pattern's roundtrip (hours)
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "anatomy.h"
#include "decimal_reader.h"
#include "hex_text.h"
#include "reference_inputs.h"

namespace zembra {
namespace {

constexpr int kPrinted = 10;

long cases(long base) {
  return base * ref::case_multiplier();
}

std::uint64_t seed_for(const char* name) {
  return ref::run_seed() ^ std::hash<std::string>{}(name);
}

// Random patterns with the interesting ones over-represented: any bits,
// powers of two (where the spacing halves below), the smallest and largest
// exponents.
WidePattern random_pattern(std::mt19937_64& rng, FloatFormat format) {
  const binary_format& fmt = FormatTraits(format);
  std::uint64_t bits = rng();
  std::uint16_t hi = static_cast<std::uint16_t>(rng());
  const unsigned kind = static_cast<unsigned>(rng() % 8);
  if (format == FloatFormat::bits80) {
    bits |= std::uint64_t{1} << 63;  // canonical encodings
    if (kind == 0) bits = std::uint64_t{1} << 63;
    if (kind == 1) hi &= 0x8000;                                  // subnormal or zero
    if (kind == 2) hi = static_cast<std::uint16_t>(hi | 0x7FFE);  // near the top
    if ((hi & 0x7FFF) == 0x7FFF) hi = static_cast<std::uint16_t>(hi ^ 1);
    if ((hi & 0x7FFF) == 0) bits &= ~(std::uint64_t{1} << 63);
    return {bits, hi};
  }
  const std::uint64_t fraction_mask = (std::uint64_t{1} << fmt.fraction_bits) - 1;
  if (kind == 0) bits &= ~fraction_mask;  // powers of two
  if (kind == 1) {
    bits &= ~(static_cast<std::uint64_t>(fmt.max_biased_exponent()) << fmt.fraction_bits);
  }
  if (kind == 2) bits |= std::uint64_t(fmt.max_biased_exponent() - 1) << fmt.fraction_bits;
  if (fmt.total_bits < 64) bits &= (std::uint64_t{1} << fmt.total_bits) - 1;
  return {bits, 0};
}

bool is_finite(const Anatomy& a) {
  return a.value_class == FloatClass::zero || a.value_class == FloatClass::subnormal ||
         a.value_class == FloatClass::normal;
}

// The exact value into an MPFR number of 64 bits.
void set_value(mpfr_t x, WidePattern p, FloatFormat format) {
  const binary_format& fmt = FormatTraits(format);
  bool sign;
  int field;
  std::uint64_t m;
  if (format == FloatFormat::bits80) {
    sign = (p.hi & 0x8000) != 0;
    field = p.hi & 0x7FFF;
    m = p.lo;
  } else {
    sign = (p.lo >> (fmt.total_bits - 1)) != 0;
    field = static_cast<int>((p.lo >> fmt.fraction_bits) & unsigned(fmt.max_biased_exponent()));
    m = p.lo & ((std::uint64_t{1} << fmt.fraction_bits) - 1);
    if (field != 0) m |= std::uint64_t{1} << fmt.fraction_bits;
  }
  const int e = (field == 0 ? 1 : field) - fmt.bias - (fmt.precision - 1);
  mpfr_set_uj_2exp(x, m, e, MPFR_RNDN);  // exact: 64 bits of precision
  if (sign) mpfr_neg(x, x, MPFR_RNDN);
}

std::string hex(WidePattern p, FloatFormat format) {
  return FormatWideHex(p, format);
}

// General Decimal Arithmetic's to-scientific-string of an exact coefficient
// and exponent, written here from its definition.
std::string to_scientific_string(bool negative, std::string coefficient, long exponent) {
  const long adjusted = exponent + static_cast<long>(coefficient.size()) - 1;
  std::string s;
  if (exponent <= 0 && adjusted >= -6) {
    if (exponent == 0) {
      s = coefficient;
    } else {
      const long point = static_cast<long>(coefficient.size()) + exponent;
      if (point > 0) {
        s = coefficient.substr(0, std::size_t(point)) + "." +
            coefficient.substr(std::size_t(point));
      } else {
        s = "0." + std::string(std::size_t(-point), '0') + coefficient;
      }
    }
  } else {
    s = coefficient.substr(0, 1);
    if (coefficient.size() > 1) s += "." + coefficient.substr(1);
    s += adjusted < 0 ? "E-" : "E+";
    s += std::to_string(adjusted < 0 ? -adjusted : adjusted);
  }
  return negative ? "-" + s : s;
}

// The exact decimal by MPFR: enough digits that the conversion is exact.
std::string exact_by_mpfr(WidePattern p, FloatFormat format) {
  mpfr_t x;
  mpfr_init2(x, 64);
  set_value(x, p, format);
  if (mpfr_zero_p(x)) {
    const bool neg = mpfr_signbit(x) != 0;
    mpfr_clear(x);
    return neg ? "-0" : "0";
  }
  const std::size_t digits = format == FloatFormat::bits80 ? 17000 : 1200;
  mpfr_exp_t point;
  mpfr_clear_inexflag();
  char* s = mpfr_get_str(nullptr, &point, 10, digits, x, MPFR_RNDN);
  EXPECT_FALSE(mpfr_inexflag_p()) << "not enough digits";
  std::string text(s);
  mpfr_free_str(s);
  mpfr_clear(x);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  // value = 0.text * 10^point. An integer keeps its digits in full; a
  // fraction loses its trailing zeros.
  long exponent = point - static_cast<long>(text.size());
  while (exponent < 0 && text.back() == '0') {
    text.pop_back();
    ++exponent;
  }
  if (exponent > 0) {  // an integer: coefficient in full, exponent 0
    text.append(std::size_t(exponent), '0');
    exponent = 0;
  }
  return to_scientific_string(negative, text, exponent);
}

TEST(AnatomyDifferential, ExactAgainstMpfr) {
  std::mt19937_64 rng(seed_for("exact"));
  long mismatches = 0, total = 0;
  for (const auto& [format, count] : {std::pair{FloatFormat::bits16, 3000L},
                                      {FloatFormat::bf16, 3000L},
                                      {FloatFormat::bits32, 10000L},
                                      {FloatFormat::bits64, 4000L},
                                      {FloatFormat::bits80, 60L}}) {
    for (long i = 0; i < cases(count); ++i) {
      const WidePattern p = random_pattern(rng, format);
      const Anatomy a = Explain(p, format);
      if (!is_finite(a)) continue;
      ++total;
      const std::string expected = exact_by_mpfr(p, format);
      if (a.exact != expected && ++mismatches <= kPrinted) {
        ADD_FAILURE() << FormatName(format) << " " << hex(p, format) << "\n  core " << a.exact
                      << "\n  mpfr " << expected;
      }
    }
  }
  std::printf("  %ld patterns, %ld mismatches\n", total, mismatches);
  EXPECT_EQ(mismatches, 0);
}

template <typename T>
std::string to_chars_text(T value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string s(buffer, r.ptr);
  std::replace(s.begin(), s.end(), 'e', 'E');
  return s;
}

TEST(AnatomyDifferential, ShortestAgainstToChars) {
  std::mt19937_64 rng(seed_for("shortest"));
  long mismatches = 0, total = 0;
  for (const auto& [format, count] :
       {std::pair{FloatFormat::bits32, 40000L}, {FloatFormat::bits64, 15000L}}) {
    for (long i = 0; i < cases(count); ++i) {
      const WidePattern p = random_pattern(rng, format);
      const Anatomy a = Explain(p, format);
      if (!is_finite(a)) continue;
      ++total;
      std::string expected;
      if (format == FloatFormat::bits32) {
        float f;
        const auto bits = static_cast<std::uint32_t>(p.lo);
        std::memcpy(&f, &bits, sizeof f);
        expected = to_chars_text(f);
      } else {
        double d;
        std::memcpy(&d, &p.lo, sizeof d);
        expected = to_chars_text(d);
      }
      if (a.shortest.value_or("none") != expected && ++mismatches <= kPrinted) {
        ADD_FAILURE() << FormatName(format) << " " << hex(p, format) << "\n  core "
                      << a.shortest.value_or("none") << "\n  to_chars " << expected;
      }
    }
  }
  std::printf("  %ld patterns, %ld mismatches\n", total, mismatches);
  EXPECT_EQ(mismatches, 0);
}

// A correctly rounding reader for a 16-bit format: MPFR with the format's
// precision and exponent range, subnormals emulated.
class SixteenBitReader {
 public:
  explicit SixteenBitReader(FloatFormat format)
      : precision_(FormatTraits(format).precision),
        old_emin_(mpfr_get_emin()),
        old_emax_(mpfr_get_emax()) {
    const binary_format& fmt = FormatTraits(format);
    // MPFR writes x = 0.1b... * 2^e: the largest finite value has e = bias + 1,
    // the smallest subnormal 2^(1 - bias - fraction_bits) has e = 2 - bias - fraction_bits.
    emin_ = 2 - fmt.bias - fmt.fraction_bits;
    emax_ = fmt.bias + 1;
  }
  ~SixteenBitReader() {
    mpfr_set_emin(old_emin_);
    mpfr_set_emax(old_emax_);
  }
  // Does `text` read to exactly the value in `target` (64-bit precision)?
  bool reads_to(const std::string& text, const mpfr_t target) const {
    mpfr_t r;
    mpfr_init2(r, precision_);
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
    const int t = mpfr_strtofr(r, text.c_str(), nullptr, 10, MPFR_RNDN);
    mpfr_subnormalize(r, mpfr_check_range(r, t, MPFR_RNDN), MPFR_RNDN);
    mpfr_set_emin(old_emin_);
    mpfr_set_emax(old_emax_);
    const bool same = mpfr_equal_p(r, target) != 0 && mpfr_signbit(r) == mpfr_signbit(target);
    mpfr_clear(r);
    return same;
  }

 private:
  mpfr_prec_t precision_;
  mpfr_exp_t old_emin_, old_emax_, emin_ = 0, emax_ = 0;
};

// The decimal of `digits` significant digits nearest `x` in direction `rnd`,
// as a text MPFR reads ("0.ddd" with an exponent).
std::string rounded_text(const mpfr_t x, int digits, mpfr_rnd_t rnd) {
  mpfr_exp_t point;
  char* s = mpfr_get_str(nullptr, &point, 10, std::size_t(digits), x, rnd);
  std::string t(s);
  mpfr_free_str(s);
  const bool negative = t[0] == '-';
  if (negative) t.erase(0, 1);
  return std::string(negative ? "-" : "") + "0." + t + "E" + std::to_string(point);
}

int significant_digits(const std::string& text) {
  std::string d;
  for (const char c : text) {
    if (c == 'E') break;
    if (c >= '0' && c <= '9') d += c;
  }
  const auto first = d.find_first_not_of('0');
  const auto last = d.find_last_not_of('0');
  return first == std::string::npos ? 1 : int(last - first + 1);
}

// Two decimal texts of the same value? Compared at 256 bits, far more than
// the few digits need.
bool same_decimal(const std::string& a, const std::string& b) {
  mpfr_t x, y;
  mpfr_inits2(256, x, y, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(x, a.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(y, b.c_str(), 10, MPFR_RNDN);
  const bool same = mpfr_equal_p(x, y) != 0;
  mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
  return same;
}

TEST(AnatomyDifferential, ShortestOfEvery16BitPattern) {
  long mismatches = 0, total = 0;
  for (const FloatFormat format : {FloatFormat::bits16, FloatFormat::bf16}) {
    const SixteenBitReader reader(format);
    mpfr_t value;
    mpfr_init2(value, 64);
    for (std::uint64_t bits = 0; bits < 0x10000; ++bits) {
      const WidePattern p{bits, 0};
      const Anatomy a = Explain(p, format);
      if (!is_finite(a) || a.value_class == FloatClass::zero) continue;
      ++total;
      set_value(value, p, format);
      const std::string s = a.shortest.value_or("none");
      int n = significant_digits(s);
      std::string fault;
      if (!reader.reads_to(s, value)) fault = "does not read back";
      if (s.find_first_of(".E") == std::string::npos && fault.empty() && same_decimal(s, a.exact)) {
        // A plain integer with zeros after its shortest digits is written
        // with its exact digits instead (as std::to_chars does): the
        // shortest digits are those of the fewest that read back, and their
        // scientific form must not be shorter.
        int k = 1;
        while (k < n && !reader.reads_to(rounded_text(value, k, MPFR_RNDN), value) &&
               !reader.reads_to(rounded_text(value, k, MPFR_RNDD), value) &&
               !reader.reads_to(rounded_text(value, k, MPFR_RNDU), value)) {
          ++k;
        }
        const std::size_t scientific = std::size_t(k) + (k > 1 ? 1 : 0) + 4;
        const std::size_t plain = s.size() - (s[0] == '-' ? 1 : 0);
        if (k < n && scientific < plain) fault = "the scientific form is shorter";
        n = k;
      }
      for (int k = 1; k < n && fault.empty(); ++k) {
        if (reader.reads_to(rounded_text(value, k, MPFR_RNDD), value) ||
            reader.reads_to(rounded_text(value, k, MPFR_RNDU), value)) {
          fault = "a text of " + std::to_string(k) + " digits reads back";
        }
      }
      if (fault.empty()) {
        // Of the texts of n digits, the nearest that reads back.
        const std::string nearest = rounded_text(value, n, MPFR_RNDN);
        const std::string down = rounded_text(value, n, MPFR_RNDD);
        const std::string up = rounded_text(value, n, MPFR_RNDU);
        const std::string other = same_decimal(nearest, down) ? up : down;
        const std::string& expected = reader.reads_to(nearest, value) ? nearest : other;
        if (!same_decimal(s, expected) && !same_decimal(s, a.exact)) {
          fault = "not the nearest: expected " + expected;
        }
      }
      if (!fault.empty() && ++mismatches <= kPrinted) {
        ADD_FAILURE() << FormatName(format) << " " << hex(p, format) << " shortest " << s << ": "
                      << fault;
      }
    }
    mpfr_clear(value);
  }
  std::printf("  %ld patterns, %ld mismatches\n", total, mismatches);
  EXPECT_EQ(mismatches, 0);
}

// What the program's reader gives for a text, as a pattern of `format`.
bool program_reads_to(const std::string& text, WidePattern p, FloatFormat format) {
  const WidePatternResult r = DecimalToWidePattern(text, format);
  return r.ok() && r.pattern == p;
}

// The roundtrip text reads back, and for every shorter length neither
// nearest text does. Returns the fault, or nothing.
std::string check_roundtrip(WidePattern p, FloatFormat format, const Anatomy& a, mpfr_t value) {
  if (!a.roundtrip) return "no roundtrip";
  const std::string& r = *a.roundtrip;
  if (!program_reads_to(r, p, format)) return r + " does not read back";
  set_value(value, p, format);
  const int n = significant_digits(r);
  for (int k = 1; k < n; ++k) {
    for (const mpfr_rnd_t rnd : {MPFR_RNDD, MPFR_RNDU}) {
      const std::string t = rounded_text(value, k, rnd);
      if (program_reads_to(t, p, format)) return t + " reads back and is shorter than " + r;
    }
  }
  return {};
}

TEST(AnatomyDifferential, RoundtripReadsBackAndNothingShorterDoes) {
  std::mt19937_64 rng(seed_for("roundtrip"));
  long mismatches = 0, total = 0;
  mpfr_t value;
  mpfr_init2(value, 64);
  for (const auto& [format, count] : {std::pair{FloatFormat::bits32, 50000L},
                                      {FloatFormat::bits64, 5000L},
                                      {FloatFormat::bits16, 5000L},
                                      {FloatFormat::bf16, 5000L}}) {
    for (long i = 0; i < cases(count); ++i) {
      const WidePattern p = format == FloatFormat::bits32 ? WidePattern{rng() & 0xFFFFFFFFu, 0}
                                                          : random_pattern(rng, format);
      const Anatomy a = Explain(p, format);
      if (!is_finite(a)) continue;
      ++total;
      const std::string fault = check_roundtrip(p, format, a, value);
      if (!fault.empty() && ++mismatches <= kPrinted) {
        ADD_FAILURE() << FormatName(format) << " " << hex(p, format) << ": " << fault;
      }
    }
  }
  mpfr_clear(value);
  std::printf("  %ld patterns, %ld mismatches\n", total, mismatches);
  EXPECT_EQ(mismatches, 0);
}

TEST(AnatomyExhaustive, RoundtripOfEverySinglePattern) {
  const char* on = std::getenv("ZEMBRA_ROUNDTRIP_ALL");
  if (on == nullptr || std::string(on) != "1") {
    GTEST_SKIP() << "set ZEMBRA_ROUNDTRIP_ALL=1 (or configure with -DZEMBRA_EXHAUSTIVE=ON and "
                    "run core_anatomy_all_singles)";
  }
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<long> mismatches{0};
  std::mutex print;
  const auto start = std::chrono::steady_clock::now();
  auto work = [&](unsigned index) {
    mpfr_t value;
    mpfr_init2(value, 64);
    const std::uint64_t all = std::uint64_t{1} << 32;
    for (std::uint64_t bits = all * index / threads; bits < all * (index + 1) / threads; ++bits) {
      const WidePattern p{bits, 0};
      const Anatomy a = Explain(p, FloatFormat::bits32);
      if (!is_finite(a)) continue;
      const std::string fault = check_roundtrip(p, FloatFormat::bits32, a, value);
      if (!fault.empty() && mismatches.fetch_add(1) < kPrinted) {
        const std::lock_guard<std::mutex> lock(print);
        ADD_FAILURE() << hex(p, FloatFormat::bits32) << ": " << fault;
      }
    }
    mpfr_clear(value);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work, i);
  for (std::thread& t : pool) t.join();
  std::printf("  all binary32 patterns on %u threads in %.0f s, %ld mismatches\n", threads,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              mismatches.load());
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace zembra
