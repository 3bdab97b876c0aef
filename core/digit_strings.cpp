#include "digit_strings.h"

#include <cstddef>

namespace zembra::digits {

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

}  // namespace zembra::digits
