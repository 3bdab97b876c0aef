// Exact decimal expansions of binary values, and the two text layouts the
// anatomy writes them in.
//
// Every binary value n * 2^e has a finite decimal expansion: for e >= 0 it is
// the integer n * 2^e, for e < 0 it is n * 5^-e * 10^e. The expansion of the
// smallest 80-bit subnormal has about 11,500 significant digits, so the
// arithmetic is on unbounded integers, held in base 10^9 so that the digits
// come out in one pass, with cached powers of two and five so that every
// step is linear in the number of digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembra::exact {

// value = digits * 10^exponent; `digits` is a decimal integer without
// leading zeros ("0" for zero).
struct decimal {
  std::string digits;
  int exponent = 0;
};

// The first digits of a number written with a given count of digits (zeros
// in front), and where its last nonzero digit stands: what the search for
// the shortest text needs of the two midpoints, whose full expansions are as
// long as the value's.
struct digit_window {
  // Enough for the longest shortest text (21 significant digits at 64
  // significand bits) after a zero in front, with room to spare.
  static constexpr std::size_t kDigits = 32;
  char top[kDigits] = {};
  // The index of the last nonzero digit; the number is never zero here.
  std::size_t last_nonzero = 0;

  // True when every digit from index t on is zero.
  bool zeros_from(std::size_t t) const { return last_nonzero < t; }
};

// The value m * 2^e with the two midpoints to its neighbours, expanded to one
// decimal exponent (one power of five serves all three): low is
// (m - 1/2) * 2^e, or (m - 1/4) * 2^e when `narrow_below` (the neighbour
// below lies at half the spacing), high is (m + 1/2) * 2^e. The value has
// all its digits, the midpoints their windows, all three written with the
// digit count of `high`.
struct neighbourhood {
  std::string mid;  // left-padded with zeros to `length` digits
  digit_window low, high;
  std::size_t length = 0;
  int exponent = 0;
};
neighbourhood expand_neighbourhood(std::uint64_t m, bool narrow_below, int e);

// `digits` * 10^exponent as the General Decimal Arithmetic's to-scientific-
// string writes a coefficient and exponent: plain when exponent <= 0 and the
// adjusted exponent is at least -6, otherwise one digit, the rest after a
// point, and E+n or E-n.
std::string scientific_string(std::string_view digits, int exponent);

// `digits` * 10^exponent (digits without leading zeros) as std::to_chars
// writes its shortest form: plain or scientific, whichever is shorter, plain
// on a tie; the scientific exponent has a sign and at least two digits. The
// exponent letter is an upper-case E. Trailing zeros of `digits` are dropped
// first. When the plain form is chosen for an integer with zeros after its
// digits and `integer_digits` is given (the value's exact digits), those are
// written instead of the zeros, as std::to_chars does: of the texts of that
// length, they are nearest the value.
std::string shortest_form(std::string_view digits, int exponent,
                          std::string_view integer_digits = {});

// The same form for `digits` * 10^exponent with every digit kept, trailing
// zeros too: the text as typed, for a reader whose steps depend on how many
// digits it is given.
std::string written_form(std::string_view digits, int exponent,
                         std::string_view integer_digits = {});
// The same without integer digits into `out`, which needs room for
// digits.size() + 8 characters (the written form is never longer than the
// scientific one); returns one past the last. Does not throw or allocate.
char* write_written_form(std::string_view digits, int exponent, char* out) noexcept;

}  // namespace zembra::exact
