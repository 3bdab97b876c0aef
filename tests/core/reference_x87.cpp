/*
 * Performs both conversions in the processor's long double arithmetic, for comparison with other
 * implementations. Text is parsed, gathered digit by digit, scaled by table powers and narrowed
 * through double to single; patterns of the three widths are widened to long double and share
 * value_to_decimal. The helpers mul, div and add each store one rounded result, so the order of
 * their calls decides the last bit. The entry points that take text or raw bits abort unless
 * available() holds.
 */
#include "reference_x87.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace zembra::ref::by_x87 {

namespace {

// The digit count is decisive: binary128 has the same max_exponent but 113 digits.
constexpr bool kHasX87 = std::numeric_limits<long double>::digits == 64 &&
                         std::numeric_limits<long double>::max_exponent == 16384;

[[noreturn]] void reference_fault(const char* what) {
  std::fprintf(stderr, "long double reference: %s\n", what);
  std::abort();
}

// strtold rounds correctly (glibc), so these are the extended values nearest
// to each power.
long double decimal_power(long n) {
  // The text has no decimal point, so the locale's separator cannot affect strtold. Repeated
  // multiplication would gather rounding errors instead.
  const std::string text = "1e" + std::to_string(n);
  return std::strtold(text.c_str(), nullptr);
}

// p0, p1 and p2 hold 10^i, 10^(32 j) and 10^(512 k) for the reader; bit holds 10^(2^b) for the
// writer, up to 10^4096.
struct Tables {
  long double p0[32];
  long double p1[16];
  long double p2[10];
  long double bit[13];
  Tables() {
    for (int i = 0; i < 32; ++i) p0[i] = decimal_power(i);
    for (int j = 0; j < 16; ++j) p1[j] = decimal_power(32L * j);
    for (int k = 0; k < 10; ++k) p2[k] = decimal_power(512L * k);
    for (int b = 0; b < 13; ++b) bit[b] = decimal_power(1L << b);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// The arithmetic goes through volatile objects so that the compiler can
// neither fold nor reorder the rounded steps.
long double mul(long double a, long double b) {
  volatile long double r = a * b;
  return r;
}
long double div(long double a, long double b) {
  volatile long double r = a / b;
  return r;
}
long double add(long double a, long double b) {
  volatile long double r = a + b;
  return r;
}

void set_extended_bits(long double v, ReaderOutcome& out) {
  if constexpr (kHasX87 && sizeof(long double) >= 10) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    // The first eight bytes are the significand with its explicit leading one, the next two the
    // sign and exponent; the rest of the object is padding. For 1.0 the last two give 0x3FFF.
    std::memcpy(&out.significand, bytes, 8);  // x86 is little-endian
    out.sign_exponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  }
}

}  // namespace

bool available() {
  if constexpr (!kHasX87) {
    return false;
  } else {
    // A changed precision control would round 1 + 2^-63 to 1.
    volatile long double one = 1.0L;
    // Volatile operands force the addition at run time, so it tests the processor's current
    // setting and not the compiler's arithmetic.
    volatile long double tiny = 0x1p-63L;
    return one + tiny != one;
  }
}

ReaderOutcome read_decimal(std::string_view text, char decimal_separator) {
  if (!available()) reference_fault("not available on this machine");
  ReaderOutcome out;
  const ParsedDecimal parsed = parse_decimal(text, decimal_separator);
  if (!parsed.ok) {
    out.read_error = out.p64.error = out.p32.error = ConvertError::not_a_number;
    return out;
  }
  const Tables& t = tables();
  long double m = 0.0L;
  bool overflow = false;
  for (char c : parsed.digits) {
    m = add(mul(m, 10.0L), static_cast<long double>(c - '0'));
    if (std::isinf(m)) {
      overflow = true;
      break;
    }
  }
  long double v = m;
  const std::int64_t p = parsed.scale_power;
  if (p != 0) {
    const std::int64_t q = p > 0 ? p : -p;
    if (p < 0 && q >= 5120) {
      v = 0.0L;
    } else {
      auto apply = [&](long double factor) {
        v = p > 0 ? mul(v, factor) : div(v, factor);
        // The flag is sticky and is tested only after all the factors.
        if (std::isinf(v)) overflow = true;
      };
      const std::int64_t r = q / 32;
      // q = 5119 uses the last entry of each table: 10^31, 10^480 and 10^4608.
      apply(t.p0[q % 32]);
      if (r % 16 != 0) apply(t.p1[r % 16]);
      if (r / 16 != 0) apply(t.p2[r / 16]);
    }
  }
  if (parsed.negative) v = -v;
  if (overflow) {
    out.read_error = out.p64.error = out.p32.error = ConvertError::too_large;
    return out;
  }
  set_extended_bits(v, out);

  // Storing to a volatile double drops any extra precision before the test for infinity and before
  // the single is rounded from it.
  volatile double d = static_cast<double>(v);
  if (std::isinf(d)) {
    out.p64.error = out.p32.error = ConvertError::too_large;
    return out;
  }
  out.p64.pattern = std::bit_cast<std::uint64_t>(static_cast<double>(d));
  volatile float s = static_cast<float>(d);
  if (std::isinf(s)) {
    out.p32.error = ConvertError::too_large;
    return out;
  }
  out.p32.pattern = std::bit_cast<std::uint32_t>(static_cast<float>(s));
  return out;
}

namespace {

long double writer_power(long n) {
  if (n < 0 || n >= 8192) reference_fault("power of ten out of the writer's range");
  const Tables& t = tables();
  long double p = 1.0L;
  for (long i = 0; i < n % 8; ++i) p = mul(p, 10.0L);
  // Bits up to 12 are needed for the extended range: n = 4913 is 1 + 16 + 32 + 256 + 512 + 4096,
  // multiplied in that order.
  for (int b = 3; b <= 12; ++b) {
    if ((n >> b) & 1) p = mul(p, t.bit[b]);
  }
  return p;
}

}  // namespace

std::string pattern_to_decimal(Pattern pattern, TPatternWidth width) {
  if (!available()) reference_fault("not available on this machine");
  double working;
  if (width == TPatternWidth::pw32) {
    // Widening a single to double, and a double to long double, is exact, so one writer serves
    // both widths.
    working = static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(pattern)));
  } else {
    working = std::bit_cast<double>(pattern);
  }
  return value_to_decimal(working);
}

std::string extended_to_decimal(std::uint16_t sign_exponent, std::uint64_t significand) {
  if (!available()) reference_fault("not available on this machine");
  // The member order matters: it puts the significand in bytes 0 to 7 and the sign and exponent in
  // 8 and 9, as the processor stores them.
  struct {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
  } bits{significand, sign_exponent};
  long double working;
  std::memcpy(&working, &bits, 10);
  return value_to_decimal(working);
}

std::string value_to_decimal(long double working) {
  const bool negative = std::signbit(working);
  if (std::isnan(working)) return negative ? "-NAN" : "+NAN";
  if (std::isinf(working)) return negative ? "-INF" : "+INF";
  if (working == 0.0) return zero_decimal(negative);

  const long double x = std::fabs(working);
  int exponent = 0;
  // frexp normalises subnormals too, so fraction is in [0.5, 1). For x = 1.5 it is 0.75, which
  // gives e = 0 and t = 64.
  const long double fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent
  const long e = exponent - 1;
  const long t = static_cast<long>((fraction * 2.0L - 1.0L) * 128.0L);  // exact; truncates

  std::int64_t r = ceil_div_65536(19728 * std::int64_t{e} + 154 * std::int64_t{t});
  std::int64_t big_k = r + 6;
  if (big_k < 0) return zero_decimal(negative);
  if (big_k > 19) big_k = 19;
  // At most 6, and negative once r exceeds 19: r = 4932 gives m = -4913, a division by 10^4913.
  const std::int64_t m = big_k - r;

  long double y = x;
  if (m > 0) y = mul(x, writer_power(static_cast<long>(m)));
  if (m < 0) y = div(x, writer_power(static_cast<long>(-m)));

  const long double upper = writer_power(static_cast<long>(big_k));
  const long double lower =
      big_k >= 1 ? writer_power(static_cast<long>(big_k - 1)) : div(1.0L, writer_power(1));

  // When y misses the interval from lower to upper, the estimate was off by one; r and k move
  // together and y stays as it is.
  std::int64_t k = big_k;
  if (y > upper) {
    r += 1;
    k = big_k + 1;
  } else if (y < lower) {
    r -= 1;
    k = big_k - 1;
    if (k < 0) return zero_decimal(negative);
  }

  const long double n = std::rint(y);  // the default mode: nearest, ties to even
  // The negated test also catches a NaN. Converting a value of 2^64 or more to uint64_t would be
  // undefined.
  if (!(n < 0x1p64L)) reference_fault("scaled value not below 2^64");
  return finish_decimal(negative, static_cast<std::uint64_t>(n), static_cast<int>(k),
                        static_cast<int>(r));
}

}  // namespace zembra::ref::by_x87
