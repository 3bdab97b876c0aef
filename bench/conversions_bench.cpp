// The decimal reader against std::from_chars and strtod, the decimal writer
// against std::to_chars and snprintf, on the same seeded inputs.
//
// The standard functions round correctly and the writer prints every digit,
// while ours follow the extended-precision rules; the point is the cost, not
// the digits. Each run converts a fixed set of 4096 inputs, so the figures
// are per conversion (items_per_second). After the runs, a table gives each
// conversion beside the standard library's on the same inputs: processor
// time per conversion, median and minimum over the repetitions, and their
// ratios. Run with --benchmark_repetitions=N (and
// --benchmark_enable_random_interleaving=true, so that both sides of a pair
// meet the same load on a shared machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "anatomy.h"
#include "decimal_reader.h"
#include "decimal_writer.h"

namespace {

using zembra::TPatternWidth;
constexpr std::size_t kCount = 4096;

// Random finite doubles spread over the whole exponent range.
double random_double(std::mt19937_64& rng) {
  for (;;) {
    const double value = std::bit_cast<double>(rng());
    if (std::isfinite(value)) return value;
  }
}

std::vector<std::string> texts(const char* kind) {
  std::mt19937_64 rng(42);
  std::vector<std::string> out;
  char buffer[128];
  const std::string which = kind;
  while (out.size() < kCount) {
    if (which == "17digits") {
      // As a double is written to survive a round trip: 17 significant digits.
      std::snprintf(buffer, sizeof buffer, "%.17g", random_double(rng));
    } else if (which == "17digits_moderate") {
      const double value = std::ldexp(static_cast<double>(rng() >> 11) / 9007199254740992.0,
                                      static_cast<int>(rng() % 40) - 20);
      std::snprintf(buffer, sizeof buffer, "%.17g", value);
    } else if (which == "short") {
      // What a person types: a few digits, perhaps a fraction.
      std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(rng() % 3),
                    static_cast<double>(rng() % 100000) / 10.0);
    } else {
      // Long mantissas: 40 significant digits.
      std::string digits = "0.";
      for (int i = 0; i < 40; ++i) digits += static_cast<char>('0' + rng() % 10);
      if (digits[2] == '0') digits[2] = '7';
      std::snprintf(buffer, sizeof buffer, "%sE%d", digits.c_str(),
                    static_cast<int>(rng() % 40) - 20);
    }
    out.emplace_back(buffer);
  }
  return out;
}

std::vector<zembra::Pattern> patterns(TPatternWidth width, bool moderate) {
  std::mt19937_64 rng(7);
  std::vector<zembra::Pattern> out;
  while (out.size() < kCount) {
    if (moderate) {
      // Values a person looks at: 10^-3 to 10^9.
      const double value = std::pow(10.0, std::uniform_real_distribution(-3.0, 9.0)(rng));
      out.push_back(width == TPatternWidth::pw64
                        ? std::bit_cast<std::uint64_t>(value)
                        : std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    } else {
      const std::uint64_t bits = rng();
      out.push_back(width == TPatternWidth::pw64 ? bits : (bits >> 32));
    }
  }
  return out;
}

// ---- Decimal text to pattern ----------------------------------------------

void BM_DecimalToPattern(benchmark::State& state, const char* kind, TPatternWidth width) {
  const auto inputs = texts(kind);
  for (auto _ : state) {
    for (const auto& text : inputs) benchmark::DoNotOptimize(zembra::DecimalToPattern(text, width));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

template <typename T>
void from_chars_run(benchmark::State& state, const char* kind) {
  const auto inputs = texts(kind);
  for (auto _ : state) {
    for (const auto& text : inputs) {
      T value{};
      benchmark::DoNotOptimize(std::from_chars(text.data(), text.data() + text.size(), value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

void BM_FromCharsDouble(benchmark::State& state, const char* kind) {
  from_chars_run<double>(state, kind);
}
void BM_FromCharsFloat(benchmark::State& state, const char* kind) {
  from_chars_run<float>(state, kind);
}

void BM_Strtod(benchmark::State& state, const char* kind) {
  const auto inputs = texts(kind);
  for (auto _ : state) {
    for (const auto& text : inputs) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

#define READ_BENCHMARKS(kind)                                                      \
  BENCHMARK_CAPTURE(BM_DecimalToPattern, kind##_pw64, #kind, TPatternWidth::pw64); \
  BENCHMARK_CAPTURE(BM_DecimalToPattern, kind##_pw32, #kind, TPatternWidth::pw32); \
  BENCHMARK_CAPTURE(BM_FromCharsDouble, kind##_double, #kind);                     \
  BENCHMARK_CAPTURE(BM_FromCharsFloat, kind##_float, #kind);                       \
  BENCHMARK_CAPTURE(BM_Strtod, kind, #kind)

READ_BENCHMARKS(17digits);
READ_BENCHMARKS(17digits_moderate);
READ_BENCHMARKS(short);
READ_BENCHMARKS(long40);

// ---- Pattern to decimal text ----------------------------------------------

void BM_PatternToDecimal(benchmark::State& state, TPatternWidth width, bool moderate) {
  const auto inputs = patterns(width, moderate);
  char out[zembra::kMaxDecimalLength];
  for (auto _ : state) {
    for (const auto pattern : inputs) {
      benchmark::DoNotOptimize(zembra::PatternToDecimal(pattern, width, out));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

// The same values as plain numbers, for the standard library.
template <typename T>
std::vector<T> values(TPatternWidth width, bool moderate) {
  std::vector<T> out;
  for (const auto pattern : patterns(width, moderate)) {
    if constexpr (sizeof(T) == 8) {
      out.push_back(std::bit_cast<double>(pattern));
    } else {
      out.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(pattern)));
    }
  }
  return out;
}

template <typename T>
void to_chars_run(benchmark::State& state, TPatternWidth width, bool moderate) {
  const auto inputs = values<T>(width, moderate);
  char out[400];  // fixed notation of the largest double needs 309 digits and more
  for (auto _ : state) {
    for (const T value : inputs) {
      benchmark::DoNotOptimize(
          std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, 6));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

template <typename T>
void snprintf_run(benchmark::State& state, TPatternWidth width, bool moderate) {
  const auto inputs = values<T>(width, moderate);
  char out[400];
  for (auto _ : state) {
    for (const T value : inputs) {
      benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.6f", static_cast<double>(value)));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

void BM_ToCharsDouble(benchmark::State& state, TPatternWidth width, bool moderate) {
  to_chars_run<double>(state, width, moderate);
}
void BM_ToCharsFloat(benchmark::State& state, TPatternWidth width, bool moderate) {
  to_chars_run<float>(state, width, moderate);
}
void BM_SnprintfDouble(benchmark::State& state, TPatternWidth width, bool moderate) {
  snprintf_run<double>(state, width, moderate);
}
void BM_SnprintfFloat(benchmark::State& state, TPatternWidth width, bool moderate) {
  snprintf_run<float>(state, width, moderate);
}

#define WRITE_BENCHMARKS(name, moderate)                                              \
  BENCHMARK_CAPTURE(BM_PatternToDecimal, name##_pw64, TPatternWidth::pw64, moderate); \
  BENCHMARK_CAPTURE(BM_ToCharsDouble, name##_pw64, TPatternWidth::pw64, moderate);    \
  BENCHMARK_CAPTURE(BM_SnprintfDouble, name##_pw64, TPatternWidth::pw64, moderate);   \
  BENCHMARK_CAPTURE(BM_PatternToDecimal, name##_pw32, TPatternWidth::pw32, moderate); \
  BENCHMARK_CAPTURE(BM_ToCharsFloat, name##_pw32, TPatternWidth::pw32, moderate);     \
  BENCHMARK_CAPTURE(BM_SnprintfFloat, name##_pw32, TPatternWidth::pw32, moderate)

WRITE_BENCHMARKS(random_bits, false);
WRITE_BENCHMARKS(moderate, true);

// ---- The anatomy of a pattern ---------------------------------------------

// The whole anatomy (fields, exact value, shortest and roundtrip texts,
// neighbours) per pattern. Random bits spread the exponents over the whole
// range, where the exact value has hundreds of digits (thousands at 80 bits);
// moderate values have few.
void BM_Explain(benchmark::State& state, TPatternWidth width, bool moderate) {
  const auto inputs = patterns(width, moderate);
  for (auto _ : state) {
    for (const auto pattern : inputs) benchmark::DoNotOptimize(zembra::Explain(pattern, width));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}
BENCHMARK_CAPTURE(BM_Explain, random_bits_pw64, TPatternWidth::pw64, false);
BENCHMARK_CAPTURE(BM_Explain, random_bits_pw32, TPatternWidth::pw32, false);
BENCHMARK_CAPTURE(BM_Explain, moderate_pw64, TPatternWidth::pw64, true);
BENCHMARK_CAPTURE(BM_Explain, moderate_pw32, TPatternWidth::pw32, true);

void BM_ExplainWide(benchmark::State& state, zembra::FloatFormat format, std::size_t count) {
  std::mt19937_64 rng(11);
  std::vector<zembra::WidePattern> inputs;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t lo = rng();
    auto hi = static_cast<std::uint16_t>(rng() % 0x7FFF);  // no infinities or NaNs
    if (format == zembra::FloatFormat::bits80) {
      lo |= std::uint64_t{1} << 63;  // normal encodings
      if (hi == 0) hi = 1;
    } else {
      lo &= 0x7BFF;  // binary16 finite values
      hi = 0;
    }
    inputs.push_back({lo, hi});
  }
  for (auto _ : state) {
    for (const auto& p : inputs) benchmark::DoNotOptimize(zembra::Explain(p, format));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK_CAPTURE(BM_ExplainWide, random_bits_binary16, zembra::FloatFormat::bits16, kCount);
BENCHMARK_CAPTURE(BM_ExplainWide, random_bits_80, zembra::FloatFormat::bits80, std::size_t{64});

// ---- The ratio table ------------------------------------------------------

// Collects the processor time per conversion of every repetition.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.benchmark_name();
      if (const auto cut = name.find("/repeats:"); cut != std::string::npos) name.resize(cut);
      if (const auto cut = name.find("/min_time:"); cut != std::string::npos) name.resize(cut);
      times_[name].push_back(run.GetAdjustedCPUTime() / static_cast<double>(kCount));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    struct Pair {
      std::string ours, theirs;
    };
    std::vector<Pair> pairs;
    for (const auto& [name, unused] : times_) {
      const auto replace = [&](const std::string& from, const std::string& to,
                               const std::string& suffix_from, const std::string& suffix_to) {
        if (name.rfind(from, 0) != 0 || name.size() < suffix_from.size() ||
            name.compare(name.size() - suffix_from.size(), suffix_from.size(), suffix_from) != 0) {
          return;
        }
        std::string other = to + name.substr(from.size());
        other.replace(other.size() - suffix_from.size(), suffix_from.size(), suffix_to);
        pairs.push_back({name, other});
      };
      replace("BM_DecimalToPattern/", "BM_FromCharsDouble/", "_pw64", "_double");
      replace("BM_DecimalToPattern/", "BM_FromCharsFloat/", "_pw32", "_float");
      replace("BM_PatternToDecimal/", "BM_ToCharsDouble/", "_pw64", "_pw64");
      replace("BM_PatternToDecimal/", "BM_ToCharsFloat/", "_pw32", "_pw32");
    }
    if (pairs.empty()) return;
    std::printf("\nns per conversion (processor time), against the standard library\n");
    std::printf("%-44s %4s %9s %9s %6s %9s %9s %6s\n", "conversion", "runs", "median", "std",
                "ratio", "minimum", "std", "ratio");
    for (const Pair& pair : pairs) {
      const auto ours = times_.find(pair.ours);
      const auto theirs = times_.find(pair.theirs);
      if (theirs == times_.end()) continue;
      const double m1 = median(ours->second), m2 = median(theirs->second);
      const double n1 = minimum(ours->second), n2 = minimum(theirs->second);
      std::printf("%-44s %4zu %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f\n", pair.ours.c_str(),
                  ours->second.size(), m1, m2, m1 / m2, n1, n2, n1 / n2);
    }
  }

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  static double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  }

  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
