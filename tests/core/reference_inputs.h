// Seeded inputs for the differential runs: decimal texts of every kind for
// the reader and bit patterns of every kind for the writer.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "pattern_width.h"

namespace zembra::ref {

class InputSource {
 public:
  explicit InputSource(std::uint64_t seed) : rng_(seed) {}

  // Reader inputs.
  // Up to forty digits, a point anywhere, exponents over the whole range.
  std::string random_decimal();
  // Hundreds to thousands of digits, most of them within the double range,
  // some beyond the extended range.
  std::string long_mantissa();
  // The exact decimal expansion of the midpoint of two neighbouring values of
  // `width` (or of the largest one and the overflow border), kept whole,
  // truncated, or moved by one unit in its last digit.
  std::string near_midpoint(TPatternWidth width);
  // Texts near the overflow and underflow borders of the double, the single
  // and the extended format.
  std::string near_border();
  // m E-n or m E n with a 64-bit m and one table step, 10^n, whose exact
  // quotient m / 10^n (or product) lies at or within a few units of 2^-64 of
  // the half of its last bit when rounded to 64 bits.
  std::string near_half_quotient();
  // Random syntax: blanks, signs, a lone separator, "E" without digits,
  // exponents with leading zeros and of three to five digits, stray
  // characters. `separator` is set to the decimal separator to read with.
  std::string random_syntax(char& separator);

  // Writer inputs.
  Pattern random_pattern(TPatternWidth width);
  // The value nearest to 10^n and a few neighbours on either side.
  Pattern near_power_of_ten(TPatternWidth width);
  // Subnormals, zeros, infinities, NaNs, the ends of the range, and values
  // with short significands (exact ties in the last written digit).
  Pattern special_pattern(TPatternWidth width);

  std::mt19937_64& engine() { return rng_; }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  std::string digits(int count, bool leading_nonzero);
  // A text of the value 0.digits * 10^exp10 in a random layout.
  std::string render(bool negative, const std::string& digits, long exp10);
  // Truncates, keeps or moves by one unit the last digit of an expansion.
  std::string perturb(std::string digits);

  std::mt19937_64 rng_;
};

// The seed and the case multiplier of a run: ZEMBRA_DIFF_SEED and
// ZEMBRA_DIFF_CASES, or their defaults.
std::uint64_t run_seed();
long case_multiplier();

}  // namespace zembra::ref
