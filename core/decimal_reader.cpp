// Decimal text to pattern in four stages, each in its own file: the syntax
// (decimal_syntax.h), the accumulation of the mantissa digits
// (decimal_accumulation.h), the scaling by the power tables with its short
// road (decimal_scaling.h), and the narrowing to a double and a single
// (extended.h, through the rounding of rounding.h).
#include "decimal_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "contract.h"
#include "decimal_accumulation.h"
#include "decimal_scaling.h"
#include "decimal_syntax.h"
#include "read_extended.h"

#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define ZEMBRA_READER_SSE2 1
#include <emmintrin.h>
#endif

namespace zembra {
namespace {

using ext::extended;

// The text after the syntax and the accumulation: the sign, the mantissa
// digits as one number, and the power of ten that scales them.
struct parsed_decimal {
  bool negative = false;
  reader::mantissa_accumulator mantissa;
  std::int64_t power = 0;
  ConvertError error = ConvertError::none;
};

// The syntax of decimal_syntax.h, scanned left to right once; the runs of
// mantissa digits go to the accumulation as they are met. (Written out here
// rather than as a scanner template that takes the accumulation as a
// callback: that form cost the 17-digit texts 4 % more instructions.)
parsed_decimal parse(std::string_view text, char decimal_separator) noexcept {
  using decimal_syntax::is_digit;
  using decimal_syntax::is_exponent_mark;
  using decimal_syntax::is_sign;
  using decimal_syntax::kBlank;
  parsed_decimal out;
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == kBlank) ++p;
  if (p != end && is_sign(*p)) out.negative = *p++ == '-';

  const char* const integer_start = p;
  p = reader::read_digits(p, end, out.mantissa);
  bool has_mantissa = p != integer_start;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    p = reader::read_digits(p, end, out.mantissa);
    fraction_digits = p - fraction_start;
  }

  int exponent = 0;
  if (p != end && is_exponent_mark(*p)) {
    ++p;
    bool exponent_negative = false;
    if (p != end && is_sign(*p)) exponent_negative = *p++ == '-';
    while (p != end && is_digit(*p) && exponent < decimal_syntax::kExponentStop) {
      exponent = exponent * 10 + (*p++ - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == kBlank) ++p;
  // An exponent digit left unread fails here too.
  if (!has_mantissa || p != end) {
    out.error = ConvertError::not_a_number;
  } else if (out.mantissa.overflow()) {
    out.error = ConvertError::too_large;
  }
  // The power of ten that scales the mantissa digits read as an integer.
  out.power = exponent - fraction_digits;
  return out;
}

// The quick scan: the same syntax for the texts most often met, in one
// pass (the fraction's full words eight characters at a time, the other
// digits one at a time), and no more. Once the fraction takes the mantissa
// out of 64 bits it hands its digits to the accumulation stage
// (read_wide_digits), which goes on from there. It gives up
// (scan_outcome::full) on anything else, and parse() then reads the text in
// full: an integer run of more than 19 digits, an exponent of four digits or
// more, a scale power or a mantissa beyond the short road, and every text
// that fails. Where it does not give up, its sign, mantissa and power are
// those parse() would find.
struct plain_decimal {
  bool negative;
  reader::normal_value mantissa;  // sig 0 for a zero
  std::int64_t power;
};

// Four bytes loaded from memory, read as little-endian whatever the host.
std::uint32_t little_endian(std::uint32_t v) noexcept {
  if constexpr (std::endian::native == std::endian::big) {
    v = ((v & 0x0000FFFFu) << 16) | (v >> 16);
    v = ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
  }
  return v;
}

// A text of fewer than eight characters as one word, zero bytes after it:
// two overlapping loads of four or of single bytes, without a loop.
ZEMBRA_FORCE_INLINE std::uint64_t short_word(std::string_view text) noexcept {
  const std::size_t n = text.size();
  const char* const begin = text.data();
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, begin, 4);
    std::memcpy(&last, begin + n - 4, 4);
    return little_endian(first) | (std::uint64_t{little_endian(last)} << (8 * (n - 4)));
  }
  if (n == 0) return 0;
  const auto byte = [&](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(begin[i])} << (8 * i);
  };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// A mantissa of up to 64 bits as the short road takes it, and zero as a
// significand of zero (its leading zeros counted as 63).
ZEMBRA_FORCE_INLINE reader::normal_value normal_or_zero(std::uint64_t m) noexcept {
  const int lz = std::countl_zero(m | 1);  // 63 for a zero, whose sig stays 0
  return {m << lz, 63 - lz};
}

// Below 10^(19 - n), a mantissa takes n more digits and stays below 10^19 <
// 2^64.
ZEMBRA_FORCE_INLINE bool takes_digits(std::uint64_t m, std::size_t n) noexcept {
  return m < ext::kExactPowersOfTen[19 - n];
}

// A run's digits into m a character at a time, up to its end, with no test
// of overflow: the caller tells from the run's length whether m still holds
// them.
ZEMBRA_FORCE_INLINE void read_characters(const char*& p, const char* end,
                                         std::uint64_t& m) noexcept {
  for (; p != end; ++p) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (d > 9) break;
    m = m * 10 + d;
  }
}

// The value of the first n (0 to 3) digit characters of a word, moved up to
// the third byte with zero bytes (read as leading zeros) below them: cheaper
// than the eight-digit parse, and no branch on n.
ZEMBRA_FORCE_INLINE std::uint64_t up_to_three_digits(std::uint64_t w, int n) noexcept {
  const std::uint64_t d = (w << (8 * (3 - n))) & 0x0F0F0Fu;
  return (d & 0xFF) * 100 + ((d >> 8) & 0xFF) * 10 + (d >> 16);
}

// The end of a plain text after its mantissa: the exponent (its mark, sign
// and up to three digits; with more, parse() reads it), the blanks, the end.
ZEMBRA_FORCE_INLINE bool scan_exponent(std::string_view text, const char* p,
                                       int& exponent) noexcept {
  using decimal_syntax::is_sign;
  using decimal_syntax::kBlank;
  const char* const end = text.data() + text.size();
  exponent = 0;
  // 'E' and 'e' are the two characters that are 'e' with bit 5 set.
  if (p != end && (*p | 0x20) == 'e') {
    ++p;
    bool exponent_negative = false;
    if (p != end && is_sign(*p)) exponent_negative = *p++ == '-';
    // Up to three digits are read in full (below 1000, the stop at 500 can
    // only come at the last); more go to parse(). The word is the eight
    // characters from p, zero bytes past the end.
    const std::uint64_t w =
        text.size() >= 8 ? reader::word_at(p, end) : short_word(text) >> (8 * (p - text.data()));
    const int n = reader::leading_digit_count(w);
    if (n > 3) return false;
    exponent = static_cast<int>(up_to_three_digits(w, n));
    p += n;
    // -exponent where negative, without a branch (its sign is as good as random).
    const int flip = -static_cast<int>(exponent_negative);
    exponent = (exponent ^ flip) - flip;
  }
  while (p != end && *p == kBlank) ++p;
  return p == end;
}

// The power that scales the mantissa digits read as an integer, on the
// short road or not (false).
ZEMBRA_FORCE_INLINE bool short_power(int exponent, std::int64_t fraction_digits,
                                     plain_decimal& out) noexcept {
  out.power = exponent - fraction_digits;
  // Zero is zero at any power; anything else must stay on the short road.
  return out.mantissa.sig == 0 ||
         (out.power > -reader::kShortPowerLimit && out.power < reader::kShortPowerLimit);
}

// The quick scan from the fraction's digit that would take the mantissa out
// of 64 bits: the accumulation stage's own reading goes on from there for the
// rest of the run (read_wide_digits: the last exact digits by words, then the
// rounded steps), then the end of the text as before. `m` holds the digits
// before p (10^11 or more).
ZEMBRA_FORCE_INLINE bool scan_long(std::string_view text, const char* p, std::uint64_t m,
                                   const char* fraction_start, plain_decimal& out) noexcept {
  const char* const end = text.data() + text.size();
  reader::mantissa_accumulator rest;
  rest.small = m;
  p = reader::read_wide_digits(p, end, rest);
  const std::int64_t fraction_digits = p - fraction_start;
  int exponent;
  if (!scan_exponent(text, p, exponent) || rest.overflow()) return false;
  if (rest.wide) {
    const int e = rest.value_wide.biased_exponent() - ext::kExtBias;
    if (e >= reader::kShortMantissaLimit) return false;
    out.mantissa = {rest.value_wide.significand, e};
  } else {
    out.mantissa = reader::normal_mantissa(rest.small);  // at least m, which is not zero
  }
  return short_power(exponent, fraction_digits, out);
}

// The texts of fewer than eight characters that are a sign, digits, and at
// most one separator with digits around it ("1234.5", "-0.25", "17"), read
// from the one word that holds them: the separator is taken out of the word,
// so that the digits on both sides are one run. False for any other text,
// which the quick scan then reads as usual.
ZEMBRA_FORCE_INLINE bool scan_short(std::string_view text, char decimal_separator,
                                    plain_decimal& out) noexcept {
  using decimal_syntax::is_sign;
  std::uint64_t w = short_word(text);
  const auto first = static_cast<char>(w & 0xFF);
  out.negative = first == '-';
  const auto sign = static_cast<int>(is_sign(first));
  w >>= 8 * sign;
  const int length = static_cast<int>(text.size()) - sign;  // 0 to 7; byte 7 is a zero
  const int digits_before = reader::leading_digit_count(w);
  int digits = digits_before;
  if (digits_before != length) {
    // The first other character must be the separator, and only digits
    // may follow it.
    if (static_cast<char>((w >> (8 * digits_before)) & 0xFF) != decimal_separator) return false;
    const std::uint64_t before = (std::uint64_t{1} << (8 * digits_before)) - 1;
    w = (w & before) | ((w >> 8) & ~before);
    digits = length - 1;
    if (reader::leading_digit_count(w) != digits) return false;
  }
  if (digits == 0) return false;
  out.mantissa = normal_or_zero(reader::parse_leading_digits(w, digits));
  out.power = digits_before - digits;  // minus the digits after the separator
  return true;
}

// What the quick scan found: a plain text, a text for the full reading, or
// a mantissa that leaves 64 bits in the fraction, at `rest`.
enum class scan_outcome { plain, full, long_run };
struct long_run {
  const char* p;
  std::uint64_t m;
  const char* fraction_start;
};

ZEMBRA_FORCE_INLINE scan_outcome scan_plain(std::string_view text, char decimal_separator,
                                            plain_decimal& out, long_run& rest) noexcept {
  using decimal_syntax::is_sign;
  using decimal_syntax::kBlank;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && *p == kBlank) ++p;
  if (p == end) return scan_outcome::full;
  // Without a branch: the sign of a text is as good as random.
  out.negative = *p == '-';
  p += static_cast<int>(is_sign(*p));

  std::uint64_t m = 0;
  const char* const integer_start = p;
  // The ends of the runs are branches, each predicted from those before it
  // (of 17 significant digits, the longer the integer run, the shorter the
  // fraction): the integer run and the fraction's last digits are read a
  // character at a time, where a count taken from a word would be data the
  // predictor never sees. The characters come with no test of overflow: an
  // integer run of up to 19 digits is below 10^19 < 2^64, and a longer one
  // goes to the full reading; the fraction's words and last digits are
  // tested as they come, and where the mantissa might leave 64 bits, the
  // accumulation stage's reading goes on (scan_long).
  read_characters(p, end, m);
  if (p - integer_start > 19) [[unlikely]] {
    return scan_outcome::full;
  }
  bool has_mantissa = p != integer_start;
  std::int64_t fraction_digits = 0;
  if (p != end && *p == decimal_separator) {
    ++p;
    has_mantissa = true;
    const char* const fraction_start = p;
    while (end - p >= 8) {
      const std::uint64_t w = reader::load_eight(p);
      if (!reader::is_eight_digits(w)) break;
      if (!takes_digits(m, 8)) [[unlikely]] {
        rest = {p, m, fraction_start};
        return scan_outcome::long_run;
      }
      m = m * ext::kExactPowersOfTen[8] + reader::parse_eight_digits(w);
      p += 8;
    }
    // Fewer than eight digits are left (eight would have been a word): the
    // test of overflow comes once, after them.
    const char* const tail = p;
    const std::uint64_t before_tail = m;
    read_characters(p, end, m);
    ZEMBRA_ASSERT(p - tail < 8);
    if (!takes_digits(before_tail, static_cast<std::size_t>(p - tail))) [[unlikely]] {
      rest = {tail, before_tail, fraction_start};
      return scan_outcome::long_run;
    }
    fraction_digits = p - fraction_start;
  }
  int exponent;
  if (!has_mantissa || !scan_exponent(text, p, exponent)) return scan_outcome::full;
  out.mantissa = normal_or_zero(m);
  return short_power(exponent, fraction_digits, out) ? scan_outcome::plain : scan_outcome::full;
}

#ifdef ZEMBRA_READER_SSE2
// Below 10^-46 a value rounds to a zero single: the least single is
// 2^-149 > 1.4 * 10^-45, so half of it lies above 10^-46, and neither the
// extended value nor the double moves a value below 10^-46 past it. At
// 10^39 and above, the value is beyond the greatest single (below
// 3.41 * 10^38) after both roundings too.
inline constexpr int kSingleZeroMagnitude = -46;
inline constexpr int kSingleTooLargeMagnitude = 39;

// One bit a character of the sixteen, set where it is no digit. A digit
// moved down by '0' + 128 lies in [-128, -119], where nothing else lands.
ZEMBRA_FORCE_INLINE std::uint64_t other_than_digits(const char* p) noexcept {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i moved = _mm_sub_epi8(c, _mm_set1_epi8(static_cast<char>(0xB0)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(moved, _mm_set1_epi8(-119))));
}

// The 32-bit road's answer for a text of 16 to 32 characters whose value
// lies beyond the single's range, from its exponent, before any digit of
// its mantissa is read: most 17-digit texts of doubles ("1.2345678901234567
// e+123") are such. The text must be a sign or none, up to seven digits,
// the separator, digits, and the exponent's mark in the last eight
// characters, a sign or none and one to three digits. False, at the cost of
// a few word operations, for any other text and any value in the range.
ZEMBRA_FORCE_INLINE bool single_beyond_range(std::string_view text, char decimal_separator,
                                             PatternResult& out) noexcept {
  using decimal_syntax::is_sign;
  const char* const begin = text.data();
  const auto length = static_cast<int>(text.size());  // 16 to 32
  // The mark: the first byte of the last word that is 'e' with bit 5 set.
  const std::uint64_t last = reader::load_eight(begin + length - 8);
  const std::uint64_t x = (last | 0x2020202020202020u) ^ 0x6565656565656565u;
  const std::uint64_t marks = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
  // The screen needs an exponent of 33 or more, or -47 or less. The first
  // test lets through the marks that can begin one: the fifth character from
  // the end (a sign and three digits after it), and the fourth or the third
  // (a sign and two digits, or two digits) where the tens digit is 3 or more.
  // It is one branch, which every text with a short exponent or none fails:
  // texts of values well inside the range are not mispredicted here.
  const auto tens = static_cast<unsigned>((last >> 48) & 0xFF);
  const std::uint64_t far =
      (marks >> 31) | (((marks >> 39) | (marks >> 47)) & static_cast<std::uint64_t>(tens >= '3'));
  if ((far & 1) == 0) return false;
  const int k = std::countr_zero(marks) >> 3;  // below the first zero byte, exact
  if (k == 7) return false;
  const std::uint64_t after = last >> (8 * (k + 1));
  const auto exponent_sign = static_cast<int>(is_sign(static_cast<char>(after)));
  const std::uint64_t digits = after >> (8 * exponent_sign);
  const int count = 7 - k - exponent_sign;
  if (count == 0 || count > 3 || reader::leading_digit_count(digits) != count) return false;
  int exponent = static_cast<int>(up_to_three_digits(digits, count));
  if (static_cast<char>(after) == '-') exponent = -exponent;

  // The integer digits, all in the first word, and the separator after them.
  const auto s = static_cast<int>(is_sign(begin[0]));
  const int integer_digits = reader::leading_digit_count(reader::load_eight(begin) >> (8 * s));
  if (integer_digits == 0 || integer_digits == 8 - s ||
      begin[s + integer_digits] != decimal_separator) {
    return false;
  }
  // The value lies below 10^magnitude, and at 10^(magnitude - 1) or above
  // where its first digit is not a zero.
  const int magnitude = integer_digits + exponent;
  const bool zero = magnitude <= kSingleZeroMagnitude;
  if (!zero && (magnitude <= kSingleTooLargeMagnitude || begin[s] == '0')) return false;

  // Every other character a digit.
  const int mark_at = length - 8 + k;
  const std::uint64_t others =
      other_than_digits(begin) | (other_than_digits(begin + length - 16) << (length - 16));
  const std::uint64_t expected =
      static_cast<std::uint64_t>(s) | (std::uint64_t{1} << (s + integer_digits)) |
      (std::uint64_t{1} << mark_at) | (static_cast<std::uint64_t>(exponent_sign) << (mark_at + 1));
  if (others != expected) return false;
  out =
      zero ? PatternResult{static_cast<std::uint64_t>(begin[0] == '-') << (binary32.total_bits - 1),
                           ConvertError::none}
           : PatternResult{0, ConvertError::too_large};
  return true;
}
#endif

// The double's bits rounded to a single, both formats constant. A double
// below the normal range is far below half the smallest single and gives a
// zero of its sign.
ZEMBRA_FORCE_INLINE ext::narrow_result double_to_single(std::uint64_t bits) noexcept {
  const bool negative = (bits >> (binary64.total_bits - 1)) != 0;
  const auto field = static_cast<int>((bits >> binary64.fraction_bits) &
                                      static_cast<std::uint64_t>(binary64.max_biased_exponent()));
  if (field == 0) return {static_cast<std::uint64_t>(negative) << (binary32.total_bits - 1), false};
  const std::uint64_t hidden = std::uint64_t{1} << binary64.fraction_bits;
  const std::uint64_t sig = ((bits & (hidden - 1)) | hidden) << (63 - binary64.fraction_bits);
  return ext::round_pack_binary(negative, field - binary64.bias, sig, false, binary32);
}

// The extended value of a parsed text, scaled by the power tables.
ExtendedResult scale_parsed(const parsed_decimal& d) noexcept {
  if (d.error != ConvertError::none) return {{}, d.error};
  extended v = d.mantissa.value();
  if (d.power <= -decimal_syntax::kZeroScalePower) {
    v = {};
  } else if (d.power != 0 && !v.is_zero()) {
    ext::status st;
    v = reader::scale(v, d.power, st);
    if (st.overflow) return {{}, ConvertError::too_large};
  }
  if (d.negative) v = ext::negate(v);
  return {v, ConvertError::none};
}

// The double's or the single's pattern from the double's rounding.
ZEMBRA_FORCE_INLINE PatternResult pattern_of(ext::narrow_result as_double,
                                             TPatternWidth width) noexcept {
  if (as_double.overflow) return {0, ConvertError::too_large};
  if (width == TPatternWidth::pw64) return {as_double.bits, ConvertError::none};
  // The single is rounded from the double, not from the extended value.
  const ext::narrow_result as_single = double_to_single(as_double.bits);
  if (as_single.overflow) return {0, ConvertError::too_large};
  return {as_single.bits, ConvertError::none};
}

// Every text the quick scan gives up on: the full reading, then the short
// road where the mantissa and the power allow it, else the general road.
// Out of line, so that the quick road keeps its registers to itself.
[[gnu::noinline]] PatternResult read_in_full(std::string_view text, TPatternWidth width,
                                             char decimal_separator) noexcept {
  const parsed_decimal d = parse(text, decimal_separator);
  if (d.error != ConvertError::none) return {0, d.error};
  const bool short_mantissa =
      d.mantissa.wide
          ? d.mantissa.value_wide.biased_exponent() - ext::kExtBias < reader::kShortMantissaLimit
          : d.mantissa.small != 0;
  if (short_mantissa && d.power > -reader::kShortPowerLimit && d.power < reader::kShortPowerLimit) {
    const reader::normal_value m =
        d.mantissa.wide
            ? reader::normal_value{d.mantissa.value_wide.significand,
                                   d.mantissa.value_wide.biased_exponent() - ext::kExtBias}
            : reader::normal_mantissa(d.mantissa.small);
    return pattern_of(reader::short_road_double(d.negative, m, static_cast<int>(d.power)), width);
  }
  const ExtendedResult read = scale_parsed(d);
  if (!read.ok()) return {0, read.error};
  return pattern_of(ext::narrow(read.value, binary64), width);
}

// A plain text whose pattern the direct road leaves open: the short road's
// steps, each rounded. Its values come in registers, so that the quick road
// jumps here with nothing to keep.
template <TPatternWidth width>
[[gnu::noinline]] PatternResult read_by_steps(bool negative, std::uint64_t sig, int e,
                                              int power) noexcept {
  const ext::narrow_result result = width == TPatternWidth::pw32
                                        ? reader::short_road_single(negative, {sig, e}, power)
                                        : reader::short_road_double(negative, {sig, e}, power);
  if (result.overflow) return {0, ConvertError::too_large};
  return {result.bits, ConvertError::none};
}

// The pattern of a text the quick scan has read, from a zero or the direct
// road; false where the direct road leaves the rounding open and the steps
// must answer (read_by_steps, which the caller jumps to: returned through
// here, it would be a call).
template <TPatternWidth width>
ZEMBRA_FORCE_INLINE bool direct_pattern(const plain_decimal& plain, PatternResult& out) noexcept {
  constexpr const binary_format& format = width == TPatternWidth::pw64 ? binary64 : binary32;
  if (plain.mantissa.sig == 0) {
    out = {static_cast<std::uint64_t>(plain.negative) << (format.total_bits - 1),
           ConvertError::none};
    return true;
  }
  const auto power = static_cast<int>(plain.power);
  std::uint64_t bits;
  const bool done = width == TPatternWidth::pw64
                        ? reader::direct_double(plain.negative, plain.mantissa, power, bits)
                        : reader::direct_single(plain.negative, plain.mantissa, power, bits);
  out = {bits, ConvertError::none};
  return done;
}

// The quick scan's reading from the fraction's digit that would take the
// mantissa out of 64 bits (scan_long), to the pattern. The quick road only
// jumps here, so that it keeps nothing across a call.
template <TPatternWidth width>
[[gnu::noinline]] PatternResult read_long(std::string_view text, const char* p, std::uint64_t m,
                                          const char* fraction_start,
                                          char decimal_separator) noexcept {
  plain_decimal plain;
  // The sign, as the quick scan found it before the digits.
  const char* first = text.data();
  while (*first == decimal_syntax::kBlank) ++first;
  plain.negative = *first == '-';
  if (!scan_long(text, p, m, fraction_start, plain)) {
    return read_in_full(text, width, decimal_separator);
  }
  PatternResult out;
  if (!direct_pattern<width>(plain, out)) [[unlikely]] {
    return read_by_steps<width>(plain.negative, plain.mantissa.sig, plain.mantissa.e,
                                static_cast<int>(plain.power));
  }
  return out;
}

}  // namespace

ExtendedResult ReadDecimalExtended(std::string_view text, char decimal_separator) noexcept {
  return scale_parsed(parse(text, decimal_separator));
}

namespace {

// The reading for one width, the width a constant in each.
template <TPatternWidth width>
[[gnu::noinline]] PatternResult read_pattern(std::string_view text,
                                             char decimal_separator) noexcept {
#ifdef ZEMBRA_READER_SSE2
  if (width == TPatternWidth::pw32 && text.size() - 16 <= 16) {
    PatternResult beyond;
    if (single_beyond_range(text, decimal_separator, beyond)) return beyond;
  }
#endif
  plain_decimal plain;
  long_run rest;
  // The short texts a person types, apart: their reading is a few word
  // operations, and the longer texts keep their registers.
  const scan_outcome outcome = text.size() < 8 && scan_short(text, decimal_separator, plain)
                                   ? scan_outcome::plain
                                   : scan_plain(text, decimal_separator, plain, rest);
  // Every call below is the last thing done, a jump that keeps nothing.
  if (outcome == scan_outcome::long_run) [[unlikely]] {
    return read_long<width>(text, rest.p, rest.m, rest.fraction_start, decimal_separator);
  }
  if (outcome == scan_outcome::full) [[unlikely]] {
    return read_in_full(text, width, decimal_separator);
  }
  PatternResult out;
  if (!direct_pattern<width>(plain, out)) [[unlikely]] {
    return read_by_steps<width>(plain.negative, plain.mantissa.sig, plain.mantissa.e,
                                static_cast<int>(plain.power));
  }
  return out;
}

}  // namespace

PatternResult DecimalToPattern(std::string_view text, TPatternWidth width,
                               char decimal_separator) noexcept {
  return width == TPatternWidth::pw64 ? read_pattern<TPatternWidth::pw64>(text, decimal_separator)
                                      : read_pattern<TPatternWidth::pw32>(text, decimal_separator);
}

}  // namespace zembra
