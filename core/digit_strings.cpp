#include "digit_strings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zembra::digits {

bool increment(char* first, char* last) noexcept {
  while (last != first) {
    --last;
    if (*last != '9') {
      ++*last;
      return false;
    }
    *last = '0';
  }
  return true;
}

void decrement(char* first, char* last) noexcept {
  while (last != first) {
    --last;
    if (*last != '0') {
      --*last;
      return;
    }
    *last = '9';
  }
}

std::string_view without_leading_zeros(std::string_view a) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  return a;
}

// -1, 0, 1 as the digits `rest` (a fraction 0.rest) are below, at or above
// one half.
int against_half(std::string_view rest) {
  if (rest.empty() || rest[0] < '5') return -1;
  if (rest[0] > '5') return 1;
  return all_zeros(rest.substr(1)) ? 0 : 1;
}

// a + k for a small signed k; empty when the result is zero or below.
std::size_t offset_into(std::string_view a, std::int64_t k, char* out) {
  if (k == 0) {
    std::copy(a.begin(), a.end(), out);
    return a.size();
  }
  const bool up = k > 0;
  std::uint64_t magnitude =
      up ? static_cast<std::uint64_t>(k) : ~static_cast<std::uint64_t>(k) + 1u;
  // Room for every digit of |k| and for a carry out of the top.
  const std::size_t width = std::max<std::size_t>(a.size(), kMaxOffsetDigits) + 1;
  std::fill_n(out, width - a.size(), '0');
  std::copy(a.begin(), a.end(), out + (width - a.size()));
  int carry = 0;
  for (std::size_t i = width; i-- > 0;) {
    const int digit_k = static_cast<int>(magnitude % 10);
    magnitude /= 10;
    int v = (out[i] - '0') + (up ? digit_k + carry : -digit_k - carry);
    carry = 0;
    if (v >= 10) {
      v -= 10;
      carry = 1;
    } else if (v < 0) {
      v += 10;
      carry = 1;
    }
    out[i] = static_cast<char>('0' + v);
    if (magnitude == 0 && carry == 0) break;
  }
  if (carry != 0) return 0;  // below zero
  const std::string_view r(out, width);
  const std::size_t first = r.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  std::memmove(out, out + first, width - first);
  return width - first;
}

}  // namespace zembra::digits
