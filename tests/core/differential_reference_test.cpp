// The references themselves against the documented results, so that a
// wrong reference cannot agree with a wrong core and hide it. Each table is
// checked against both references; the long double one only on x86.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "reference_common.h"
#include "reference_mpfr.h"
#include "reference_x87.h"

namespace zembra::ref {
namespace {

using ReadFn = ReaderOutcome (*)(std::string_view, char);
using WriteFn = std::string (*)(Pattern, TPatternWidth);

// Single and double are stated separately because each is rounded on its own. 16777217 is 2^24 +
// 1: the double holds it exactly, while the single drops to 2^24, 0x4B800000.
struct ReaderRow {
  std::string_view text;
  // Underflow counts as success, so it is a zero pattern and not nullopt: 1E-320 gives 0x00000000
  // here, whereas 1E39 exceeds the largest single and gives nullopt.
  std::optional<Pattern> pw32;  // nullopt: the conversion fails
  std::optional<Pattern> pw64;
};

// One line a case: the documented text, the single and the double pattern.
constexpr ReaderRow kReaderRows[] = {
    {"1", 0x3F800000, 0x3FF0000000000000},
    {"1.5", 0x3FC00000, 0x3FF8000000000000},
    {"0.1", 0x3DCCCCCD, 0x3FB999999999999A},
    {"-0.1", 0xBDCCCCCD, 0xBFB999999999999A},
    {"12E-1", 0x3F99999A, 0x3FF3333333333333},
    {"3.14159", 0x40490FD0, 0x400921F9F01B866E},
    {"0", 0x00000000, 0x0000000000000000},
    {"-0", 0x80000000, 0x8000000000000000},
    {".", 0x00000000, 0x0000000000000000},
    {"-.", 0x80000000, 0x8000000000000000},
    {"1E", 0x3F800000, 0x3FF0000000000000},
    {"1E+", 0x3F800000, 0x3FF0000000000000},
    {"1E-", 0x3F800000, 0x3FF0000000000000},
    {"  12.5  ", 0x41480000, 0x4029000000000000},
    {"16777217", 0x4B800000, 0x4170000010000000},
    {"1E-45", 0x00000001, 0x3696D601AD376AB9},
    {"7E-46", 0x00000000, 0x368FF868BF4D956A},
    {"1E-40", 0x000116C2, 0x37A16C262777579C},
    {"1E-320", 0x00000000, 0x00000000000007E8},
    {"-1E-400", 0x80000000, 0x8000000000000000},
    {"1E39", std::nullopt, 0x48078287F49C4A1D},
    {"3.4028235677973362E38", 0x7F7FFFFF, 0x47EFFFFFEFFFFFFF},
    {"3.4028235677973366E38", std::nullopt, 0x47EFFFFFF0000000},
    {"1.7976931348623158E308", std::nullopt, 0x7FEFFFFFFFFFFFFF},
    {"1.797693134862315808E308", std::nullopt, std::nullopt},
    {"1E309", std::nullopt, std::nullopt},
    {"1E4999", std::nullopt, std::nullopt},
    {"1E-4999", 0x00000000, 0x0000000000000000},
    {"1E0500", std::nullopt, std::nullopt},
    {"1E5000", std::nullopt, std::nullopt},
    // Syntax failures.
    {"", std::nullopt, std::nullopt},
    {"   ", std::nullopt, std::nullopt},
    {"E5", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"- 1", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
    {"1.2.3", std::nullopt, std::nullopt},
    {"1,5", std::nullopt, std::nullopt},
    {"0X10", std::nullopt, std::nullopt},
    {"1E 5", std::nullopt, std::nullopt},
    {"INF", std::nullopt, std::nullopt},
    {"\t1", std::nullopt, std::nullopt},
};

// Texts whose double is not the nearest one: the extended steps round
// differently from a correctly rounding reader.
struct NotNearestRow {
  std::string_view text;
  // Not optional, since these texts all convert. Only the double is pinned.
  Pattern pw64;
};
// Rounding first to 64 significand bits and then to 53 can end one step away from rounding once. A
// reference swapped for a correctly rounding parser would fail these rows.
constexpr NotNearestRow kNotNearestRows[] = {
    {"83E25", 0x4585747AB143E354},
    {"37E46", 0x49D033D7ECA0ADEE},
    {"21990E-46", 0x374885090CDCE0B8},
    {"0.7410373391926476371717", 0x3FE7B693F01E5020},
};

void check_reader_rows(ReadFn read) {
  for (const NotNearestRow& row : kNotNearestRows) {
    SCOPED_TRACE("text " + quote(row.text));
    // Comparing the described texts instead of raw numbers makes a mismatch show both outcomes in
    // readable form.
    EXPECT_EQ(describe(read(row.text, '.').p64, TPatternWidth::pw64),
              describe({row.pw64}, TPatternWidth::pw64));
  }
  for (const ReaderRow& row : kReaderRows) {
    const ReaderOutcome got = read(row.text, '.');
    SCOPED_TRACE("text " + quote(row.text));
    // Success must agree before the pattern is compared. ASSERT returns from this helper alone, so
    // the remaining rows are skipped but the calling test goes on to check_reader_details.
    ASSERT_EQ(got.p32.ok(), row.pw32.has_value()) << describe(got.p32, TPatternWidth::pw32);
    if (row.pw32) {
      EXPECT_EQ(describe(got.p32, TPatternWidth::pw32), describe({*row.pw32}, TPatternWidth::pw32));
    }
    // Checked apart from the single, because one text may fail at one width and succeed at the
    // other.
    ASSERT_EQ(got.p64.ok(), row.pw64.has_value()) << describe(got.p64, TPatternWidth::pw64);
    if (row.pw64) {
      EXPECT_EQ(describe(got.p64, TPatternWidth::pw64), describe({*row.pw64}, TPatternWidth::pw64));
    }
  }
}

// Why each failure fails, and the extended value where it is plain.
void check_reader_details(ReadFn read) {
  // The largest extended value is about 1.19E4932, so this text already fails while being read,
  // before any narrowing to single or double.
  EXPECT_EQ(read("1E4933", '.').read_error, ConvertError::too_large);
  // 10^500 fits the extended format, so reading succeeds and only the narrowing to double, whose
  // limit is about 1.8E308, reports too_large.
  EXPECT_EQ(read("1E0500", '.').read_error, ConvertError::none);
  EXPECT_EQ(read("1E0500", '.').p64.error, ConvertError::too_large);
  // An exponent of 5000 is refused as text, not as a magnitude, so the error differs from that of
  // 1E4933.
  EXPECT_EQ(read("1E5000", '.').read_error, ConvertError::not_a_number);
  EXPECT_EQ(read("1E39", '.').p32.error, ConvertError::too_large);
  EXPECT_EQ(read("1,5", ',').p64.pattern, 0x3FF8000000000000u);
  // The separator passed in replaces the point; it is not accepted in addition to it.
  EXPECT_EQ(read("1.5", ',').read_error, ConvertError::not_a_number);
  // A mantissa beyond the extended range overflows while its digits are read.
  EXPECT_EQ(read(std::string(4933, '9'), '.').read_error, ConvertError::too_large);
  // 4932 nines come to just under 10^4932, still below the extended maximum; the extra nine above
  // pushes the value past it.
  EXPECT_EQ(read(std::string(4932, '9'), '.').read_error, ConvertError::none);

  const ReaderOutcome one = read("1", '.');
  // The exponent bias is 16383, so 1 has the exponent field 3FFF. The leading 1 of the significand
  // is stored explicitly in this format, hence the 8 at its top.
  EXPECT_EQ(describe_extended(one.read_error, one.significand, one.sign_exponent),
            "3FFF:8000000000000000");
  const ReaderOutcome minus_zero = read("-0", '.');
  EXPECT_EQ(
      describe_extended(minus_zero.read_error, minus_zero.significand, minus_zero.sign_exponent),
      "8000:0000000000000000");
  // 10^-4940 lies among the extended subnormals (below 2^-16382, about 3.4E-4932).
  const ReaderOutcome tiny = read("1E-4940", '.');
  EXPECT_EQ(tiny.read_error, ConvertError::none);
  EXPECT_EQ(tiny.sign_exponent, 0);
  // A zero exponent field with a nonzero significand is what marks a subnormal; a reader that
  // flushed to zero would fail here.
  EXPECT_NE(tiny.significand, 0u);
  // A scale power of -5120 or below gives zero whatever the digits are.
  const std::string far = "-0." + std::string(5120, '0') + "1";
  // The last digit is the 5121st after the point, so the scale power is -5121 and the zero rule
  // applies. The minus sign still has to survive.
  const ReaderOutcome far_out = read(far, '.');
  EXPECT_EQ(describe_extended(far_out.read_error, far_out.significand, far_out.sign_exponent),
            "8000:0000000000000000");
  // Scale power -5119, one short of the zero rule: the divisions underflow to zero.
  const ReaderOutcome near = read("0." + std::string(119, '0') + "1E-4999", '.');
  // The 1 is the 120th digit after the point, and -4999 - 120 gives -5119. The result is zero by
  // ordinary underflow, since the smallest extended subnormal is about 3.6E-4951.
  EXPECT_EQ(describe_extended(near.read_error, near.significand, near.sign_exponent),
            "0000:0000000000000000");
}

// The pattern is held as a number, so the writers are checked without depending on a hex parser.
struct WriterRow {
  TPatternWidth width;
  Pattern pattern;
  std::string_view text;
};

constexpr TPatternWidth k32 = TPatternWidth::pw32;
constexpr TPatternWidth k64 = TPatternWidth::pw64;

// Both references must give these same texts, including the zeros after the 19th significant
// digit, which an ordinary exact formatter would fill with real digits.
constexpr WriterRow kWriterRows[] = {
    {k32, 0x3F800000, "1.000000"},
    {k32, 0xC0490FDB, "-3.141593"},
    {k32, 0x3DCCCCCD, "0.100000"},
    {k32, 0x3F7FFFFF, "1.000000"},
    {k32, 0x3C000000, "0.007812"},
    {k32, 0x3CC00000, "0.023438"},
    {k32, 0x60AD78EC, "100000002004087734270.000000"},
    {k32, 0x7F7FFFFF, "340282346638528859800000000000000000000.0"},
    {k32, 0x00000001, "0.000000"},
    {k32, 0x80000000, "-0.000000"},
    {k32, 0x7F800000, "+INF"},
    {k32, 0xFF800000, "-INF"},
    {k32, 0x7FC00000, "+NAN"},
    {k32, 0xFFC00000, "-NAN"},
    {k32, 0x7F800001, "+NAN"},
    {k64, 0x3FF0000000000000, "1.000000"},
    {k64, 0x42A674E79C5FE523, "12345678901234.568360"},
    {k64, 0x4733426172C74D82, "99999999999999996860000000000000000.00000"},
    {k64, 0x482D6329F1C35CA5, "5000000000000000152000000000000000000000"},
    {k64, 0x483D6329F1C35CA5, "1.000000000000000030400000000000000000000e+40"},
    {k64, 0x7FEFFFFFFFFFFFFF, "1.797693134862315708000000000000000000000e+308"},
    {k64, 0x0000000000000001, "0.000000"},
    {k64, 0x8000000000000000, "-0.000000"},
    {k64, 0xFFF0000000000000, "-INF"},
    {k64, 0x7FF8000000000000, "+NAN"},
    {k64, 0xFFF0000000000001, "-NAN"},
    // 5e-7 as a double lies just below the tie and prints as zero; 1e-6 does not.
    {k64, 0x3EA0C6F7A0B5ED8D, "0.000000"},
    {k64, 0x3EB0C6F7A0B5ED8D, "0.000001"},
    {k64, 0xBEB0C6F7A0B5ED8D, "-0.000001"},
};

void check_writer_rows(WriteFn write) {
  for (const WriterRow& row : kWriterRows) {
    // Names the row by its pattern, since several rows share a text such as 0.000000 or +NAN.
    SCOPED_TRACE(describe({row.pattern}, row.width));
    EXPECT_EQ(write(row.pattern, row.width), row.text);
  }
}

TEST(ReferenceTable, MpfrReaderMatchesDocumentedResults) {
  // The tables and the detail checks take the reader as a function pointer, so both references
  // face identical expectations.
  check_reader_rows(&by_mpfr::read_decimal);
  check_reader_details(&by_mpfr::read_decimal);
}

TEST(ReferenceTable, MpfrWriterMatchesDocumentedResults) {
  check_writer_rows(&by_mpfr::pattern_to_decimal);
}

TEST(ReferenceTable, X87ReaderMatchesDocumentedResults) {
  // GTEST_SKIP returns from the test body, so the x87 reader is not called where long double has
  // another format. The test then shows as skipped rather than passed.
  if (!by_x87::available()) GTEST_SKIP() << "long double is not the x87 80-bit format here";
  check_reader_rows(&by_x87::read_decimal);
  check_reader_details(&by_x87::read_decimal);
}

TEST(ReferenceTable, X87WriterMatchesDocumentedResults) {
  // The writer needs the same guard of its own, because a skip in one test does not carry over to
  // another.
  if (!by_x87::available()) GTEST_SKIP() << "long double is not the x87 80-bit format here";
  check_writer_rows(&by_x87::pattern_to_decimal);
}

}  // namespace
}  // namespace zembra::ref
