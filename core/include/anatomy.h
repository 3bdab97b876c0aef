// The anatomy of a bit pattern: its fields, its class, its exact value, the
// shortest texts that give it back, its neighbours and its bits as integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "float_fields.h"
#include "float_format.h"
#include "pattern_width.h"

namespace zembra {

struct Anatomy {
  bool sign = false;
  // The biased exponent field as stored.
  std::uint32_t exponent_field = 0;
  // The power of two the significand is scaled by: field - bias for normal
  // values (and unnormals), 1 - bias for zeros, subnormals and
  // pseudo-denormals; none for infinities and NaNs (and pseudo-infinities
  // and pseudo-NaNs).
  std::optional<int> exponent_unbiased;
  // The fraction field in upper-case hexadecimal, as many digits as its
  // bits need (3, 2, 6, 13; 16 for the 63 bits below the 80-bit format's
  // integer bit).
  std::string fraction;
  FloatClass value_class = FloatClass::zero;
  // NaNs only: the fraction without the quiet bit, hexadecimal, as many
  // digits as those bits need.
  std::optional<std::string> payload;
  // Every digit of the value, in the General Decimal Arithmetic's
  // to-scientific-string form of its exact coefficient and exponent (an
  // integer value in full, a fraction with no trailing zeros):
  // "0.100000001490116119384765625", "-0", "Infinity", "-Infinity", "NaN".
  std::string exact;
  // The shortest decimal text that a correctly rounding reader (to nearest,
  // ties to even) reads back to this pattern; of several of that length the
  // one nearest the exact value, an exact tie to the even last digit.
  // Written like std::to_chars' shortest form with an upper-case E.
  // None for infinities, NaNs and the 80-bit encodings no reader makes
  // (pseudo-denormals, unnormals, pseudo-infinities and pseudo-NaNs).
  std::optional<std::string> shortest;
  // The shortest text, in the same form, that this program's reader
  // (DecimalToWidePattern) reads back to this pattern, the one nearest the
  // exact value among those of its length; none when no text of at most 40
  // significant digits does, and for the patterns the reader never gives
  // (infinities, NaNs, pseudo-denormals, invalid encodings).
  std::optional<std::string> roundtrip;
  // The neighbouring patterns towards +infinity and -infinity; none past the
  // ends and for NaNs and invalid encodings. A pseudo-denormal's neighbours
  // are those of its value.
  std::optional<WidePattern> next_up;
  std::optional<WidePattern> next_down;
  // The bits read as a two's-complement and as an unsigned integer of the
  // format's width; none at 80 bits.
  std::optional<std::int64_t> as_int;
  std::optional<std::uint64_t> as_uint;
};

// The anatomy of `pattern` in `format`. Bits above the format's width are
// ignored. Allocates; the exact value of the smallest 80-bit values has
// thousands of digits and takes milliseconds, a binary32 or binary64
// pattern microseconds.
Anatomy Explain(WidePattern pattern, FloatFormat format);

// The same for the window's two widths.
Anatomy Explain(Pattern pattern, TPatternWidth width);

// The number of significant digits past which the search for `roundtrip`
// gives up.
inline constexpr int kRoundtripMaxDigits = 40;

}  // namespace zembra
