/*
 * Turns one bit pattern into three multi-line UTF-8 tooltip texts. The field's text is parsed
 * first, and a failed parse yields no tips at all; otherwise a single anatomy is computed and
 * handed to the three builders, so all three describe the same pattern. The builders share small
 * formatting helpers and keep no state between calls.
 */
#include "anatomy_tips.h"

#include <cinttypes>
#include <cstdio>

#include "anatomy.h"
#include "hex_text.h"
#include "memory_order.h"

namespace zembra::ui {
namespace {

// The window's Japanese names of the classes a 32-bit or 64-bit pattern can
// have; the 80-bit encodings never reach the window.
std::string_view JapaneseClassName(FloatClass value_class) {
  // There is no default label; a value outside the enumerators falls through to the empty name
  // below.
  switch (value_class) {
    case FloatClass::zero:
      return "ゼロ";
    case FloatClass::subnormal:
      return "非正規化数";
    case FloatClass::normal:
      return "正規化数";
    case FloatClass::infinity:
      return "無限大";
    case FloatClass::quiet_nan:
      return "quiet NaN";
    case FloatClass::signalling_nan:
      return "signalling NaN";
    case FloatClass::pseudo_denormal:
      return "疑似非正規化数";
    case FloatClass::invalid:
      return "無効な符号化";
  }
  return {};
}

constexpr std::string_view kNone = "なし";

// `text` in lines of at most kTipLineLength characters; a text of single
// bytes (digits, signs, letters).
std::string Wrapped(std::string_view text) {
  std::string out;
  // Room for the text plus its breaks: 150 digits need 2 breaks, and 150 / 64 = 2. An exact
  // multiple such as 64 reserves one byte too many, since no break follows the last line.
  out.reserve(text.size() + text.size() / kTipLineLength);
  for (std::size_t at = 0; at < text.size(); at += kTipLineLength) {
    if (at != 0) out += '\n';
    out += text.substr(at, kTipLineLength);
  }
  return out;
}

std::string Line(std::string_view label, std::string_view value) {
  std::string out(label);
  out += ": ";
  out += value;
  return out;
}

std::string Decimal(long long value) {
  // The longest result, -9223372036854775808, takes 20 characters and the terminator, so snprintf
  // never truncates and its return value is the true length.
  char buffer[24];
  const int size = std::snprintf(buffer, sizeof buffer, "%lld", value);
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::string UnsignedDecimal(unsigned long long value) {
  char buffer[24];
  const int size = std::snprintf(buffer, sizeof buffer, "%llu", value);
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::string Hex(std::uint32_t value) {
  char buffer[16];
  const int size = std::snprintf(buffer, sizeof buffer, "0x%" PRIX32, value);
  return std::string(buffer, static_cast<std::size_t>(size));
}

std::string DecimalTip(const Anatomy& a) {
  std::string tip = "正確な値:\n" + Wrapped(a.exact);
  tip += '\n' + Line("最短の10進数", a.shortest.value_or(std::string(kNone)));
  // Three outcomes: the text that reads back; the placeholder plus the digit limit when only a
  // shortest text exists; the bare placeholder when neither does.
  std::string roundtrip(kNone);
  if (a.roundtrip) {
    roundtrip = *a.roundtrip;
  } else if (a.shortest) {
    // A finite value that no text short enough reads back to.
    roundtrip += "（" + Decimal(kRoundtripMaxDigits) + "桁以内では戻りません）";
  }
  tip += '\n' + Line("この変換で戻る10進数", roundtrip);
  return tip;
}

std::string HexTip(const Anatomy& a) {
  std::string tip = Line("符号", a.sign ? "1（負）" : "0（正）");
  // For 1.5 in 32 bits the exponent field is 127, shown as 0x7F（127）, and the unbiased exponent is
  // 0.
  tip += '\n' + Line("指数部", Hex(a.exponent_field) + "（" + Decimal(a.exponent_field) + "）");
  tip += '\n' + Line("バイアスを除いた指数",
                     a.exponent_unbiased ? Decimal(*a.exponent_unbiased) : std::string(kNone));
  tip += '\n' + Line("仮数部", "0x" + a.fraction);
  tip += '\n' + Line("分類", JapaneseClassName(a.value_class));
  // Unlike the optional values above, an absent payload drops its line instead of showing the
  // placeholder.
  if (a.payload) tip += '\n' + Line("ペイロード", "0x" + *a.payload);
  return tip;
}

std::string MemoryTip(const Anatomy& a, Pattern pattern, TPatternWidth width) {
  std::string tip = "メモリ上の順序（低いアドレスから）:\n";
  tip += HexToMemoryOrder(FormatPatternHex(pattern, width), width, true);
  // The same bits can differ here: 32-bit BFC00000 is -1077936128 signed and 3217031168 unsigned.
  tip += '\n' + Line("符号付き整数", a.as_int ? Decimal(*a.as_int) : std::string(kNone));
  tip += '\n' + Line("符号なし整数", a.as_uint ? UnsignedDecimal(*a.as_uint) : std::string(kNone));
  return tip;
}

}  // namespace

AnatomyTips ExplainPattern(Pattern pattern, TPatternWidth width) {
  const Anatomy anatomy = Explain(pattern, width);
  return {DecimalTip(anatomy), HexTip(anatomy), MemoryTip(anatomy, pattern, width)};
}

std::optional<AnatomyTips> ExplainHexText(std::string_view hex_text, TPatternWidth width) {
  const PatternResult reading = ParseHexPattern(hex_text, width);
  if (!reading) return std::nullopt;
  return ExplainPattern(reading.pattern, width);
}

}  // namespace zembra::ui
