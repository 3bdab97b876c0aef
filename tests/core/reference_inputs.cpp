#include "reference_inputs.h"

#include <mpfr.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zembra::ref {

std::uint64_t run_seed() {
  if (const char* s = std::getenv("ZEMBRA_DIFF_SEED"); s != nullptr && *s != '\0') {
    return std::strtoull(s, nullptr, 0);
  }
  return 20240611;
}

long case_multiplier() {
  if (const char* s = std::getenv("ZEMBRA_DIFF_CASES"); s != nullptr && *s != '\0') {
    const long m = std::strtol(s, nullptr, 10);
    if (m >= 1) return m;
  }
  return 1;
}

namespace {

// A high-precision MPFR number for building exact values.
class Exact {
 public:
  Exact() { mpfr_init2(v_, 256); }
  ~Exact() { mpfr_clear(v_); }
  Exact(const Exact&) = delete;
  Exact& operator=(const Exact&) = delete;
  mpfr_ptr get() { return v_; }

  // The decimal expansion, 0.digits * 10^exp10, with at most `max_digits`
  // digits (correctly rounded if longer) and no trailing zeros.
  std::string expansion(long& exp10, std::size_t max_digits) {
    mpfr_exp_t e = 0;
    char* s = mpfr_get_str(nullptr, &e, 10, max_digits, v_, MPFR_RNDN);
    std::string out = s;
    mpfr_free_str(s);
    if (!out.empty() && out[0] == '-') out.erase(0, 1);
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    exp10 = static_cast<long>(e);
    return out;
  }

 private:
  mpfr_t v_;
};

// b = bits of a finite non-negative value of the format; sets `out` to it.
void set_pattern_value(mpfr_ptr out, std::uint64_t b, TPatternWidth width) {
  if (width == TPatternWidth::pw64) {
    mpfr_set_d(out, std::bit_cast<double>(b), MPFR_RNDN);
  } else {
    mpfr_set_flt(out, std::bit_cast<float>(static_cast<std::uint32_t>(b)), MPFR_RNDN);
  }
}

}  // namespace

std::string InputSource::digits(int count, bool leading_nonzero) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out.push_back(static_cast<char>('0' + uniform(i == 0 && leading_nonzero ? 1 : 0, 9)));
  }
  return out;
}

std::string InputSource::render(bool negative, const std::string& ds, long exp10) {
  std::string out;
  if (chance(0.05)) out.append(static_cast<std::size_t>(uniform(1, 3)), ' ');
  if (negative) {
    out += '-';
  } else if (chance(0.1)) {
    out += '+';
  }
  const long len = static_cast<long>(ds.size());
  const int layout = uniform(0, 3);
  long point = 1;  // digits before the point
  if (layout == 1) point = len;
  if (layout == 2) point = uniform(0, static_cast<int>(len));
  long exponent = exp10 - point;
  if (layout == 3 && exp10 > -400 && exp10 < 400) {
    // Fixed notation, no exponent: leading or trailing zeros as needed.
    if (exp10 <= 0) {
      out += chance(0.5) ? "0." : ".";
      out.append(static_cast<std::size_t>(-exp10), '0');
      out += ds;
    } else if (exp10 >= len) {
      out += ds;
      out.append(static_cast<std::size_t>(exp10 - len), '0');
      if (chance(0.3)) out += '.';
    } else {
      out += ds.substr(0, static_cast<std::size_t>(exp10));
      out += '.';
      out += ds.substr(static_cast<std::size_t>(exp10));
    }
    exponent = 0;
  } else {
    out += ds.substr(0, static_cast<std::size_t>(point));
    if (point < len || chance(0.2)) {
      out += '.';
      out += ds.substr(static_cast<std::size_t>(point));
    }
  }
  if (exponent != 0 || chance(0.1)) {
    out += chance(0.7) ? 'E' : 'e';
    if (exponent < 0) {
      out += '-';
    } else if (chance(0.3)) {
      out += '+';
    }
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (chance(0.1)) e.insert(0, static_cast<std::size_t>(uniform(1, 2)), '0');
    out += e;
  }
  if (chance(0.05)) out.append(static_cast<std::size_t>(uniform(1, 3)), ' ');
  return out;
}

std::string InputSource::perturb(std::string ds) {
  const int how = uniform(0, 3);
  if (how == 0) return ds;  // exact (or as long as the caller made it)
  // Truncate toward zero to a random length.
  const int keep = uniform(1, static_cast<int>(ds.size()));
  if (how == 1 || keep < static_cast<int>(ds.size())) ds.resize(static_cast<std::size_t>(keep));
  if (how == 2) {
    // One unit up in the last digit.
    std::size_t i = ds.size();
    while (i > 0 && ds[i - 1] == '9') ds[--i] = '0';
    if (i == 0) {
      ds.insert(ds.begin(), '1');  // the caller's exponent is now one too small: still near
    } else {
      ++ds[i - 1];
    }
  } else if (how == 3) {
    // Just above or below the truncated value by a far digit.
    ds.append(static_cast<std::size_t>(uniform(1, 30)), chance(0.5) ? '0' : '9');
    ds.push_back(static_cast<char>('1' + uniform(0, 8)));
  }
  return ds;
}

std::string InputSource::random_decimal() {
  const int kind = uniform(0, 4);
  const bool negative = chance(0.3);
  if (kind == 0) {
    // A double or single printed with a typical number of digits.
    const std::uint64_t bits = rng_();
    const double d = std::bit_cast<double>(bits & 0x7FFFFFFFFFFFFFFFu);
    if (d != d || d == d * 2) return "1";
    Exact x;
    mpfr_set_d(x.get(), d, MPFR_RNDN);
    long e = 0;
    const std::string ds = x.expansion(e, static_cast<std::size_t>(uniform(1, 25)));
    return render(negative, ds, e);
  }
  const int count = uniform(1, kind == 1 ? 40 : 20);
  const std::string ds = digits(count, chance(0.9));
  long exp10 = 0;
  switch (kind) {
    case 1:
      exp10 = uniform(-30, 30);
      break;
    case 2:
      exp10 = uniform(-350, 330);
      break;
    case 3:
      exp10 = uniform(-5000, 5000);
      break;
    default:
      exp10 = uniform(-4960, -4900) * (chance(0.5) ? 1 : -1);
      break;
  }
  return render(negative, ds, exp10 + count);
}

std::string InputSource::long_mantissa() {
  const int count = uniform(100, 6000);
  std::string ds = digits(count, chance(0.8));
  if (chance(0.2)) {
    // Long runs of zeros or nines where the rounding is delicate.
    const int at = uniform(1, count - 1);
    for (int i = at; i < count && i < at + uniform(20, 200); ++i) {
      ds[static_cast<std::size_t>(i)] = chance(0.5) ? '0' : '9';
    }
  }
  long exp10;
  if (chance(0.05)) {
    exp10 = uniform(4900, 5100);  // the mantissa itself may overflow the extended range
  } else {
    exp10 = uniform(-330, 320);
  }
  // Keep the text readable: exponent within four digits.
  std::string out;
  if (chance(0.3)) out += '-';
  out += ds;
  long exponent = exp10 - count;
  if (chance(0.5) && count > 10) {
    const int point = uniform(1, count - 1);
    out.insert(static_cast<std::size_t>(point) + (out[0] == '-' ? 1 : 0), 1, '.');
    exponent += count - point;
  }
  if (exponent < -4999) exponent = -4999;
  if (exponent > 4999) exponent = 4999;
  out += "E" + std::to_string(exponent);
  return out;
}

std::string InputSource::near_midpoint(TPatternWidth width) {
  const bool single = width == TPatternWidth::pw32;
  const std::uint64_t finite_top = single ? 0x7F7FFFFFu : 0x7FEFFFFFFFFFFFFFu;
  std::uint64_t b;
  if (chance(0.1)) {
    b = static_cast<std::uint64_t>(uniform(0, 2000));  // subnormals
  } else if (chance(0.05)) {
    b = finite_top - static_cast<std::uint64_t>(uniform(0, 3));
  } else {
    b = std::uniform_int_distribution<std::uint64_t>(0, finite_top)(rng_);
  }
  Exact lo, hi;
  set_pattern_value(lo.get(), b, width);
  if (b == finite_top) {
    mpfr_set_ui_2exp(hi.get(), 1, single ? 128 : 1024, MPFR_RNDN);
  } else {
    set_pattern_value(hi.get(), b + 1, width);
  }
  mpfr_add(lo.get(), lo.get(), hi.get(), MPFR_RNDN);  // exact at 256 bits
  mpfr_div_2ui(lo.get(), lo.get(), 1, MPFR_RNDN);
  long e = 0;
  const std::string exact = lo.expansion(e, 800);  // every midpoint of both formats fits
  return render(chance(0.3), perturb(exact), e);
}

std::string InputSource::near_border() {
  Exact x;
  const int which = uniform(0, 13);
  switch (which) {
    case 0:
      mpfr_set_ui_2exp(x.get(), 1, 1024, MPFR_RNDN);
      break;  // 2^1024
    case 1:   // 2^1024 - 2^970: the double's overflow border
      mpfr_set_ui_2exp(x.get(), 1, 1024, MPFR_RNDN);
      {
        Exact y;
        mpfr_set_ui_2exp(y.get(), 1, 970, MPFR_RNDN);
        mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
      }
      break;
    case 2:
      mpfr_set_d(x.get(), 1.7976931348623157e308, MPFR_RNDN);
      break;
    case 3: {  // 2^128 - 2^103: the single's overflow border
      Exact y;
      mpfr_set_ui_2exp(x.get(), 1, 128, MPFR_RNDN);
      mpfr_set_ui_2exp(y.get(), 1, 103, MPFR_RNDN);
      mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
      break;
    }
    case 4: {  // (1 - 2^-65) * 2^16384: the extended format's overflow border
      Exact y;
      mpfr_set_ui_2exp(x.get(), 1, 16384, MPFR_RNDN);
      mpfr_set_ui_2exp(y.get(), 1, 16384 - 65, MPFR_RNDN);
      mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
      break;
    }
    case 5:
      mpfr_set_ui_2exp(x.get(), 1, -1074, MPFR_RNDN);
      break;
    case 6:
      mpfr_set_ui_2exp(x.get(), 1, -1075, MPFR_RNDN);
      break;  // ties to zero
    case 7:
      mpfr_set_ui_2exp(x.get(), 3, -1076, MPFR_RNDN);
      break;
    case 8:
      mpfr_set_ui_2exp(x.get(), 1, -1022, MPFR_RNDN);
      break;
    case 9:
      mpfr_set_ui_2exp(x.get(), 1, -149, MPFR_RNDN);
      break;
    case 10:
      mpfr_set_ui_2exp(x.get(), 1, -150, MPFR_RNDN);
      break;
    case 11:
      mpfr_set_ui_2exp(x.get(), 1, -126, MPFR_RNDN);
      break;
    case 12:
      mpfr_set_ui_2exp(x.get(), 1, -16445, MPFR_RNDN);
      break;
    default:
      mpfr_set_ui_2exp(x.get(), 1, -16382, MPFR_RNDN);
      break;
  }
  long e = 0;
  const bool extended_border = which == 4 || which >= 12;
  const std::string ds =
      x.expansion(e, static_cast<std::size_t>(extended_border ? uniform(1, 40) : uniform(1, 800)));
  return render(chance(0.3), perturb(ds), e);
}

std::string InputSource::random_syntax(char& separator) {
  separator = chance(0.8) ? '.' : ',';
  std::string out;
  auto blanks = [&] {
    if (chance(0.2)) out.append(static_cast<std::size_t>(uniform(1, 3)), ' ');
  };
  blanks();
  if (chance(0.4)) out += chance(0.5) ? '-' : '+';
  if (chance(0.7)) out += digits(uniform(1, 6), false);
  if (chance(0.5)) {
    out += separator;
    if (chance(0.6)) out += digits(uniform(1, 6), false);
  }
  if (chance(0.5)) {
    out += chance(0.5) ? 'E' : 'e';
    if (chance(0.5)) out += chance(0.5) ? '-' : '+';
    const int shape = uniform(0, 3);
    if (shape == 1) out += digits(uniform(1, 2), false);
    if (shape == 2)
      out +=
          std::string(static_cast<std::size_t>(uniform(1, 4)), '0') + digits(uniform(1, 4), false);
    if (shape == 3) out += digits(uniform(3, 5), chance(0.5));
  }
  blanks();
  // Now and then a stray character put in, or one taken out.
  static constexpr std::string_view kStray = " \t+-.,eEx0123456789Ia";
  const int edits = chance(0.3) ? uniform(1, 2) : 0;
  for (int i = 0; i < edits; ++i) {
    const auto at = static_cast<std::size_t>(uniform(0, static_cast<int>(out.size())));
    if (chance(0.7) || out.empty()) {
      out.insert(at, 1,
                 kStray[static_cast<std::size_t>(uniform(0, static_cast<int>(kStray.size()) - 1))]);
    } else if (at < out.size()) {
      out.erase(at, 1);
    }
  }
  return out;
}

// The extended value nearest 10^n: its 64-bit significand.
static std::uint64_t power_significand(unsigned long n) {
  mpfr_t v;
  mpfr_init2(v, 64);
  mpfr_ui_pow_ui(v, 10, n, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z_2exp(z, v);  // v = z 2^e with z of exactly 64 bits
  const std::uint64_t out = (std::uint64_t{mpz_getlimbn(z, 0)});
  mpz_clear(z);
  mpfr_clear(v);
  return out;
}

std::string InputSource::near_half_quotient() {
  using u128n = unsigned __int128;
  const std::uint64_t top = std::uint64_t{1} << 63;
  // One table step alone: 10^20 to 10^31 (the exact powers from 10^27 up
  // have an odd part large enough to come near the half) or 10^(32 j).
  const unsigned long n = chance(0.5) ? static_cast<unsigned long>(uniform(20, 31))
                                      : 32ul * static_cast<unsigned long>(uniform(1, 15));
  const std::uint64_t b = power_significand(n);
  const int twos = std::countr_zero(b);
  const std::uint64_t odd = b >> twos;
  const bool divide = !chance(0.2);
  std::uint64_t x = engine()() | top;
  if (divide && odd > 1) {
    // x 2^L = (2K + 1) b + d 2^twos, d odd and small: the quotient of x by
    // b lies d / (2 odd) units of its last bit from the half. L = 64 when x
    // >= b, 65 when x < b. So x 2^(L - twos) = d (mod odd).
    const bool high = chance(0.5);
    const int d = 2 * uniform(-6, 5) + 1;
    u128n inverse = 1;  // 2^-(L - twos) mod odd; (odd + 1) / 2 is the inverse of 2
    for (int i = 0; i < (high ? 64 : 65) - twos; ++i) inverse = inverse * ((odd + 1) / 2) % odd;
    const auto residue = static_cast<u128n>(d < 0 ? odd - static_cast<std::uint64_t>(-d) % odd
                                                  : static_cast<std::uint64_t>(d) % odd);
    const auto target = static_cast<std::uint64_t>(residue * inverse % odd);
    const std::uint64_t lo = high ? b : top;
    const std::uint64_t hi = high ? ~std::uint64_t{0} : b;
    const std::uint64_t start = lo + (target + odd - lo % odd) % odd;
    if (start >= lo && start < hi) x = start;
  } else if (!divide) {
    // x b = 2^63 or 2^62 (mod 2^64) plus a few units: a product at or next
    // to the half of its last kept bit.
    const std::uint64_t want =
        (chance(0.5) ? top : top >> 1) + static_cast<std::uint64_t>(uniform(-2, 2));
    const std::uint64_t gap = want - x * b;
    if (twos == 0 || (gap & ((std::uint64_t{1} << twos) - 1)) == 0) {
      std::uint64_t inverse = 1;  // of odd, mod 2^64, by Newton's iteration
      for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
      const std::uint64_t moved = x + (gap >> twos) * inverse;
      if ((moved & top) != 0) x = moved;
    }
  }
  std::string text = chance(0.5) ? "-" : "";
  text += std::to_string(x) + (divide ? "E-" : "E") + std::to_string(n);
  return text;
}

Pattern InputSource::random_pattern(TPatternWidth width) {
  const std::uint64_t bits = rng_();
  return width == TPatternWidth::pw32 ? (bits & 0xFFFFFFFFu) : bits;
}

Pattern InputSource::near_power_of_ten(TPatternWidth width) {
  const bool single = width == TPatternWidth::pw32;
  const int n = single ? uniform(-46, 38) : uniform(-324, 308);
  Exact x;
  mpfr_ui_pow_ui(x.get(), 10, static_cast<unsigned long>(n < 0 ? -n : n), MPFR_RNDN);
  if (n < 0) mpfr_ui_div(x.get(), 1, x.get(), MPFR_RNDN);
  std::uint64_t b;
  if (single) {
    b = std::bit_cast<std::uint32_t>(mpfr_get_flt(x.get(), MPFR_RNDN));
  } else {
    b = std::bit_cast<std::uint64_t>(mpfr_get_d(x.get(), MPFR_RNDN));
  }
  const int step = uniform(-3, 3);
  if (step < 0 && b < static_cast<std::uint64_t>(-step)) return b;
  b = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) + step);
  const std::uint64_t sign = single ? 0x80000000u : 0x8000000000000000u;
  return chance(0.2) ? (b | sign) : b;
}

Pattern InputSource::special_pattern(TPatternWidth width) {
  const bool single = width == TPatternWidth::pw32;
  const int fraction_bits = single ? 23 : 52;
  const std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
  const std::uint64_t exponent_all = single ? 0xFFu : 0x7FFu;
  const std::uint64_t sign = chance(0.5) ? (std::uint64_t{1} << (single ? 31 : 63)) : 0;
  std::uint64_t exponent = 0, fraction = 0;
  switch (uniform(0, 7)) {
    case 0:
      fraction = rng_() & fraction_mask;
      break;  // subnormal
    case 1:
      fraction = static_cast<std::uint64_t>(uniform(0, 3));
      break;  // tiny or zero
    case 2:
      exponent = exponent_all;
      break;  // infinity
    case 3:
      exponent = exponent_all;
      fraction = (rng_() & fraction_mask) | 1;
      break;  // NaN
    case 4:
      exponent = exponent_all - 1;
      fraction = fraction_mask - static_cast<std::uint64_t>(uniform(0, 2));
      break;
    case 5:
      exponent = static_cast<std::uint64_t>(uniform(1, 2));
      fraction = rng_() & fraction_mask;
      break;
    default: {
      // Short significands: exact ties where the written digits end.
      const int bias = single ? 127 : 1023;
      exponent = static_cast<std::uint64_t>(bias + uniform(-40, 70));
      const int kept = uniform(0, 20);
      fraction = kept == 0 ? 0 : (rng_() >> (64 - kept)) << (fraction_bits - kept);
      break;
    }
  }
  return sign | (exponent << fraction_bits) | (fraction & fraction_mask);
}

}  // namespace zembra::ref
