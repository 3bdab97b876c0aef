#include "shortest_rounding.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "digit_strings.h"

namespace zembra::exact {

decimal shortest_between(const neighbourhood& n, bool inclusive) {
  const std::size_t len = n.high.size();
  // The grid of each length is anchored at the value's first digit: a
  // candidate below that power of ten is never nearer than the power itself,
  // and one above it has a digit more unless it is the next power of ten.
  const std::size_t lead = n.mid.find_first_not_of('0');
  for (std::size_t t = 1 + lead; t <= len; ++t) {
    const std::string_view low_rest = std::string_view(n.low).substr(t);
    const std::string_view high_rest = std::string_view(n.high).substr(t);
    std::string a = n.low.substr(0, t);
    if (!digits::all_zeros(low_rest) || !inclusive) a = digits::incremented(a);
    std::string b = n.high.substr(0, t);
    if (digits::all_zeros(high_rest) && !inclusive) {
      if (digits::all_zeros(b)) continue;
      b = digits::decremented(b);
    }
    if (digits::compare_numbers(a, b) > 0) continue;
    // The grid point nearest the value, half to even, held inside [a, b].
    std::string r = n.mid.substr(0, t);
    const int half = digits::against_half(std::string_view(n.mid).substr(t));
    if (half > 0 || (half == 0 && (r.back() - '0') % 2 != 0)) r = digits::incremented(r);
    if (digits::compare_numbers(r, a) < 0) r = a;
    if (digits::compare_numbers(r, b) > 0) r = b;
    decimal out{std::string(digits::without_leading_zeros(r)),
                n.exponent + static_cast<int>(len - t)};
    while (out.digits.size() > 1 && out.digits.back() == '0') {
      out.digits.pop_back();
      ++out.exponent;
    }
    return out;
  }
  return {n.mid, n.exponent};  // not reached: the value itself lies between
}

}  // namespace zembra::exact
