#include "exact_decimal.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace zembra::exact {
namespace {

// The expansions are done in base 10^9 from the start, so that writing the
// digits out is one pass; converting a binary integer of thousands of digits
// to decimal would cost a division pass for every nine digits.
constexpr std::uint32_t kLimbBase = 1000000000u;
constexpr int kLimbDigits = 9;

// "00" to "99": two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// An unsigned integer in base 10^9: limbs least significant first, no zero
// limb at the top (zero has no limbs).
class decimal_uint {
 public:
  decimal_uint() = default;
  explicit decimal_uint(std::uint64_t v) { assign(v); }

  // Keeps the room already taken, as do the other steps.
  void assign(std::uint64_t v) {
    limbs_.clear();
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v % kLimbBase));
      v /= kLimbBase;
    }
  }

  std::size_t size() const { return limbs_.size(); }

  std::size_t digit_count() const {
    if (limbs_.empty()) return 1;
    std::size_t count = (limbs_.size() - 1) * kLimbDigits;
    for (std::uint32_t top = limbs_.back(); top != 0; top /= 10) ++count;
    return count;
  }

  // *this *= m. Each step stays below 2^64: a limb times m is below
  // 10^9 * 2^32, the carry below 2^32.
  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t % kLimbBase);
      carry = t / kLimbBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
      carry /= kLimbBase;
    }
  }

  // *this = a * b, neither of them *this; schoolbook, meant for one factor
  // of a few limbs. Each step stays below 10^18: (10^9 - 1)^2 plus a limb
  // and a carry, both below 10^9.
  void assign_product(const decimal_uint& a, const decimal_uint& b) {
    limbs_.clear();
    if (a.limbs_.empty() || b.limbs_.empty()) return;
    const decimal_uint& big = a.size() >= b.size() ? a : b;
    const decimal_uint& small = a.size() >= b.size() ? b : a;
    limbs_.resize(big.size() + small.size(), 0);
    for (std::size_t j = 0; j < small.size(); ++j) {
      const std::uint64_t m = small.limbs_[j];
      std::uint64_t carry = 0;
      std::uint32_t* out = limbs_.data() + j;
      for (std::size_t i = 0; i < big.size(); ++i) {
        const std::uint64_t t = big.limbs_[i] * m + out[i] + carry;
        out[i] = static_cast<std::uint32_t>(t % kLimbBase);
        carry = t / kLimbBase;
      }
      out[big.size()] = static_cast<std::uint32_t>(carry);
    }
    trim();
  }

  friend decimal_uint operator*(const decimal_uint& a, const decimal_uint& b) {
    decimal_uint r;
    r.assign_product(a, b);
    return r;
  }

  void add(const decimal_uint& o) {
    if (limbs_.size() < o.limbs_.size()) limbs_.resize(o.limbs_.size(), 0);
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint32_t t = limbs_[i] + (i < o.limbs_.size() ? o.limbs_[i] : 0u) + carry;
      carry = t >= kLimbBase ? 1u : 0u;
      if (carry != 0) t -= kLimbBase;
      limbs_[i] = t;
      if (carry == 0 && i >= o.limbs_.size()) break;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  // *this -= o; o must not exceed *this.
  void sub(const decimal_uint& o) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint32_t take = (i < o.limbs_.size() ? o.limbs_[i] : 0u) + borrow;
      if (take == 0 && i >= o.limbs_.size()) break;
      borrow = limbs_[i] < take ? 1u : 0u;
      limbs_[i] = limbs_[i] + (borrow != 0 ? kLimbBase : 0u) - take;
    }
    trim();
  }

  // The first `count` digits of the number written with `length` digits
  // (at least as many as it has), zeros in front, into `out`.
  void leading_digits(std::size_t length, std::size_t count, char* out) const {
    std::size_t i = 0;
    while (i < count) {
      const std::size_t place = length - 1 - i;  // the power of ten of digit i
      const std::size_t index = place / kLimbDigits;
      char nine[kLimbDigits];
      write_nine(index < limbs_.size() ? limbs_[index] : 0u, nine);
      for (std::size_t d = kLimbDigits - 1 - place % kLimbDigits; d < kLimbDigits && i < count;) {
        out[i++] = nine[d++];
      }
    }
  }

  // The index of the last nonzero digit of the number written with `length`
  // digits; the number is not zero.
  std::size_t last_nonzero_digit(std::size_t length) const {
    std::size_t index = 0;
    while (limbs_[index] == 0) ++index;
    std::size_t place = index * kLimbDigits;
    for (std::uint32_t limb = limbs_[index]; limb % 10 == 0; limb /= 10) ++place;
    return length - 1 - place;
  }

  // The decimal digits, most significant first, left-padded with zeros to
  // at least `length`; "0" for zero when no length is asked.
  std::string to_decimal(std::size_t length = 1) const {
    std::string out;
    if (limbs_.empty()) return std::string(length == 0 ? 1 : length, '0');
    std::uint32_t top = limbs_.back();
    int top_digits = 0;
    for (std::uint32_t t = top; t != 0; t /= 10) ++top_digits;
    const std::size_t count =
        static_cast<std::size_t>(top_digits) + (limbs_.size() - 1) * kLimbDigits;
    const std::size_t pad = length > count ? length - count : 0;
    out.assign(pad + count, '0');
    char* p = out.data() + pad + top_digits;
    for (char* q = p; top != 0; top /= 10) *--q = static_cast<char>('0' + top % 10);
    for (std::size_t i = limbs_.size() - 1; i-- > 0; p += kLimbDigits) write_nine(limbs_[i], p);
    return out;
  }

 private:
  // The nine digits of a limb, zeros in front: four pairs from the right,
  // then the first alone.
  static void write_nine(std::uint32_t limb, char* p) {
    for (int d = kLimbDigits - 2; d >= 1; d -= 2) {
      const std::uint32_t pair = 2 * (limb % 100);
      limb /= 100;
      p[d] = kDigitPairs[pair];
      p[d + 1] = kDigitPairs[pair + 1];
    }
    p[0] = static_cast<char>('0' + limb);
  }

  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

// base^k for a base of 2 or 5, from a cached power times one below a limb.
// For the exponents binary32 and binary64 values ask for (k below
// kNearLimit) the cached powers are base^(13 j), so the factor left,
// below 5^13, is one pass over the limbs; further on they are base^(128 j),
// times a power below base^128 made on the spot: a product by a factor of
// a few limbs, linear in the size of the result. The caches grow as far as
// the largest exponent asked for (5^16447 for the smallest 80-bit values)
// and are shared by every thread.
class power_cache {
 public:
  explicit power_cache(std::uint32_t base) : base_(base), near_step_(1), far_step_(1) {
    for (int i = 0; i < kNearStride; ++i) near_step_.mul_small(base);
    for (int i = 0; i < kFarStride; ++i) far_step_.mul_small(base);
  }

  // base^k: a cached power, or `room` holding it.
  const decimal_uint& power(int k, decimal_uint& room) {
    if (k < kNearLimit) {
      const decimal_uint& near = cached(near_, near_step_, k / kNearStride);
      if (k % kNearStride == 0) return near;
      room = near;
      room.mul_small(small_power(k % kNearStride));
      return room;
    }
    decimal_uint fine(1);
    int rest = k % kFarStride;
    for (; rest >= kNearStride; rest -= kNearStride) fine.mul_small(small_power(kNearStride));
    fine.mul_small(small_power(rest));
    room.assign_product(cached(far_, far_step_, k / kFarStride), fine);
    return room;
  }

 private:
  // Past the largest k binary64 asks for: 1074 + 2 (a quarter spacing).
  static constexpr int kNearLimit = 1100;
  // 5^13 and 2^13 are the largest powers below 2^32 that mul_small takes
  // for both bases.
  static constexpr int kNearStride = 13;
  static constexpr int kFarStride = 128;

  std::uint32_t small_power(int n) const {
    std::uint32_t p = 1;
    for (int i = 0; i < n; ++i) p *= base_;
    return p;
  }

  // step^j from a table of them, each entry one product from the last; the
  // reference stays valid, as a deque keeps its elements in place when it
  // grows at the end and none is changed after.
  const decimal_uint& cached(std::deque<decimal_uint>& table, const decimal_uint& step, int j) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (table.empty()) table.emplace_back(1);
    while (table.size() <= static_cast<std::size_t>(j)) table.push_back(table.back() * step);
    return table[static_cast<std::size_t>(j)];
  }

  std::uint32_t base_;
  decimal_uint near_step_;  // base^kNearStride
  decimal_uint far_step_;   // base^kFarStride
  std::mutex mutex_;
  std::deque<decimal_uint> near_;  // base^(kNearStride j)
  std::deque<decimal_uint> far_;   // base^(kFarStride j)
};

const decimal_uint& power_of_two(int k, decimal_uint& room) {
  static power_cache cache(2);
  return cache.power(k, room);
}

const decimal_uint& power_of_five(int k, decimal_uint& room) {
  static power_cache cache(5);
  return cache.power(k, room);
}

// The two layouts of written_form and their lengths, worked out before
// anything is written.
struct form_lengths {
  std::size_t plain;
  std::size_t scientific;
};

std::size_t decimal_places(int v) {
  std::size_t places = 1;
  for (; v >= 10; v /= 10) ++places;
  return places;
}

form_lengths lengths_of(std::size_t n, int exponent) {
  const auto digits = static_cast<int>(n);
  form_lengths l{};
  if (exponent >= 0) {
    l.plain = n + static_cast<std::size_t>(exponent);
  } else if (digits + exponent > 0) {
    l.plain = n + 1;  // the point
  } else {
    l.plain = 2 + static_cast<std::size_t>(-(digits + exponent)) + n;  // "0." and zeros
  }
  const int adjusted = exponent + digits - 1;
  const std::size_t places = decimal_places(adjusted < 0 ? -adjusted : adjusted);
  // A digit, the point and the others, "E", the sign, at least two places.
  l.scientific = (n > 1 ? n + 1 : 1) + 2 + (places < 2 ? 2 : places);
  return l;
}

char* write_plain(std::string_view digits, int exponent, char* out) {
  const auto n = static_cast<int>(digits.size());
  if (exponent >= 0) {
    out = std::copy(digits.begin(), digits.end(), out);
    return std::fill_n(out, exponent, '0');
  }
  if (n + exponent > 0) {
    const auto point = static_cast<std::size_t>(n + exponent);
    out = std::copy_n(digits.begin(), point, out);
    *out++ = '.';
    return std::copy(digits.begin() + static_cast<std::ptrdiff_t>(point), digits.end(), out);
  }
  *out++ = '0';
  *out++ = '.';
  out = std::fill_n(out, -(n + exponent), '0');
  return std::copy(digits.begin(), digits.end(), out);
}

char* write_scientific(std::string_view digits, int exponent, char* out) {
  const auto n = static_cast<int>(digits.size());
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    out = std::copy(digits.begin() + 1, digits.end(), out);
  }
  const int adjusted = exponent + n - 1;
  *out++ = 'E';
  *out++ = adjusted < 0 ? '-' : '+';
  int magnitude = adjusted < 0 ? -adjusted : adjusted;
  const std::size_t places = decimal_places(magnitude);
  const std::size_t width = places < 2 ? 2 : places;
  for (std::size_t i = width; i-- > 0; magnitude /= 10)
    out[i] = static_cast<char>('0' + magnitude % 10);
  return out + width;
}

}  // namespace

neighbourhood expand_neighbourhood(std::uint64_t m, bool narrow_below, int e) {
  // In units of 2^(e-2): low = 4m - 2 (or 4m - 1), mid = 4m, high = 4m + 2.
  // A unit is 2^(e-2) as an integer times 10^exponent. The numbers are kept
  // from one call to the next, so that their room is taken once per thread.
  thread_local decimal_uint room, four_m, mid, high, low;
  const int e2 = e - 2;
  const decimal_uint& unit = e2 >= 0 ? power_of_two(e2, room) : power_of_five(-e2, room);
  four_m.assign(m);
  four_m.mul_small(4);
  mid.assign_product(unit, four_m);
  high = mid;
  high.add(unit);
  high.add(unit);  // half a spacing: 2 units
  low = mid;
  low.sub(unit);
  if (!narrow_below) low.sub(unit);
  neighbourhood out;
  // high has the digits of mid or one more, when it reaches a power of ten.
  out.length = high.digit_count();
  out.mid = mid.to_decimal(out.length);
  const auto window = [&](const decimal_uint& x, digit_window& w) {
    x.leading_digits(out.length, std::min(out.length, digit_window::kDigits), w.top);
    w.last_nonzero = x.last_nonzero_digit(out.length);
  };
  window(low, out.low);
  window(high, out.high);
  out.exponent = e2 >= 0 ? 0 : e2;
  return out;
}

std::string scientific_string(std::string_view digits, int exponent) {
  const auto n = static_cast<int>(digits.size());
  const int adjusted = exponent + n - 1;
  std::string out;
  if (exponent <= 0 && adjusted >= -6) {
    if (exponent == 0) return std::string(digits);
    const int point = n + exponent;  // digits before the point
    if (point > 0) {
      out.assign(digits.substr(0, static_cast<std::size_t>(point)));
      out += '.';
      out.append(digits.substr(static_cast<std::size_t>(point)));
    } else {
      out = "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out.append(digits);
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits.substr(1));
  }
  out += 'E';
  out += adjusted < 0 ? '-' : '+';
  out += std::to_string(adjusted < 0 ? -adjusted : adjusted);
  return out;
}

std::string shortest_form(std::string_view digits, int exponent, std::string_view integer_digits) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.remove_suffix(1);
    ++exponent;
  }
  return written_form(digits, exponent, integer_digits);
}

std::string written_form(std::string_view digits, int exponent, std::string_view integer_digits) {
  const form_lengths lengths = lengths_of(digits.size(), exponent);
  std::string out;
  if (lengths.plain > lengths.scientific) {
    out.resize(lengths.scientific);
    write_scientific(digits, exponent, out.data());
    return out;
  }
  if (exponent > 0 && integer_digits.size() == lengths.plain) return std::string(integer_digits);
  out.resize(lengths.plain);
  write_plain(digits, exponent, out.data());
  return out;
}

char* write_written_form(std::string_view digits, int exponent, char* out) noexcept {
  const form_lengths lengths = lengths_of(digits.size(), exponent);
  return lengths.plain > lengths.scientific ? write_scientific(digits, exponent, out)
                                            : write_plain(digits, exponent, out);
}

}  // namespace zembra::exact
