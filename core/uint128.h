// A 128-bit unsigned integer with just the operations the extended
// arithmetic needs. Built on the compiler's unsigned __int128 where there is
// one; otherwise on two 64-bit halves, so the arithmetic gives the same bits
// on every compiler. Defining ZEMBRA_PORTABLE_UINT128 forces the portable
// form (the tests build the core both ways).
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include "contract.h"

#if defined(__SIZEOF_INT128__) && !defined(ZEMBRA_PORTABLE_UINT128)
#define ZEMBRA_HAS_INT128 1
#endif

namespace zembra::ext {

struct u128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  // hi before lo: the member order is the numeric order.
  friend constexpr auto operator<=>(const u128&, const u128&) = default;
};

#if ZEMBRA_HAS_INT128
using native_u128 = unsigned __int128;
constexpr native_u128 to_native(u128 v) {
  return (native_u128{v.hi} << 64) | v.lo;
}
constexpr u128 from_native(native_u128 v) {
  return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)};
}
#endif

// The full product of two 64-bit numbers.
constexpr u128 mul_64x64(std::uint64_t a, std::uint64_t b) {
#if ZEMBRA_HAS_INT128
  return from_native(native_u128{a} * b);
#else
  const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const std::uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
#endif
}

// The 128-bit integer sum, modulo 2^128 (the extended format's rounded
// addition is ext::add in extended.h).
constexpr u128 add_u128(u128 a, u128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

constexpr int leading_zeros(u128 v) {
  return v.hi != 0 ? std::countl_zero(v.hi) : 64 + std::countl_zero(v.lo);
}

// v << n for 0 <= n < 128.
constexpr u128 shift_left(u128 v, int n) {
  ZEMBRA_ASSERT(n >= 0 && n < 128);
  if (n == 0) return v;
  if (n >= 64) return {v.lo << (n - 64), 0};
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// v >> n for n >= 0; every 1 bit shifted out sets `sticky`.
constexpr u128 shift_right_jam(u128 v, int n, bool& sticky) {
  ZEMBRA_ASSERT(n >= 0);
  if (n == 0) return v;
  if (n >= 128) {
    sticky = sticky || v.hi != 0 || v.lo != 0;
    return {};
  }
  if (n >= 64) {
    const int k = n - 64;
    const std::uint64_t lost_hi = k == 0 ? 0 : v.hi << (64 - k);
    sticky = sticky || v.lo != 0 || lost_hi != 0;
    return {0, k == 0 ? v.hi : v.hi >> k};
  }
  sticky = sticky || (v.lo << (64 - n)) != 0;
  return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

// Quotient and remainder of a 128-bit number by a non-zero 64-bit divisor.
// The quotient may need more than 64 bits.
struct divmod_result {
  u128 quotient;
  std::uint64_t remainder;
};
constexpr divmod_result divmod_128_by_64(u128 n, std::uint64_t d) {
  ZEMBRA_ASSERT(d != 0);
#if ZEMBRA_HAS_INT128
  const native_u128 nn = to_native(n);
  return {from_native(nn / d), static_cast<std::uint64_t>(nn % d)};
#else
  // Schoolbook, one bit at a time: slow, but only compilers without a
  // 128-bit type take this road.
  u128 q{};
  std::uint64_t r = 0;
  for (int i = 127; i >= 0; --i) {
    const bool top = (r >> 63) != 0;
    const std::uint64_t bit = i >= 64 ? (n.hi >> (i - 64)) & 1u : (n.lo >> i) & 1u;
    r = (r << 1) | bit;
    q = shift_left(q, 1);
    if (top || r >= d) {
      r -= d;
      q.lo |= 1u;
    }
  }
  return {q, r};
#endif
}

// Quotient and remainder of (hi * 2^64 + lo) by d, for hi < d: the quotient
// fits in 64 bits. This is one hardware instruction on x86-64, where the
// generic 128-bit division would be a library call.
struct divmod64_result {
  std::uint64_t quotient;
  std::uint64_t remainder;
};
inline divmod64_result divmod_narrow(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  ZEMBRA_ASSERT(hi < d);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(ZEMBRA_PORTABLE_UINT128)
  std::uint64_t q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  return {q, r};
#else
  const divmod_result full = divmod_128_by_64(u128{hi, lo}, d);
  return {full.quotient.lo, full.remainder};
#endif
}

// The reciprocal of a normalized divisor d (bit 63 set) for divmod_preinv:
// floor((2^128 - 1) / d) - 2^64.
constexpr std::uint64_t reciprocal(std::uint64_t d) {
  ZEMBRA_ASSERT((d >> 63) != 0);
  return divmod_128_by_64(u128{~d, ~std::uint64_t{0}}, d).quotient.lo;
}

// divmod_narrow by multiplication with a precomputed reciprocal of d (the
// method of Moller and Granlund, "Improved division by invariant integers",
// 2011): two multiplications and at most two corrections instead of a
// hardware division. Needs hi < d and d normalized.
constexpr divmod64_result divmod_preinv(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                        std::uint64_t v) {
  ZEMBRA_ASSERT(hi < d && (d >> 63) != 0);
  u128 q = add_u128(mul_64x64(v, hi), u128{hi, lo});
  std::uint64_t q1 = q.hi + 1;
  std::uint64_t r = lo - q1 * d;
  if (r > q.lo) {
    --q1;
    r += d;
  }
  if (r >= d) {
    ++q1;
    r -= d;
  }
  return {q1, r};
}

}  // namespace zembra::ext
