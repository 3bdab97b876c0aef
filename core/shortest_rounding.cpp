#include "shortest_rounding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "contract.h"
#include "digit_strings.h"

namespace zembra::exact {

decimal shortest_between(const neighbourhood& n, bool inclusive) {
  const std::size_t len = n.length;
  const std::string_view mid = n.mid;
  // The grid of each length is anchored at the value's first digit: a
  // candidate below that power of ten is never nearer than the power itself,
  // and one above it has a digit more unless it is the next power of ten.
  const std::size_t lead = mid.find_first_not_of('0');
  // The first t digits of the bounds and of the nearest grid point, each t
  // digits long: a carry out of the top makes a number above every t-digit
  // one, which the steps below settle without holding it.
  char a[digit_window::kDigits], b[digit_window::kDigits], r[digit_window::kDigits];
  // While the bounds share their first t digits and low has a nonzero digit
  // after them, a exceeds that prefix and b does not: no length up to the
  // first digit where they part, or up to low's last nonzero digit, can do.
  const std::size_t window = std::min(len, digit_window::kDigits);
  const auto parted = static_cast<std::size_t>(
      std::mismatch(n.low.top, n.low.top + window, n.high.top).first - n.low.top);
  const std::size_t first = std::max(1 + lead, std::min(parted, n.low.last_nonzero) + 1);
  for (std::size_t t = first; t <= len; ++t) {
    // 21 significant digits tell any two 64-bit significands apart, so the
    // search ends well inside the windows.
    ZEMBRA_ASSERT(t <= digit_window::kDigits);
    std::memcpy(a, n.low.top, t);
    if ((!n.low.zeros_from(t) || !inclusive) && digits::increment(a, a + t)) continue;
    std::memcpy(b, n.high.top, t);
    if (n.high.zeros_from(t) && !inclusive) {
      if (digits::all_zeros({b, t})) continue;
      digits::decrement(b, b + t);
    }
    if (std::memcmp(a, b, t) > 0) continue;
    // The grid point nearest the value, half to even, held inside [a, b].
    std::memcpy(r, mid.data(), t);
    const int half = digits::against_half(mid.substr(t));
    const bool up = half > 0 || (half == 0 && (r[t - 1] - '0') % 2 != 0);
    if (up && digits::increment(r, r + t)) {
      std::memcpy(r, b, t);  // past every t-digit number, so past b
    } else if (std::memcmp(r, a, t) < 0) {
      std::memcpy(r, a, t);
    } else if (std::memcmp(r, b, t) > 0) {
      std::memcpy(r, b, t);
    }
    std::string_view kept = digits::without_leading_zeros({r, t});
    int exponent = n.exponent + static_cast<int>(len - t);
    while (kept.size() > 1 && kept.back() == '0') {
      kept.remove_suffix(1);
      ++exponent;
    }
    return {std::string(kept), exponent};
  }
  return {std::string(mid), n.exponent};  // not reached: the value itself lies between
}

}  // namespace zembra::exact
