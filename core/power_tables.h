// The extended values nearest to the powers of ten the reader and the writer
// scale with.
#pragma once

#include "extended.h"

// Generated once by exact integer arithmetic (10^n rounded to a 64-bit
// significand, to nearest, ties to even); tests/core checks every entry
// against MPFR. Each entry is {significand, biased exponent}.

namespace zembra::ext {
namespace power_detail {

struct power_entry {
  std::uint64_t significand;
  int biased_exponent;
};

// 10^n for n = 0..31; exact up to 10^27.
inline constexpr power_entry kSmall[32] = {
    {0x8000000000000000u, 16383},  // 1e0
    {0xA000000000000000u, 16386},  // 1e1
    {0xC800000000000000u, 16389},  // 1e2
    {0xFA00000000000000u, 16392},  // 1e3
    {0x9C40000000000000u, 16396},  // 1e4
    {0xC350000000000000u, 16399},  // 1e5
    {0xF424000000000000u, 16402},  // 1e6
    {0x9896800000000000u, 16406},  // 1e7
    {0xBEBC200000000000u, 16409},  // 1e8
    {0xEE6B280000000000u, 16412},  // 1e9
    {0x9502F90000000000u, 16416},  // 1e10
    {0xBA43B74000000000u, 16419},  // 1e11
    {0xE8D4A51000000000u, 16422},  // 1e12
    {0x9184E72A00000000u, 16426},  // 1e13
    {0xB5E620F480000000u, 16429},  // 1e14
    {0xE35FA931A0000000u, 16432},  // 1e15
    {0x8E1BC9BF04000000u, 16436},  // 1e16
    {0xB1A2BC2EC5000000u, 16439},  // 1e17
    {0xDE0B6B3A76400000u, 16442},  // 1e18
    {0x8AC7230489E80000u, 16446},  // 1e19
    {0xAD78EBC5AC620000u, 16449},  // 1e20
    {0xD8D726B7177A8000u, 16452},  // 1e21
    {0x878678326EAC9000u, 16456},  // 1e22
    {0xA968163F0A57B400u, 16459},  // 1e23
    {0xD3C21BCECCEDA100u, 16462},  // 1e24
    {0x84595161401484A0u, 16466},  // 1e25
    {0xA56FA5B99019A5C8u, 16469},  // 1e26
    {0xCECB8F27F4200F3Au, 16472},  // 1e27
    {0x813F3978F8940984u, 16476},  // 1e28
    {0xA18F07D736B90BE5u, 16479},  // 1e29
    {0xC9F2C9CD04674EDFu, 16482},  // 1e30
    {0xFC6F7C4045812296u, 16485},  // 1e31
};

// 10^(32 j) for j = 1..15.
inline constexpr power_entry kMedium[15] = {
    {0x9DC5ADA82B70B59Eu, 16489},  // 1e32
    {0xC2781F49FFCFA6D5u, 16595},  // 1e64
    {0xEFB3AB16C59B14A3u, 16701},  // 1e96
    {0x93BA47C980E98CE0u, 16808},  // 1e128
    {0xB616A12B7FE617AAu, 16914},  // 1e160
    {0xE070F78D3927556Bu, 17020},  // 1e192
    {0x8A5296FFE33CC930u, 17127},  // 1e224
    {0xAA7EEBFB9DF9DE8Eu, 17233},  // 1e256
    {0xD226FC195C6A2F8Cu, 17339},  // 1e288
    {0x81842F29F2CCE376u, 17446},  // 1e320
    {0x9FA42700DB900AD2u, 17552},  // 1e352
    {0xC4C5E310AEF8AA17u, 17658},  // 1e384
    {0xF28A9C07E9B09C59u, 17764},  // 1e416
    {0x957A4AE1EBF7F3D4u, 17871},  // 1e448
    {0xB83ED8DC0795A262u, 17977},  // 1e480
};

// 10^(512 k) for k = 1..9.
inline constexpr power_entry kLarge[9] = {
    {0xE319A0AEA60E91C7u, 18083},  // 1e512
    {0xC976758681750C17u, 19784},  // 1e1024
    {0xB2B8353B3993A7E4u, 21485},  // 1e1536
    {0x9E8B3B5DC53D5DE5u, 23186},  // 1e2048
    {0x8CA554C020A1F0A6u, 24887},  // 1e2560
    {0xF9895D25D88B5A8Bu, 26587},  // 1e3072
    {0xDD5DC8A2BF27F3F8u, 28288},  // 1e3584
    {0xC46052028A20979Bu, 29989},  // 1e4096
    {0xAE3511626ED559F0u, 31690},  // 1e4608
};

constexpr extended to_extended(power_entry e) {
  return make_extended(false, e.biased_exponent, e.significand);
}

}  // namespace power_detail

// 10^n, n = 0..31; exact up to 10^27.
constexpr extended pow10_small(int n) noexcept {
  return power_detail::to_extended(power_detail::kSmall[n]);
}
// 10^(32 j), j = 1..15.
constexpr extended pow10_32(int j) noexcept {
  return power_detail::to_extended(power_detail::kMedium[j - 1]);
}
// 10^(512 k), k = 1..9.
constexpr extended pow10_512(int k) noexcept {
  return power_detail::to_extended(power_detail::kLarge[k - 1]);
}

}  // namespace zembra::ext
