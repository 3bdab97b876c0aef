// The core against the two references on seeded inputs of every kind.
//
// Every case runs the core and both references (the long double one where
// long double is the x87 format); any disagreement is a mismatch. The first
// few mismatches of a test are printed with the input and all results; the
// rest are counted, and the test fails when the count is not zero.
//
//   ZEMBRA_DIFF_CASES=n    multiplies every count by n (default 1)
//   ZEMBRA_DIFF_SEED=s     another seed (default fixed; printed on failure)
//   ZEMBRA_DIFF_ALL_SINGLES=1  also runs all 2^32 single patterns through the writer
//   ZEMBRA_READ_ALL_SINGLES=1  also reads the shortest text of every finite single
//                              pattern at both widths (=k: every k-th pattern)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "read_extended.h"
#include "reference_common.h"
#include "reference_inputs.h"
#include "reference_mpfr.h"
#include "reference_x87.h"

namespace zembra::ref {
namespace {

constexpr int kPrintedMismatches = 12;

class Tally {
 public:
  void mismatch(const std::string& message) {
    if (mismatches_++ < kPrintedMismatches) ADD_FAILURE() << message;
  }
  void count() { ++cases_; }
  void finish(std::uint64_t seed) const {
    std::printf("  %ld cases, %ld mismatches (seed %llu)\n", cases_, mismatches_,
                static_cast<unsigned long long>(seed));
    EXPECT_EQ(mismatches_, 0) << "of " << cases_ << " cases; seed " << seed;
  }

 private:
  long cases_ = 0;
  long mismatches_ = 0;
};

// Each test gets its own stream, so that one can be rerun alone.
std::uint64_t test_seed() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return run_seed() ^ std::hash<std::string>{}(std::string(info->name()));
}

long cases(long base) {
  return base * case_multiplier();
}

bool same(const PatternResult& a, const PatternResult& b) {
  return a.error == b.error && (!a.ok() || a.pattern == b.pattern);
}

bool same_extended(const ExtendedResult& core, const ReaderOutcome& ref) {
  return core.error == ref.read_error &&
         (!core.ok() || (core.value.significand == ref.significand &&
                         core.value.sign_exponent == ref.sign_exponent));
}

void check_reader(std::string_view text, char separator, Tally& tally) {
  tally.count();
  const ReaderOutcome by_mp = by_mpfr::read_decimal(text, separator);
  std::optional<ReaderOutcome> by_hw;
  if (by_x87::available()) by_hw = by_x87::read_decimal(text, separator);

  const ExtendedResult core_ext = ReadDecimalExtended(text, separator);
  const PatternResult core64 = DecimalToPattern(text, TPatternWidth::pw64, separator);
  const PatternResult core32 = DecimalToPattern(text, TPatternWidth::pw32, separator);

  bool ok = same_extended(core_ext, by_mp) && same(core64, by_mp.p64) && same(core32, by_mp.p32);
  if (by_hw) {
    ok = ok && same_extended(core_ext, *by_hw) && same(core64, by_hw->p64) &&
         same(core32, by_hw->p32);
  }
  if (ok) return;

  auto row = [](const char* who, const std::string& ext, const PatternResult& p64,
                const PatternResult& p32) {
    return std::string("\n  ") + who + "  extended " + ext + "  pw64 " +
           describe(p64, TPatternWidth::pw64) + "  pw32 " + describe(p32, TPatternWidth::pw32);
  };
  std::string message = "text " + quote(text) + " separator '" + std::string(1, separator) + "'";
  message += row(
      "core",
      describe_extended(core_ext.error, core_ext.value.significand, core_ext.value.sign_exponent),
      core64, core32);
  message +=
      row("mpfr", describe_extended(by_mp.read_error, by_mp.significand, by_mp.sign_exponent),
          by_mp.p64, by_mp.p32);
  if (by_hw) {
    message +=
        row("x87 ", describe_extended(by_hw->read_error, by_hw->significand, by_hw->sign_exponent),
            by_hw->p64, by_hw->p32);
  }
  tally.mismatch(message);
}

void check_writer(Pattern pattern, TPatternWidth width, Tally& tally) {
  tally.count();
  const std::string core = PatternToDecimal(pattern, width);
  const std::string by_mp = by_mpfr::pattern_to_decimal(pattern, width);
  std::string by_hw = by_mp;
  if (by_x87::available()) by_hw = by_x87::pattern_to_decimal(pattern, width);
  if (core == by_mp && core == by_hw) return;
  tally.mismatch("pattern " + describe({pattern}, width) + "\n  core " + core + "\n  mpfr " +
                 by_mp + "\n  x87  " + by_hw);
}

template <class Make>
void run_reader(long base, Make make) {
  const std::uint64_t seed = test_seed();
  InputSource source(seed);
  Tally tally;
  for (long i = 0, n = cases(base); i < n; ++i) {
    char separator = '.';
    const std::string text = make(source, separator);
    check_reader(text, separator, tally);
  }
  tally.finish(seed);
}

template <class Make>
void run_writer(long base, Make make) {
  const std::uint64_t seed = test_seed();
  InputSource source(seed);
  Tally tally;
  for (long i = 0, n = cases(base); i < n; ++i) {
    const TPatternWidth width = (i & 1) != 0 ? TPatternWidth::pw32 : TPatternWidth::pw64;
    check_writer(make(source, width), width, tally);
  }
  tally.finish(seed);
}

TEST(DifferentialReader, RandomDecimals) {
  run_reader(60000, [](InputSource& s, char&) { return s.random_decimal(); });
}

TEST(DifferentialReader, LongMantissas) {
  run_reader(300, [](InputSource& s, char&) { return s.long_mantissa(); });
}

TEST(DifferentialReader, NearDoubleMidpoints) {
  run_reader(25000, [](InputSource& s, char&) { return s.near_midpoint(TPatternWidth::pw64); });
}

TEST(DifferentialReader, NearSingleMidpoints) {
  run_reader(25000, [](InputSource& s, char&) { return s.near_midpoint(TPatternWidth::pw32); });
}

TEST(DifferentialReader, NearHalfQuotients) {
  run_reader(15000, [](InputSource& s, char&) { return s.near_half_quotient(); });
}

TEST(DifferentialReader, NearRangeBorders) {
  run_reader(15000, [](InputSource& s, char&) { return s.near_border(); });
}

TEST(DifferentialReader, RandomSyntax) {
  run_reader(60000, [](InputSource& s, char& separator) { return s.random_syntax(separator); });
}

TEST(DifferentialWriter, RandomPatterns) {
  run_writer(80000, [](InputSource& s, TPatternWidth w) { return s.random_pattern(w); });
}

TEST(DifferentialWriter, NearPowersOfTen) {
  run_writer(30000, [](InputSource& s, TPatternWidth w) { return s.near_power_of_ten(w); });
}

TEST(DifferentialWriter, SpecialPatterns) {
  run_writer(30000, [](InputSource& s, TPatternWidth w) { return s.special_pattern(w); });
}

// All 2^32 single patterns through the writer, against the long double
// reference (MPFR where there is none, and on a sample of every pattern
// 65536th besides). Several minutes on two cores; run by option only.
TEST(ExhaustiveWriter, AllSinglePatterns) {
  const char* on = std::getenv("ZEMBRA_DIFF_ALL_SINGLES");
  if (on == nullptr || std::string_view(on) != "1") {
    GTEST_SKIP() << "set ZEMBRA_DIFF_ALL_SINGLES=1 (or configure with -DZEMBRA_EXHAUSTIVE=ON "
                    "and run core_differential_all_singles)";
  }
  const bool hw = by_x87::available();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<long> mismatches{0};
  std::mutex print;
  const auto start = std::chrono::steady_clock::now();
  auto work = [&](unsigned index) {
    const std::uint64_t total = std::uint64_t{1} << 32;
    const std::uint64_t first = total * index / threads, last = total * (index + 1) / threads;
    char core_text[kMaxDecimalLength];
    for (std::uint64_t p = first; p < last; ++p) {
      const std::string_view core(
          core_text, static_cast<std::size_t>(PatternToDecimal(p, TPatternWidth::pw32, core_text) -
                                              core_text));
      const bool sampled = !hw || (p & 0xFFFF) == 0;
      std::string by_hw = hw ? by_x87::pattern_to_decimal(p, TPatternWidth::pw32) : std::string();
      std::string by_mp = sampled ? by_mpfr::pattern_to_decimal(p, TPatternWidth::pw32) : by_hw;
      if (!hw) by_hw = by_mp;
      if (core == by_hw && core == by_mp) continue;
      if (mismatches.fetch_add(1) < kPrintedMismatches) {
        const std::lock_guard<std::mutex> lock(print);
        ADD_FAILURE() << "pattern " << describe({p}, TPatternWidth::pw32) << "\n  core " << core
                      << "\n  mpfr " << by_mp << "\n  x87  " << by_hw;
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work, i);
  for (std::thread& t : pool) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  4294967296 patterns on %u threads in %.0f s, %ld mismatches\n", threads, seconds,
              mismatches.load());
  EXPECT_EQ(mismatches.load(), 0);
}

// The shortest text of every finite single pattern (as std::to_chars writes
// it: "1e-45", "0.1", "3.4028235e+38"), read at both widths against the long
// double reference (MPFR where there is none, and on every 65536th pattern
// besides). These are the texts a single's own value is pasted back as, and
// each exercises the 32-bit road from the text to the double and on to the
// single. ZEMBRA_READ_ALL_SINGLES=k reads every k-th pattern only. Tens of
// minutes on two cores; run by option only.
TEST(ExhaustiveReader, AllSinglePatterns) {
  const char* on = std::getenv("ZEMBRA_READ_ALL_SINGLES");
  const long every = on == nullptr ? 0 : std::strtol(on, nullptr, 10);
  if (every < 1) {
    GTEST_SKIP() << "set ZEMBRA_READ_ALL_SINGLES=1 (or configure with -DZEMBRA_EXHAUSTIVE=ON "
                    "and run core_differential_read_all_singles)";
  }
  // ZEMBRA_READ_SINGLES_AS_DOUBLES=1 writes each single as the shortest text
  // of the double it equals ("0.10000000149011612"): the 16 to 24 characters
  // of a double's text, which the 32-bit road reads from its masks.
  const char* as_double_on = std::getenv("ZEMBRA_READ_SINGLES_AS_DOUBLES");
  const bool as_double = as_double_on != nullptr && std::string_view(as_double_on) == "1";
  const bool hw = by_x87::available();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<long> mismatches{0};
  std::atomic<long> texts{0};
  std::mutex print;
  const auto start = std::chrono::steady_clock::now();
  auto work = [&](unsigned index) {
    const std::uint64_t total = std::uint64_t{1} << 32;
    const auto step = static_cast<std::uint64_t>(every);
    long count = 0;
    for (std::uint64_t p = index * step; p < total; p += step * threads) {
      const auto bits = static_cast<std::uint32_t>(p);
      const float value = std::bit_cast<float>(bits);
      if (!std::isfinite(value)) continue;
      char buffer[32];
      const char* const end =
          as_double ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr
                    : std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
      ++count;
      const PatternResult core32 = DecimalToPattern(text, TPatternWidth::pw32);
      const PatternResult core64 = DecimalToPattern(text, TPatternWidth::pw64);
      const bool sampled = !hw || (p & 0xFFFF) == 0;
      std::optional<ReaderOutcome> by_hw;
      if (hw) by_hw = by_x87::read_decimal(text);
      std::optional<ReaderOutcome> by_mp;
      if (sampled) by_mp = by_mpfr::read_decimal(text);
      const ReaderOutcome& ref = by_hw ? *by_hw : *by_mp;
      bool ok = same(core32, ref.p32) && same(core64, ref.p64);
      if (by_mp) ok = ok && same(core32, by_mp->p32) && same(core64, by_mp->p64);
      if (ok) continue;
      if (mismatches.fetch_add(1) < kPrintedMismatches) {
        const std::lock_guard<std::mutex> lock(print);
        ADD_FAILURE() << "pattern " << describe({bits}, TPatternWidth::pw32) << " text "
                      << quote(text) << "\n  core pw32 " << describe(core32, TPatternWidth::pw32)
                      << " pw64 " << describe(core64, TPatternWidth::pw64) << "\n  ref  pw32 "
                      << describe(ref.p32, TPatternWidth::pw32) << " pw64 "
                      << describe(ref.p64, TPatternWidth::pw64);
      }
    }
    texts.fetch_add(count);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work, i);
  for (std::thread& t : pool) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %ld texts (every %ld. pattern) on %u threads in %.0f s, %ld mismatches\n",
              texts.load(), every, threads, seconds, mismatches.load());
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(DifferentialSetup, ReportsTheReferencesInUse) {
  if (!by_x87::available()) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here: the core is compared with "
                    "MPFR alone";
  }
}

}  // namespace
}  // namespace zembra::ref
