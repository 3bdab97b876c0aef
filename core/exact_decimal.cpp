#include "exact_decimal.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zembra::exact {
namespace {

// An unbounded unsigned integer: 32-bit limbs, least significant first, no
// zero limb at the top (zero has no limbs).
class big_uint {
 public:
  big_uint() = default;
  explicit big_uint(std::uint64_t v) { add_limbs(v); }

  static big_uint from_halves(std::uint64_t hi, std::uint64_t lo) {
    big_uint b;
    b.limbs_ = {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(lo >> 32),
                static_cast<std::uint32_t>(hi), static_cast<std::uint32_t>(hi >> 32)};
    b.trim();
    return b;
  }

  bool is_zero() const { return limbs_.empty(); }

  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }

  // *this *= 5^k.
  void mul_pow5(int k) {
    constexpr std::uint32_t kPow5_13 = 1220703125u;  // the largest power of five below 2^32
    for (; k >= 13; k -= 13) mul_small(kPow5_13);
    std::uint32_t rest = 1;
    for (; k > 0; --k) rest *= 5;
    if (rest != 1) mul_small(rest);
  }

  void shift_left(int bits) {
    if (is_zero() || bits == 0) return;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0u);
  }

  void add(const big_uint& o) {
    if (limbs_.size() < o.limbs_.size()) limbs_.resize(o.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t t =
          std::uint64_t{limbs_[i]} + (i < o.limbs_.size() ? o.limbs_[i] : 0u) + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // *this -= o; o must not exceed *this.
  void sub(const big_uint& o) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - (i < o.limbs_.size() ? o.limbs_[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    trim();
  }

  // The decimal digits, most significant first; "0" for zero.
  std::string to_decimal() const {
    if (is_zero()) return "0";
    std::vector<std::uint32_t> n = limbs_;
    std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
    chunks.reserve(n.size() * 32 / 29 + 1);
    while (!n.empty()) {
      std::uint64_t rem = 0;
      for (std::size_t i = n.size(); i-- > 0;) {
        const std::uint64_t cur = (rem << 32) | n[i];
        n[i] = static_cast<std::uint32_t>(cur / 1000000000u);
        rem = cur % 1000000000u;
      }
      while (!n.empty() && n.back() == 0) n.pop_back();
      chunks.push_back(static_cast<std::uint32_t>(rem));
    }
    std::string out = std::to_string(chunks.back());
    for (std::size_t i = chunks.size() - 1; i-- > 0;) {
      char nine[9];
      std::uint32_t c = chunks[i];
      for (int j = 8; j >= 0; --j) {
        nine[j] = static_cast<char>('0' + c % 10);
        c /= 10;
      }
      out.append(nine, 9);
    }
    return out;
  }

 private:
  void add_limbs(std::uint64_t v) {
    limbs_ = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    trim();
  }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

std::string padded(std::string s, std::size_t length) {
  if (s.size() < length) s.insert(0, length - s.size(), '0');
  return s;
}

}  // namespace

decimal expand(std::uint64_t hi, std::uint64_t lo, int binary_exponent) {
  big_uint n = big_uint::from_halves(hi, lo);
  if (binary_exponent >= 0) {
    n.shift_left(binary_exponent);
    return {n.to_decimal(), 0};
  }
  n.mul_pow5(-binary_exponent);
  return {n.to_decimal(), binary_exponent};
}

neighbourhood expand_neighbourhood(std::uint64_t m, bool narrow_below, int e) {
  // In units of 2^(e-2): low = 4m - 2 (or 4m - 1), mid = 4m, high = 4m + 2.
  const int e2 = e - 2;
  big_uint unit(1);  // 2^(e-2) as an integer times 10^exponent
  int exponent = 0;
  if (e2 >= 0) {
    unit.shift_left(e2);
  } else {
    unit.mul_pow5(-e2);
    exponent = e2;
  }
  big_uint mid = unit;
  mid.mul_small(static_cast<std::uint32_t>(m >> 32));
  mid.shift_left(32);
  big_uint low_part = unit;
  low_part.mul_small(static_cast<std::uint32_t>(m));
  mid.add(low_part);
  mid.shift_left(2);
  big_uint half = unit;  // half a spacing: 2 units
  half.shift_left(1);
  big_uint high = mid;
  high.add(half);
  big_uint low = mid;
  low.sub(narrow_below ? unit : half);
  neighbourhood out;
  out.high = high.to_decimal();
  out.mid = padded(mid.to_decimal(), out.high.size());
  out.low = padded(low.to_decimal(), out.high.size());
  out.exponent = exponent;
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
  const auto n = static_cast<int>(digits.size());
  std::string plain;
  if (exponent >= 0) {
    plain.assign(digits);
    plain.append(static_cast<std::size_t>(exponent), '0');
  } else if (n + exponent > 0) {
    const auto point = static_cast<std::size_t>(n + exponent);
    plain.assign(digits.substr(0, point));
    plain += '.';
    plain.append(digits.substr(point));
  } else {
    plain = "0.";
    plain.append(static_cast<std::size_t>(-(n + exponent)), '0');
    plain.append(digits);
  }
  std::string sci(1, digits[0]);
  if (n > 1) {
    sci += '.';
    sci.append(digits.substr(1));
  }
  const int adjusted = exponent + n - 1;
  sci += 'E';
  sci += adjusted < 0 ? '-' : '+';
  const int magnitude = adjusted < 0 ? -adjusted : adjusted;
  if (magnitude < 10) sci += '0';
  sci += std::to_string(magnitude);
  if (plain.size() > sci.size()) return sci;
  if (exponent > 0 && integer_digits.size() == plain.size()) return std::string(integer_digits);
  return plain;
}

}  // namespace zembra::exact
