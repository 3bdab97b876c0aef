// Arithmetic on decimal digit strings: unsigned integers written most
// significant digit first, no sign, leading zeros allowed where said. The
// anatomy works on the exact expansions in this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembra::digits {

// [first, last) + 1 in place; true when it carries out of the top (all
// nines became zeros).
bool increment(char* first, char* last) noexcept;

// [first, last) - 1 in place, for digits not all zeros.
void decrement(char* first, char* last) noexcept;

std::string_view without_leading_zeros(std::string_view a);

inline bool all_zeros(std::string_view a) {
  return a.find_first_not_of('0') == std::string_view::npos;
}

// -1, 0, 1 as the digits `rest` (a fraction 0.rest) are below, at or above
// one half.
int against_half(std::string_view rest);

// The digits of |k| at most: 2^63 has 19.
inline constexpr std::size_t kMaxOffsetDigits = 19;

// a + k into `out`, without leading zeros (a itself when k is 0), and the
// number of digits; 0 when the result is zero or below. `out` needs room
// for max(a.size(), kMaxOffsetDigits) + 1 characters. Does not allocate.
std::size_t offset_into(std::string_view a, std::int64_t k, char* out);

}  // namespace zembra::digits
