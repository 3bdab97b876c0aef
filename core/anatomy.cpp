#include "anatomy.h"

#include <bit>
#include <cstddef>

#include "exact_decimal.h"

namespace zembra {
namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kLow63 = kTopBit - 1;

std::string hex_digits(std::uint64_t v, int bits) {
  const int digits = (bits + 3) / 4;
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[v & 0xFu];
    v >>= 4;
  }
  return out;
}

// ---- Decimal digit strings (no sign, most significant first) ----

// a + 1 on a digit string.
std::string incremented(std::string a) {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != '9') {
      ++a[i];
      return a;
    }
    a[i] = '0';
  }
  a.insert(a.begin(), '1');
  return a;
}

// a - 1 on a digit string that is not all zeros.
std::string decremented(std::string a) {
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != '0') {
      --a[i];
      return a;
    }
    a[i] = '9';
  }
  return a;
}

std::string_view without_leading_zeros(std::string_view a) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  return a;
}

// -1, 0, 1 as the number a is below, equal to or above b.
int compare_numbers(std::string_view a, std::string_view b) {
  a = without_leading_zeros(a);
  b = without_leading_zeros(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool all_zeros(std::string_view a) {
  return a.find_first_not_of('0') == std::string_view::npos;
}

// -1, 0, 1 as the digits `rest` (a fraction 0.rest) are below, at or above
// one half.
int against_half(std::string_view rest) {
  if (rest.empty() || rest[0] < '5') return -1;
  if (rest[0] > '5') return 1;
  return all_zeros(rest.substr(1)) ? 0 : 1;
}

// a + k for a small signed k; empty when the result is zero or below.
std::string offset(const std::string& a, std::int64_t k) {
  if (k == 0) return a;
  const bool up = k > 0;
  const std::uint64_t magnitude =
      up ? static_cast<std::uint64_t>(k) : ~static_cast<std::uint64_t>(k) + 1u;
  const std::string b = std::to_string(magnitude);
  std::string r = a.size() >= b.size() ? a : std::string(b.size() - a.size(), '0') + a;
  int carry = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const std::size_t at = r.size() - 1 - i;
    const int digit_b = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    int v = (r[at] - '0') + (up ? digit_b + carry : -digit_b - carry);
    carry = 0;
    if (v >= 10) {
      v -= 10;
      carry = 1;
    } else if (v < 0) {
      v += 10;
      carry = 1;
    }
    r[at] = static_cast<char>('0' + v);
  }
  if (up && carry != 0) r.insert(r.begin(), '1');
  if (!up && carry != 0) return {};  // below zero
  const std::string_view trimmed = without_leading_zeros(r);
  if (trimmed == "0") return {};
  return std::string(trimmed);
}

// ---- Shortest for a correctly rounding reader ----

// The fewest digits between the two midpoints, nearest the value.
// Returns the digits (no leading or trailing zeros) and their exponent.
exact::decimal shortest_between(const exact::neighbourhood& n, bool inclusive) {
  const std::size_t len = n.high.size();
  // The grid of each length is anchored at the value's first digit: a
  // candidate below that power of ten is never nearer than the power itself,
  // and one above it has a digit more unless it is the next power of ten.
  const std::size_t lead = n.mid.find_first_not_of('0');
  for (std::size_t t = 1 + lead; t <= len; ++t) {
    const std::string_view low_rest = std::string_view(n.low).substr(t);
    const std::string_view high_rest = std::string_view(n.high).substr(t);
    std::string a = n.low.substr(0, t);
    if (!all_zeros(low_rest) || !inclusive) a = incremented(a);
    std::string b = n.high.substr(0, t);
    if (all_zeros(high_rest) && !inclusive) {
      if (all_zeros(b)) continue;
      b = decremented(b);
    }
    if (compare_numbers(a, b) > 0) continue;
    // The grid point nearest the value, half to even, held inside [a, b].
    std::string r = n.mid.substr(0, t);
    const int half = against_half(std::string_view(n.mid).substr(t));
    if (half > 0 || (half == 0 && (r.back() - '0') % 2 != 0)) r = incremented(r);
    if (compare_numbers(r, a) < 0) r = a;
    if (compare_numbers(r, b) > 0) r = b;
    exact::decimal out{std::string(without_leading_zeros(r)),
                       n.exponent + static_cast<int>(len - t)};
    while (out.digits.size() > 1 && out.digits.back() == '0') {
      out.digits.pop_back();
      ++out.exponent;
    }
    return out;
  }
  return {n.mid, n.exponent};  // not reached: the value itself lies between
}

// ---- Shortest for this program's reader ----

// Orders what the program's reader makes of a text against the target
// pattern; all values positive.
class reader_probe {
 public:
  reader_probe(WidePattern target, FloatFormat format) : target_(target), format_(format) {}

  // -1, 0, 1 as the reading of `text` lies below, at or above the target; a
  // reading that overflows lies above.
  int operator()(const std::string& text) const {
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

// The text of `digits` * 10^exponent typed with `count` significant digits.
// Zeros at the end of those digits are kept: the reader's steps depend on how
// many digits it reads, so 2.025482825474430E-79 can read back where
// 2.02548282547443E-79 does not. A carry past a power of ten (99 + 1) gives
// more digits than `count`; only those extra zeros are dropped.
std::string typed_text(std::string_view digits, int exponent, std::size_t count) {
  while (digits.size() > count && digits.back() == '0') {
    digits.remove_suffix(1);
    ++exponent;
  }
  return exact::written_form(digits, exponent);
}

// The value's significant digits and the exponent of the last of them.
struct digits_of_value {
  std::string digits;  // no leading zeros
  int exponent = 0;    // value = digits * 10^exponent
};

std::optional<std::string> shortest_for_reader(const digits_of_value& v,
                                               const reader_probe& probe) {
  const int top = v.exponent + static_cast<int>(v.digits.size()) - 1;  // place of the first digit
  for (int n = 1; n <= kRoundtripMaxDigits; ++n) {
    const int q = top - n + 1;
    const auto un = static_cast<std::size_t>(n);
    std::string base = v.digits.substr(0, std::min(un, v.digits.size()));
    base.append(un - base.size(), '0');
    const std::string_view rest =
        un < v.digits.size() ? std::string_view(v.digits).substr(un) : std::string_view{};
    const int half = against_half(rest);  // where the value lies between base and base + 1

    // A text of n significant digits or fewer; fewer happens across a power
    // of ten, where the text belongs to the next block (99 + 1 is 1E+02).
    const auto eligible = [&](const std::string& d) {
      const std::size_t last = d.find_last_not_of('0');
      return last != std::string::npos && last < un;
    };
    const auto g = [&](std::int64_t k, std::string& d) {
      d = offset(base, k);
      if (d.empty()) return -1;  // zero or below reads below any positive target
      return probe(typed_text(d, q, un));
    };

    std::string d0, d1;
    const int g0 = g(0, d0);
    const int g1 = g(1, d1);
    if (g0 <= 0 && g1 >= 0) {
      if (g0 < 0 && g1 > 0) continue;
      // The texts that read back include base or base + 1: walk outwards by
      // distance from the value, each side until it stops reading back.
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
          } else if (half != 0) {
            take_below = half < 0;
          } else {
            take_below = ((base.back() - '0') + static_cast<int>(i)) % 2 == 0;
          }
        }
        std::string c;
        if (take_below) {
          const int gk = i == 0 ? g0 : g(-i, c);
          if (i == 0) c = d0;
          ++i;
          if (gk != 0) {
            below_open = false;
            continue;
          }
        } else {
          const int gk = j == 0 ? g1 : g(1 + j, c);
          if (j == 0) c = d1;
          ++j;
          if (gk != 0) {
            above_open = false;
            continue;
          }
        }
        if (eligible(c)) return typed_text(c, q, un);
      }
      continue;
    }
    // All the texts that read back lie on one side of base and base + 1:
    // find the nearest end of them by doubling steps, then halving.
    const bool go_down = g0 > 0;
    const std::int64_t start = go_down ? 0 : 1;
    std::int64_t inside = start;  // still on the wrong side
    std::int64_t outside = 0;     // first found across
    int g_out = 0;
    bool found = false;
    std::string c;
    for (std::int64_t s = 1; s <= (std::int64_t{1} << 61); s *= 2) {
      const std::int64_t k = go_down ? start - s : start + s;
      const int gk = g(k, c);
      if (go_down ? gk <= 0 : gk >= 0) {
        outside = k;
        g_out = gk;
        found = true;
        break;
      }
      inside = k;
      if (c.empty()) break;
    }
    if (!found) continue;
    while ((go_down ? inside - outside : outside - inside) > 1) {
      const std::int64_t mid = inside + (outside - inside) / 2;
      const int gm = g(mid, c);
      if (go_down ? gm <= 0 : gm >= 0) {
        outside = mid;
        g_out = gm;
      } else {
        inside = mid;
      }
    }
    if (g_out != 0) continue;
    // `outside` is the nearest text that reads back; the nearest eligible one
    // is within the next few further on.
    for (std::int64_t k = outside, steps = 0; steps < 12; ++steps, k += go_down ? -1 : 1) {
      if (g(k, c) != 0) break;
      if (eligible(c)) return typed_text(c, q, un);
    }
  }
  return std::nullopt;
}

// ---- Neighbours ----

// A canonical finite or infinite encoding as an index of magnitude: the
// encodings of one sign in increasing order, zero first. For formats of 64
// bits or fewer the index is the pattern without its sign; at 80 bits it is
// field * 2^63 + the 63 fraction bits (field 0: the significand).
struct magnitude_index {
  std::uint64_t hi = 0;  // the exponent field at 80 bits, else 0
  std::uint64_t lo = 0;
};

WidePattern from_index(magnitude_index i, bool sign, FloatFormat format) {
  if (format == FloatFormat::bits80) {
    const std::uint64_t sig = i.hi == 0 ? i.lo : (i.lo | kTopBit);
    return {sig, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) | i.hi)};
  }
  const int bits = FormatTraits(format).total_bits;
  return {i.lo | (sign ? std::uint64_t{1} << (bits - 1) : 0), 0};
}

magnitude_index step(magnitude_index i, FloatFormat format, bool up) {
  if (format != FloatFormat::bits80) return {0, up ? i.lo + 1 : i.lo - 1};
  // The fraction part runs to 2^63 - 1 within a field; subnormals (field 0)
  // run into the smallest normal, which has field 1 and fraction 0.
  if (up) return i.lo == kLow63 ? magnitude_index{i.hi + 1, 0} : magnitude_index{i.hi, i.lo + 1};
  return i.lo == 0 ? magnitude_index{i.hi - 1, kLow63} : magnitude_index{i.hi, i.lo - 1};
}

void neighbours(const float_fields& f, FloatFormat format, Anatomy& a) {
  const binary_format& fmt = FormatTraits(format);
  if (!is_finite_class(f.value_class) && f.value_class != FloatClass::infinity) return;
  magnitude_index index;
  if (format == FloatFormat::bits80) {
    // A pseudo-denormal has the value of the smallest-exponent normal encoding.
    index = f.value_class == FloatClass::pseudo_denormal
                ? magnitude_index{1, f.fraction}
                : magnitude_index{static_cast<std::uint64_t>(f.exponent_field),
                                  f.exponent_field == 0 ? f.significand : f.fraction};
  } else {
    index = {0, (static_cast<std::uint64_t>(f.exponent_field) << fmt.fraction_bits) | f.fraction};
  }
  const magnitude_index zero{};
  const magnitude_index infinity =
      format == FloatFormat::bits80
          ? magnitude_index{static_cast<std::uint64_t>(fmt.max_biased_exponent()), 0}
          : magnitude_index{0, static_cast<std::uint64_t>(fmt.max_biased_exponent())
                                   << fmt.fraction_bits};
  const auto is = [](magnitude_index x, magnitude_index y) { return x.hi == y.hi && x.lo == y.lo; };
  const magnitude_index smallest{0, 1};
  // Towards +infinity.
  if (!f.sign) {
    if (!is(index, infinity)) a.next_up = from_index(step(index, format, true), false, format);
  } else if (is(index, zero)) {
    a.next_up = from_index(smallest, false, format);
  } else {
    a.next_up = from_index(step(index, format, false), true, format);
  }
  // Towards -infinity.
  if (f.sign) {
    if (!is(index, infinity)) a.next_down = from_index(step(index, format, true), true, format);
  } else if (is(index, zero)) {
    a.next_down = from_index(smallest, true, format);
  } else {
    a.next_down = from_index(step(index, format, false), false, format);
  }
}

}  // namespace

Anatomy Explain(WidePattern pattern, FloatFormat format) {
  const binary_format& fmt = FormatTraits(format);
  const bool wide = format == FloatFormat::bits80;
  if (!wide) {
    pattern.hi = 0;
    if (fmt.total_bits < 64) pattern.lo &= (std::uint64_t{1} << fmt.total_bits) - 1;
  }
  const float_fields f = decode(pattern, format);
  Anatomy a;
  a.sign = f.sign;
  a.exponent_field = static_cast<std::uint32_t>(f.exponent_field);
  a.value_class = f.value_class;
  a.fraction = hex_digits(f.fraction, fmt.fraction_bits);

  const bool all_ones = f.exponent_field == fmt.max_biased_exponent();
  if (!all_ones) {
    a.exponent_unbiased = (f.exponent_field == 0 ? 1 : f.exponent_field) - fmt.bias;
  }
  const std::string minus = f.sign ? "-" : "";
  switch (f.value_class) {
    case FloatClass::quiet_nan:
    case FloatClass::signalling_nan: {
      const int payload_bits = fmt.fraction_bits - 1;
      a.payload = hex_digits(f.fraction & ((std::uint64_t{1} << payload_bits) - 1), payload_bits);
      a.exact = "NaN";
      break;
    }
    case FloatClass::invalid:
      a.exact = "NaN";
      break;
    case FloatClass::infinity:
      a.exact = minus + "Infinity";
      break;
    case FloatClass::zero:
      a.exact = minus + "0";
      a.shortest = a.exact;
      a.roundtrip = a.exact;
      break;
    case FloatClass::subnormal:
    case FloatClass::normal:
    case FloatClass::pseudo_denormal: {
      const bool narrow_below =
          f.exponent_field > 1 &&
          f.significand == (wide ? kTopBit : std::uint64_t{1} << fmt.fraction_bits);
      const exact::neighbourhood n =
          exact::expand_neighbourhood(f.significand, narrow_below, f.scale);
      // The exact value: an integer in full, a fraction without trailing zeros.
      std::string digits(without_leading_zeros(n.mid));
      int exponent = n.exponent;
      while (exponent < 0 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
      }
      a.exact = minus + exact::scientific_string(digits, exponent);
      // No reader makes a pseudo-denormal (it gives the normal encoding of
      // the same value), so no text reads back to one.
      if (f.value_class == FloatClass::pseudo_denormal) break;
      const exact::decimal s = shortest_between(n, f.significand % 2 == 0);
      a.shortest = minus + exact::shortest_form(
                               s.digits, s.exponent,
                               exponent == 0 ? std::string_view(digits) : std::string_view{});
      // Searched on the magnitude: the reader applies the sign last.
      WidePattern magnitude = pattern;
      if (wide) {
        magnitude.hi &= 0x7FFF;
      } else {
        magnitude.lo &= ~(std::uint64_t{1} << (fmt.total_bits - 1));
      }
      while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
      }
      const auto r = shortest_for_reader({digits, exponent}, reader_probe(magnitude, format));
      if (r) a.roundtrip = minus + *r;
      break;
    }
  }
  neighbours(f, format, a);
  if (!wide) {
    const int bits = fmt.total_bits;
    const std::uint64_t u = bits == 64 ? pattern.lo : pattern.lo & ((std::uint64_t{1} << bits) - 1);
    a.as_uint = u;
    // Two's complement: the sign bit extended over the upper bits.
    const std::uint64_t upper = bits == 64 ? 0 : ~((std::uint64_t{1} << bits) - 1);
    a.as_int = static_cast<std::int64_t>((u >> (bits - 1)) != 0 ? u | upper : u);
  }
  return a;
}

Anatomy Explain(Pattern pattern, TPatternWidth width) {
  return Explain(WidePattern{pattern, 0}, FormatOfWidth(width));
}

}  // namespace zembra
