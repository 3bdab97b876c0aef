#include "roundtrip_search.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "contract.h"
#include "decimal_reader.h"
#include "digit_strings.h"
#include "exact_decimal.h"
#include "uint128.h"

namespace zembra {
namespace {

// Orders what the program's reader makes of a text against the target
// pattern; all values positive.
class reader_probe {
 public:
  reader_probe(WidePattern target, FloatFormat format) : target_(target), format_(format) {}

  // -1, 0, 1 as the reading of `text` lies below, at or above the target; a
  // reading that overflows lies above.
  int operator()(std::string_view text) const {
    const WidePatternResult r = DecimalToWidePattern(text, format_);
    if (!r.ok()) return 1;
    if (format_ == FloatFormat::bits80 && r.pattern.hi != target_.hi) {
      return r.pattern.hi < target_.hi ? -1 : 1;
    }
    if (r.pattern.lo != target_.lo) return r.pattern.lo < target_.lo ? -1 : 1;
    return 0;
  }

 private:
  WidePattern target_;
  FloatFormat format_;
};

// Significant digits of a candidate at most: the longest search and the
// carry past a power of ten, with room for offset_into.
constexpr std::size_t kCandidateRoom = 64;
// The typed text of a candidate: its digits and eight characters more.
constexpr std::size_t kTextRoom = kCandidateRoom + 8;

// A candidate text's digits, kept on the stack: the search asks the reader
// about dozens of them for every pattern.
struct candidate {
  char digits[kCandidateRoom];
  std::size_t size = 0;  // 0: the candidate is zero or below
  std::string_view view() const { return {digits, size}; }
};

// The text of `digits` * 10^exponent typed with `count` significant digits,
// into `out` (kTextRoom characters); returns one past the last. Zeros at the
// end of those digits are kept: the reader's steps depend on how many digits
// it reads, so 2.025482825474430E-79 can read back where 2.02548282547443E-79
// does not. A carry past a power of ten (99 + 1) gives more digits than
// `count`; only those extra zeros are dropped.
char* typed_text(std::string_view digits, int exponent, std::size_t count, char* out) {
  while (digits.size() > count && digits.back() == '0') {
    digits.remove_suffix(1);
    ++exponent;
  }
  return exact::write_written_form(digits, exponent, out);
}

// The texts of n significant digits: the grid of 10^q on which the value's
// first n digits are `base` and the rest put it `half` below, at or above
// the middle between base and base + 1. Candidate k is base + k.
class block_search {
 public:
  block_search(value_digits v, int n, const reader_probe& probe)
      : n_(static_cast<std::size_t>(n)), probe_(probe) {
    const int top = v.exponent + static_cast<int>(v.digits.size()) - 1;  // place of the first digit
    q_ = top - n + 1;
    base_.assign(v.digits.substr(0, std::min(n_, v.digits.size())));
    base_.append(n_ - base_.size(), '0');
    half_ = digits::against_half(n_ < v.digits.size() ? v.digits.substr(n_) : std::string_view{});
  }

  // The nearest text of this length that reads back, if any.
  std::optional<std::string> run() const {
    candidate d0, d1;
    const int g0 = probe_at(0, d0);
    const int g1 = probe_at(1, d1);
    if (g0 <= 0 && g1 >= 0) {
      if (g0 < 0 && g1 > 0) return std::nullopt;
      return walk_outwards(g0, d0, g1, d1);
    }
    return search_one_side(g0 > 0);
  }

 private:
  // Candidate k into `d`, and how the reader places its text against the
  // target: -1, 0, 1.
  int probe_at(std::int64_t k, candidate& d) const {
    d.size = digits::offset_into(base_, k, d.digits);
    if (d.size == 0) return -1;  // zero or below reads below any positive target
    char text[kTextRoom];
    const char* end = typed_text(d.view(), q_, n_, text);
    return probe_(std::string_view(text, static_cast<std::size_t>(end - text)));
  }

  // A text of n significant digits or fewer; fewer happens across a power
  // of ten, where the text belongs to the next block (99 + 1 is 1E+02).
  bool eligible(const candidate& d) const {
    const std::size_t last = d.view().find_last_not_of('0');
    return last != std::string_view::npos && last < n_;
  }

  std::string text_of(const candidate& d) const {
    char text[kTextRoom];
    return std::string(text, typed_text(d.view(), q_, n_, text));
  }

  // The texts that read back include base or base + 1: walk outwards by
  // distance from the value, each side until it stops reading back.
  std::optional<std::string> walk_outwards(int g0, const candidate& d0, int g1,
                                           const candidate& d1) const {
    bool below_open = g0 == 0, above_open = g1 == 0;
    std::int64_t i = 0, j = 0;  // steps taken below (k = -i) and above (k = 1 + j)
    for (int guard = 0; guard < 64 && (below_open || above_open); ++guard) {
      bool take_below;
      if (!below_open) {
        take_below = false;
      } else if (!above_open) {
        take_below = true;
      } else {
        // Distances: value - (base - i) = f + i; (base + 1 + j) - value = 1 + j - f.
        const std::int64_t gap = 1 + j - i;  // compare 2f against it
        if (gap >= 2) {
          take_below = true;
        } else if (gap <= 0) {
          take_below = false;
        } else if (half_ != 0) {
          take_below = half_ < 0;
        } else {
          take_below = ((base_.back() - '0') + static_cast<int>(i)) % 2 == 0;
        }
      }
      candidate c;
      if (take_below) {
        const int gk = i == 0 ? g0 : probe_at(-i, c);
        if (i == 0) c = d0;
        ++i;
        if (gk != 0) {
          below_open = false;
          continue;
        }
      } else {
        const int gk = j == 0 ? g1 : probe_at(1 + j, c);
        if (j == 0) c = d1;
        ++j;
        if (gk != 0) {
          above_open = false;
          continue;
        }
      }
      if (eligible(c)) return text_of(c);
    }
    return std::nullopt;
  }

  // All the texts that read back lie on one side of base and base + 1: find
  // the nearest end of them by doubling steps, then halving; the nearest
  // eligible one is within the next few further on.
  std::optional<std::string> search_one_side(bool go_down) const {
    const std::int64_t start = go_down ? 0 : 1;
    std::int64_t inside = start;  // still on the wrong side
    std::int64_t outside = 0;     // first found across
    int g_out = 0;
    bool found = false;
    candidate c;
    for (std::int64_t s = 1; s <= (std::int64_t{1} << 61); s *= 2) {
      const std::int64_t k = go_down ? start - s : start + s;
      const int gk = probe_at(k, c);
      if (go_down ? gk <= 0 : gk >= 0) {
        outside = k;
        g_out = gk;
        found = true;
        break;
      }
      inside = k;
      if (c.size == 0) break;
    }
    if (!found) return std::nullopt;
    while ((go_down ? inside - outside : outside - inside) > 1) {
      const std::int64_t mid = inside + (outside - inside) / 2;
      const int gm = probe_at(mid, c);
      if (go_down ? gm <= 0 : gm >= 0) {
        outside = mid;
        g_out = gm;
      } else {
        inside = mid;
      }
    }
    if (g_out != 0) return std::nullopt;
    for (std::int64_t k = outside, steps = 0; steps < 12; ++steps, k += go_down ? -1 : 1) {
      if (probe_at(k, c) != 0) break;
      if (eligible(c)) return text_of(c);
    }
    return std::nullopt;
  }

  std::size_t n_;
  int q_ = 0;
  std::string base_;
  int half_ = 0;  // where the value lies between base and base + 1
  const reader_probe& probe_;
};

// The lengths at which the reader need not be asked.
//
// The reader turns a text whose mantissa digits make a number below 2^64
// (gathered exactly) into an extended value x by at most three table steps;
// each step and each table entry is rounded to nearest to a 64-bit
// significand, so x lies within a relative 7 * 2^-64 < 2^-61 of the text's
// value t, all on normal extended values for every format up to binary64.
// The pattern is x rounded to nearest (for binary32 through a double:
// another relative 2^-53), and rounding is monotone: where t (1 + d) lies
// below the midpoint to the pattern's lower neighbour, the reading lies
// below the pattern, and where t (1 - d) lies above the upper midpoint,
// above it, with d = 2^-59 (binary32: 2^-51), leaving room to spare. At 80
// bits the pattern is x itself and the bound says nothing, so every length
// is asked there.
//
// Let the value be (base + f) * 10^q, base its first n digits and f in
// [0, 1) the rest, and m the significand (bit length b): the midpoints lie
// a relative w <= 1 / (2m) <= 2^-b from it. Base reads below when f >
// (base + 1)(w + d), base + 1 reads above when 1 - f > (base + 1)(w + d);
// both hold when they hold with 2^-g for w + d, g = min(b, -log2 d) - 1.
// The check is in integers on the 18 digits after base; the differential
// tests confirm that no shorter text than the one found reads back.
class length_screen {
 public:
  length_screen(value_digits v, FloatFormat format, std::uint64_t significand) : v_(v) {
    if (format == FloatFormat::bits80) return;
    const int reader_bits = format == FloatFormat::bits32 ? 51 : 59;
    gamma_ = std::min(static_cast<int>(std::bit_width(significand)), reader_bits) - 1;
    for (std::size_t i = 0; i < kRestDigits; ++i) rest_ = rest_ * 10 + digit(i);
  }

  // True when, at n significant digits, base reads below the pattern and
  // base + 1 above it, so that no text of n digits reads back. Asked for
  // n = 1, 2, 3 and so on, in turn.
  bool rules_out(int n) {
    // Move base and the digits after it on by one.
    base_ = base_ * 10 + digit(static_cast<std::size_t>(n - 1));
    rest_ = rest_ % (kRestScale / 10) * 10 + digit(static_cast<std::size_t>(n - 1) + kRestDigits);
    if (gamma_ <= 0 || n > kExactMantissaDigits) return false;
    // The value has no digits past the first n: base is the value itself.
    if (v_.digits.size() <= static_cast<std::size_t>(n)) return false;
    const int q = v_.exponent + static_cast<int>(v_.digits.size()) - n;
    // A plain integer text carries its zeros in the mantissa; past six
    // zeros the scientific form is the shorter one and is written instead.
    if (q >= 0 && q <= 6 && n + q > kExactMantissaDigits) return false;
    const ext::u128 limit = ext::mul_64x64(base_ + 1, kRestScale);  // (base + 1) 10^18
    const std::uint64_t unit = std::uint64_t{1} << gamma_;
    // f >= rest / 10^18 and 1 - f > (10^18 - rest - 1) / 10^18.
    return ext::mul_64x64(rest_, unit) > limit &&
           ext::mul_64x64(kRestScale - rest_ - 1, unit) > limit;
  }

 private:
  // 19 digits stay below 2^64; so do 10^19 and the digits of base + 1.
  static constexpr int kExactMantissaDigits = 19;
  static constexpr std::size_t kRestDigits = 18;
  static constexpr std::uint64_t kRestScale = 1000000000000000000u;

  std::uint64_t digit(std::size_t i) const {
    return i < v_.digits.size() ? static_cast<std::uint64_t>(v_.digits[i] - '0') : 0u;
  }

  value_digits v_;
  int gamma_ = 0;           // 0: no length is ruled out
  std::uint64_t base_ = 0;  // the first n digits
  std::uint64_t rest_ = 0;  // the 18 digits after them
};

}  // namespace

std::optional<std::string> shortest_for_reader(value_digits v, WidePattern magnitude,
                                               FloatFormat format, std::uint64_t significand,
                                               int max_digits) {
  ZEMBRA_ASSERT(max_digits > 0 &&
                static_cast<std::size_t>(max_digits) + 1 + digits::kMaxOffsetDigits <=
                    kCandidateRoom);
  const reader_probe probe(magnitude, format);
  length_screen screen(v, format, significand);
  for (int n = 1; n <= max_digits; ++n) {
    if (screen.rules_out(n)) continue;
    if (auto text = block_search(v, n, probe).run()) return text;
  }
  return std::nullopt;
}

}  // namespace zembra
