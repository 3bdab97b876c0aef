/*
 * Scales an extended value by a power of ten in up to three rounded table steps, smallest part
 * first.
 */
#include "decimal_scaling.h"

#include "decimal_syntax.h"

namespace zembra::reader {

// The tables reach up to 10^(kZeroScalePower - 1): a smaller power is zero.
static_assert(decimal_syntax::kZeroScalePower == ext::kLargeTableReach);

extended scale(extended v, std::int64_t p, ext::status& st) noexcept {
  ZEMBRA_ASSERT(p != 0 && p > -ext::kLargeTableReach && p < ext::kLargeTableReach);
  const bool up = p > 0;
  const auto n = static_cast<int>(up ? p : -p);
  const auto step = [&](extended power) {
    v = up ? ext::mul(v, power, st) : ext::div(v, power, st);
  };
  // For p = -1000, n % 32 is 8 and r is 31, so v is divided by 10^8, 10^480 and 10^512.
  if (n % 32 != 0) step(ext::pow10_small(n % 32));
  const int r = n / 32;
  if (r % 16 != 0) step(ext::pow10_32(r % 16));
  if (r / 16 != 0) step(ext::pow10_512(r / 16));
  return v;
}

}  // namespace zembra::reader
