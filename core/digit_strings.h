// Arithmetic on decimal digit strings: unsigned integers written most
// significant digit first, no sign, leading zeros allowed where said. The
// anatomy works on the exact expansions in this form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zembra::digits {

// a + 1.
std::string incremented(std::string a);

// a - 1, for a not all zeros.
std::string decremented(std::string a);

std::string_view without_leading_zeros(std::string_view a);

// -1, 0, 1 as the number a is below, equal to or above b; leading zeros
// are allowed on either.
int compare_numbers(std::string_view a, std::string_view b);

inline bool all_zeros(std::string_view a) {
  return a.find_first_not_of('0') == std::string_view::npos;
}

// -1, 0, 1 as the digits `rest` (a fraction 0.rest) are below, at or above
// one half.
int against_half(std::string_view rest);

// a + k for a small signed k, without leading zeros; empty when the result
// is zero or below.
std::string offset(const std::string& a, std::int64_t k);

}  // namespace zembra::digits
