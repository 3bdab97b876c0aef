// Batch mode in-process: the window's edge cases as whole lines, then the
// streaming paths checked against the plain one-text conversion.
#include "batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "escape.h"
#include "field_model.h"
#include "memory_order.h"
#include "utf8.h"

namespace zembra::cli {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// The tests fill this by position, so the order of the members matters to each call. The last two
// are both plain sizes: if they were swapped, the calls would still compile but would test
// something else. {FieldSource::decimal, pw32, false, 2, 3} means a hold limit of 2 and pieces of
// three bytes.
struct BatchRun {
  FieldSource source = FieldSource::decimal;
  TPatternWidth width = pw32;
  bool spaced = false;
  std::size_t hold_limit = BatchConverter::kDefaultHoldLimit;
  std::size_t piece = 0;  // feed the input in pieces of this size; 0: all at once
};

// What BatchConverter writes for `input`.
std::string batch(const BatchRun& run, std::string input) {
  // Declared outside the block, so it outlives the buffer that writes into it. The block ends
  // before the return, so the string is read only once the converter and the buffer are both gone.
  std::string output;
  {
    OutputBuffer out(output);
    Options options;
    options.source = run.source;
    options.width = FormatOfWidth(run.width);
    options.spaced = run.spaced;
    BatchConverter converter(options, '.', out, run.hold_limit);
    // With empty input the piece size stays 0, a step that would never advance, but then 0 < 0 is
    // already false and Finish is called alone. Otherwise ten bytes in pieces of 4 go in as 4, 4
    // and 2, the last one cut short by std::min.
    const std::size_t piece = run.piece == 0 ? input.size() : run.piece;
    for (std::size_t at = 0; at < input.size(); at += piece) {
      // The input is this function's own copy and goes out through a writable pointer, so callers
      // can use the same string for another run whatever happens to these bytes.
      converter.Feed(input.data() + at, std::min(piece, input.size() - at));
    }
    // Only here is it known that a last line without a line feed is over: "1\n1" has to give two
    // output lines.
    converter.Finish();
  }
  return output;
}

// Builds the three tab-separated fields of an output line, whichever of them was the source.
// Nothing is escaped here, so a caller expecting an escaped tab writes the backslash and the t
// itself. A failed line keeps both tabs: line("1X", "", "") is 1X, two tabs and a line feed.
std::string line(const std::string& decimal, const std::string& hex, const std::string& memory) {
  return decimal + "\t" + hex + "\t" + memory + "\n";
}

// The line for the fields the one-text conversion gives, the field texts
// escaped as the output escapes them.
std::string expected_line(const FieldTexts& fields) {
  return line(Escaped(fields.decimal), Escaped(fields.hex), Escaped(fields.memory));
}

// ---- Decimal lines ---------------------------------------------------------

struct DecimalRow {
  std::string text;
  std::string hex32;  // empty: the conversion fails
  // Empty on the same terms as hex32 but independent of it: 1E39 is too large for 32 bits and
  // still has a 64-bit pattern.
  std::string hex64;
};

// Several rows sit on rounding edges. 16777217 is 2^24 + 1, which 32 bits cannot hold, so it
// becomes 4B800000 (2^24) while the 64-bit pattern is exact. 7E-46 is just under half the smallest
// 32-bit value and gives zero; 1E-45 gives 00000001. 3.4028235677973366E38 has the 64-bit pattern
// 47EFFFFFF0000000, exactly halfway between the largest 32-bit value and 2^128, and must fail; the
// pattern one below it still gives 7F7FFFFF.
const DecimalRow kDecimalRows[] = {
    {"1", "3F800000", "3FF0000000000000"},
    {"1.5", "3FC00000", "3FF8000000000000"},
    {"0.1", "3DCCCCCD", "3FB999999999999A"},
    {"-0.1", "BDCCCCCD", "BFB999999999999A"},
    {"12E-1", "3F99999A", "3FF3333333333333"},
    {"12e-1", "3F99999A", "3FF3333333333333"},
    {"3.14159", "40490FD0", "400921F9F01B866E"},
    {"0", "00000000", "0000000000000000"},
    {"-0", "80000000", "8000000000000000"},
    {".", "00000000", "0000000000000000"},
    {"-.", "80000000", "8000000000000000"},
    {"1E", "3F800000", "3FF0000000000000"},
    {"1E+", "3F800000", "3FF0000000000000"},
    {"1E-", "3F800000", "3FF0000000000000"},
    {"  12.5  ", "41480000", "4029000000000000"},
    {"16777217", "4B800000", "4170000010000000"},
    {"1E-45", "00000001", "3696D601AD376AB9"},
    {"7E-46", "00000000", "368FF868BF4D956A"},
    {"1E-40", "000116C2", "37A16C262777579C"},
    {"1E-320", "00000000", "00000000000007E8"},
    {"-1E-400", "80000000", "8000000000000000"},
    {"1E39", "", "48078287F49C4A1D"},
    {"3.4028235677973362E38", "7F7FFFFF", "47EFFFFFEFFFFFFF"},
    {"3.4028235677973366E38", "", "47EFFFFFF0000000"},
    {"1.7976931348623158E308", "", "7FEFFFFFFFFFFFFF"},
    {"1.797693134862315808E308", "", ""},
    {"1E309", "", ""},
    {"1E4999", "", ""},
    {"1E-4999", "00000000", "0000000000000000"},
    {"1E0500", "", ""},
    {"1E5000", "", ""},
    // Extended-precision rounding, one unit away from the nearest double.
    {"83E25", "6C2BA3D6", "4585747AB143E354"},
    {"37E46", "", "49D033D7ECA0ADEE"},
    {"21990E-46", "00000621", "374885090CDCE0B8"},
    {"0.7410373391926476371717", "3F3DB4A0", "3FE7B693F01E5020"},
    // Not accepted.
    {"", "", ""},
    {"   ", "", ""},
    {"E5", "", ""},
    {"-", "", ""},
    {"+", "", ""},
    {"- 1", "", ""},
    {"1 2", "", ""},
    {"1.2.3", "", ""},
    {"1,5", "", ""},
    {"0x10", "", ""},
    {"1E 5", "", ""},
    {"INF", "", ""},
};

// All rows go through one converter as a single input, so a row that fails must not disturb the
// row after it.
TEST(BatchDecimal, LinesGiveTheWindowsFields) {
  for (const TPatternWidth width : {pw32, pw64}) {
    std::string input;
    std::string expected;
    for (const auto& row : kDecimalRows) {
      // An empty pattern marks failure at this width only, so the same row can expect a conversion
      // in one pass and a bare echo in the other.
      const std::string& hex = width == pw32 ? row.hex32 : row.hex64;
      input += row.text + "\n";
      // The source field is expected in upper case, so 12e-1 comes back as 12E-1, also when the
      // line fails. The memory field is derived from the pattern here; kHexRows spells it out
      // instead.
      expected +=
          line(UpperCased(row.text), hex, hex.empty() ? "" : HexToMemoryOrder(hex, width, false));
    }
    EXPECT_EQ(batch({FieldSource::decimal, width}, input), expected);
  }
}

TEST(BatchDecimal, SpacedMemoryOrder) {
  // 1.5 is 3FC00000, bytes 3F C0 00 00, which reversed are 00 00 C0 3F. The option puts blanks
  // into the memory field alone; the hex field stays in one run.
  EXPECT_EQ(batch({FieldSource::decimal, pw32, true}, "1.5\n"),
            line("1.5", "3FC00000", "00 00 C0 3F"));
  EXPECT_EQ(batch({FieldSource::decimal, pw64, true}, "1\n"),
            line("1", "3FF0000000000000", "00 00 00 00 00 00 F0 3F"));
}

// ---- Hexadecimal lines -----------------------------------------------------

struct HexRow {
  TPatternWidth width;
  std::string hex;
  std::string decimal;
  std::string memory;
  // The same bytes as in memory, with one blank between pairs and none at the end.
  std::string memory_spaced;
};

// 3C000000 is 0.0078125 and 3CC00000 is 0.0234375, both exact ties at six decimals; they go to the
// even digit, 0.007812 and 0.023438. Large values use at most 40 digits in these rows: 5E39 fills
// all 40 with no point, and 1E40 changes to the form with an exponent. A NaN keeps only its sign,
// so 7F800001 and 7FC00000 both read +NAN, and the smallest positive pattern still prints as
// 0.000000.
const HexRow kHexRows[] = {
    {pw32, "3F800000", "1.000000", "0000803F", "00 00 80 3F"},
    {pw32, "C0490FDB", "-3.141593", "DB0F49C0", "DB 0F 49 C0"},
    {pw32, "3DCCCCCD", "0.100000", "CDCCCC3D", "CD CC CC 3D"},
    {pw32, "3F7FFFFF", "1.000000", "FFFF7F3F", "FF FF 7F 3F"},
    {pw32, "3C000000", "0.007812", "0000003C", "00 00 00 3C"},
    {pw32, "3CC00000", "0.023438", "0000C03C", "00 00 C0 3C"},
    {pw32, "60AD78EC", "100000002004087734270.000000", "EC78AD60", "EC 78 AD 60"},
    {pw32, "7F7FFFFF", "340282346638528859800000000000000000000.0", "FFFF7F7F", "FF FF 7F 7F"},
    {pw32, "00000001", "0.000000", "01000000", "01 00 00 00"},
    {pw32, "80000000", "-0.000000", "00000080", "00 00 00 80"},
    {pw32, "7F800000", "+INF", "0000807F", "00 00 80 7F"},
    {pw32, "FF800000", "-INF", "000080FF", "00 00 80 FF"},
    {pw32, "7FC00000", "+NAN", "0000C07F", "00 00 C0 7F"},
    {pw32, "FFC00000", "-NAN", "0000C0FF", "00 00 C0 FF"},
    {pw32, "7F800001", "+NAN", "0100807F", "01 00 80 7F"},
    {pw32, "3f800000", "1.000000", "0000803F", "00 00 80 3F"},
    {pw64, "3FF0000000000000", "1.000000", "000000000000F03F", "00 00 00 00 00 00 F0 3F"},
    {pw64, "42A674E79C5FE523", "12345678901234.568360", "23E55F9CE774A642",
     "23 E5 5F 9C E7 74 A6 42"},
    {pw64, "4733426172C74D82", "99999999999999996860000000000000000.00000", "824DC77261423347",
     "82 4D C7 72 61 42 33 47"},
    {pw64, "482D6329F1C35CA5", "5000000000000000152000000000000000000000", "A55CC3F129632D48",
     "A5 5C C3 F1 29 63 2D 48"},
    {pw64, "483D6329F1C35CA5", "1.000000000000000030400000000000000000000E+40", "A55CC3F129633D48",
     "A5 5C C3 F1 29 63 3D 48"},
    {pw64, "7FEFFFFFFFFFFFFF", "1.797693134862315708000000000000000000000E+308", "FFFFFFFFFFFFEF7F",
     "FF FF FF FF FF FF EF 7F"},
    {pw64, "0000000000000001", "0.000000", "0100000000000000", "01 00 00 00 00 00 00 00"},
    {pw64, "8000000000000000", "-0.000000", "0000000000000080", "00 00 00 00 00 00 00 80"},
    {pw64, "FFF0000000000000", "-INF", "000000000000F0FF", "00 00 00 00 00 00 F0 FF"},
    {pw64, "7FF8000000000000", "+NAN", "000000000000F87F", "00 00 00 00 00 00 F8 7F"},
    {pw64, "FFF0000000000001", "-NAN", "010000000000F0FF", "01 00 00 00 00 00 F0 FF"},
};

TEST(BatchHex, LinesGiveTheWindowsFields) {
  for (const bool spaced : {false, true}) {
    for (const TPatternWidth width : {pw32, pw64}) {
      std::string input;
      std::string expected;
      for (const auto& row : kHexRows) {
        // One run has one width for all its lines, and a pattern of the other width would fail on
        // its digit count, so the rows are sorted out here.
        if (row.width != width) continue;
        input += row.hex + "\n";
        // The row 3f800000 is given in small letters and must come back in capitals, hence
        // UpperCased on the expected field.
        expected += line(row.decimal, UpperCased(row.hex), spaced ? row.memory_spaced : row.memory);
      }
      EXPECT_EQ(batch({FieldSource::hex, width, spaced}, input), expected) << spaced;
    }
  }
}

// Blanks, signs and prefixes are not stripped from a hex line; they count as characters.
// "0x3F8000" has the right eight characters and fails on its x, while "3F80000" has only digits
// and fails on its length. The text stays in the hex column, with the fields on both sides empty.
TEST(BatchHex, TextsThatFailKeepTheirText) {
  const std::pair<TPatternWidth, std::string> cases[] = {
      {pw32, ""},
      {pw32, "3F80000"},
      {pw32, "3F8000000"},
      {pw32, "3FF0000000000000"},
      {pw32, "3F80000G"},
      {pw32, " 3F80000"},
      {pw32, "-3F80000"},
      {pw32, "$3F80000"},
      {pw32, "0x3F8000"},
      {pw64, "3FF000000000000 "},
      {pw64, "3FF00000 0000000"},
      {pw64, "3F800000"},
  };
  for (const auto& [width, text] : cases) {
    EXPECT_EQ(batch({FieldSource::hex, width}, text + "\n"), line("", UpperCased(text), ""))
        << text;
  }
}

// ---- Memory-order lines ----------------------------------------------------

TEST(BatchMemory, ReversedPasteThenConversion) {
  // Blanks are dropped wherever they stand, then the byte pairs are reversed: 00 00 80 3F becomes
  // 3F800000. The reversal depends on the count alone, not on the characters being digits, so
  // ABCDEFGH fails but is shown as GHEFCDAB. With a wrong count the text comes back in its own
  // order, blanks included. A tab is no blank here and counts as a character.
  const std::tuple<TPatternWidth, std::string, std::string> cases[] = {
      {pw32, "00 00 80 3F", line("1.000000", "3F800000", "0000803F")},
      {pw32, "0000803F", line("1.000000", "3F800000", "0000803F")},
      {pw32, "0 0 0 0 8 0 3 F ", line("1.000000", "3F800000", "0000803F")},
      {pw32, "00 00 80 3f", line("1.000000", "3F800000", "0000803F")},
      // A CR that does not end the line stays and counts.
      {pw32, "00 00 80 3F\r ", line("", "00 00 80 3F\\r ", "")},
      {pw32, "00\t00\t80\t3F", line("", "00\\t00\\t80\\t3F", "")},
      {pw32, "00 00 00 00 00 00 F0 3F", line("", "00 00 00 00 00 00 F0 3F", "")},
      {pw32, "ABCDEFGH", line("", "GHEFCDAB", "")},
      {pw32, "abcdefgh", line("", "GHEFCDAB", "")},
      {pw32, "", line("", "", "")},
      {pw32, "   ", line("", "   ", "")},
      {pw64, "00 00 00 00 00 00 F0 3F", line("1.000000", "3FF0000000000000", "000000000000F03F")},
      {pw64, "6E 86 1B F0 F9 21 09 40", line("3.141590", "400921F9F01B866E", "6ED7EF2F909507BE")},
      {pw64, "0000803F", line("", "0000803F", "")},
  };
  for (const auto& [width, text, expected] : cases) {
    EXPECT_EQ(batch({FieldSource::memory, width}, text + "\n"), expected) << text;
  }
  // The spacing of the output follows the option, not the input, which holds no blanks here.
  EXPECT_EQ(batch({FieldSource::memory, pw32, true}, "0000803F\n"),
            line("1.000000", "3F800000", "00 00 80 3F"));
}

// ---- Lines and streams -----------------------------------------------------

TEST(BatchLines, LineEndsAndEmptyLines) {
  const BatchRun run{FieldSource::decimal, pw32};
  const std::string one = line("1", "3F800000", "0000803F");
  // A line that fails on an empty text is still a line: two tabs and a line feed. This differs
  // from no input at all, which gives no output.
  const std::string failed = line("", "", "");
  EXPECT_EQ(batch(run, ""), "");
  EXPECT_EQ(batch(run, "\n"), failed);
  EXPECT_EQ(batch(run, "\r\n"), failed);
  EXPECT_EQ(batch(run, "1\n\n1\n"), one + failed + one);
  EXPECT_EQ(batch(run, "1\r\n1\r\n"), one + one);
  EXPECT_EQ(batch(run, "1\n1"), one + one);                // no line feed at the end
  EXPECT_EQ(batch(run, "1\r"), one);                       // nor after a last CR
  EXPECT_EQ(batch(run, "1\r\r\n"), line("1\\r", "", ""));  // only the last CR goes
  EXPECT_EQ(batch(run, "\r1\n"), line("\\r1", "", ""));
}

TEST(BatchLines, PiecesSplittingACrLfGiveTheSameLines) {
  // The input has a CR LF after a number, an empty CR LF line, a double CR whose first CR belongs
  // to the text, and a last CR with no line feed after it. At the end of a piece a CR cannot be
  // judged yet; the next byte or Finish decides whether it is text.
  const std::string input = "1\r\n1.5\r\n\r\n3F\r\r\n-0\r";
  const std::string whole = batch({FieldSource::decimal, pw32}, input);
  // Pieces of one byte deliver each CR apart from its line feed; the longer pieces move the cuts
  // to other places in the lines.
  for (std::size_t piece = 1; piece < 6; ++piece) {
    // The hold limit of 2 is shorter than some of these lines, so they cannot be held whole until
    // their end is seen. Each source is compared with its own run on the undivided input.
    EXPECT_EQ(batch({FieldSource::decimal, pw32, false, 2, piece}, input), whole) << piece;
    EXPECT_EQ(batch({FieldSource::hex, pw32, false, 2, piece}, input),
              batch({FieldSource::hex, pw32}, input))
        << piece;
    EXPECT_EQ(batch({FieldSource::memory, pw32, false, 2, piece}, input),
              batch({FieldSource::memory, pw32}, input))
        << piece;
  }
}

// A line that lies whole in one piece is echoed where it lies, by copies
// whose sizes change at 8, 16 and 32 bytes and whose output room ends past
// some thousands: every length around those steps, each line a different one.
TEST(BatchLines, EveryLengthOfALineInOnePieceIsEchoedWhole) {
  std::string input;
  std::string expected;
  for (const std::size_t length :
       {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 34, 63, 64, 65, 4095, 4096, 4097, 5000}) {
    // One character fewer than the length, since the digit is inserted after. For length 8 that is
    // seven blanks with the 7 put at index 3; for length 1 the text is the digit alone. Blanks
    // around a number are accepted and echoed, so a lost or repeated block shows as a wrong line.
    std::string text(length - 1, ' ');
    text.insert(text.size() / 2, "7");
    input += text + "\n";
    expected += line(text, "40E00000", "0000E040");
  }
  // No piece size is given, so all the lines arrive in one call to Feed.
  EXPECT_EQ(batch({FieldSource::decimal, pw32}, input), expected);
}

TEST(BatchLines, VeryLongLinesStream) {
  // With pieces of 4096 bytes a single run of these blanks spans more than 73 pieces, so the state
  // of the number and its echo have to carry over from one call to the next.
  const std::string blanks(300000, ' ');
  const BatchRun decimal{FieldSource::decimal, pw32, false, BatchConverter::kDefaultHoldLimit,
                         4096};
  EXPECT_EQ(batch(decimal, blanks + "1.5" + blanks + "\n"),
            line(blanks + "1.5" + blanks, "3FC00000", "0000C03F"));
  const std::string zeros(300000, '0');
  // substr skips the echoed zeros, so what is compared is the end of the echo and the two fields
  // after it. In the two checks that follow, the offsets grow by the length of "-0." and "1.".
  EXPECT_EQ(batch(decimal, zeros + "1.5\n").substr(300000), "1.5\t3FC00000\t0000C03F\n");
  // Past 5120 fraction digits the reader gives zero, unless the digits
  // themselves are too many for its accumulator.
  EXPECT_EQ(batch(decimal, "-0." + zeros + "1\n").substr(300003), "1\t80000000\t00000080\n");
  EXPECT_EQ(batch(decimal, "1." + zeros + "1\n").substr(300002), "1\t\t\n");
  const std::string digits(300000, 'a');
  // The text has far too many digits to be a pattern, yet all of it must be echoed in capitals,
  // even with a hold limit of 0.
  EXPECT_EQ(batch({FieldSource::hex, pw64, false, 0, 4096}, digits + "\n"),
            line("", std::string(300000, 'A'), ""));
  // The line is 600011 characters long but has only eight besides blanks, so it converts, and no
  // blank of the input shows in the output.
  EXPECT_EQ(
      batch({FieldSource::memory, pw32, false, 0, 4096}, blanks + "00 00 80 3F" + blanks + "\n"),
      line("1.000000", "3F800000", "0000803F"));
  // The two extra digits make ten, which is known only after the first 300000 blanks have gone by.
  // The failed line must still give back all of its blanks, so they cannot simply be forgotten as
  // they are read.
  EXPECT_EQ(
      batch({FieldSource::memory, pw32, false, 0, 4096}, blanks + "00 00 80 3F 00" + blanks + "\n"),
      line("", blanks + "00 00 80 3F 00" + blanks, ""));
}

// ---- Escapes ---------------------------------------------------------------

// The text a line gave is echoed with every byte that is not printable ASCII
// escaped, so each output line has three fields and no control of the input
// reaches the terminal.
TEST(BatchEscapes, EchoedTextsAreEscaped) {
  using namespace std::string_literals;
  // Letters of the text turn into capitals while the x of an escape stays small, so ESC [31m reads
  // \x1B[31M. A backslash is doubled, which keeps a typed \t apart from a real tab. C2 9F is the
  // last C1 control and C2 A0 the first character after them. In a memory line a blank breaks a
  // UTF-8 sequence: E2 82, blank, AC is escaped byte by byte. Some literals are split because a
  // C++ hex escape would swallow the digits that follow.
  const std::tuple<FieldSource, std::string, std::string> cases[] = {
      {FieldSource::decimal, "1.5\t2", line("1.5\\t2", "", "")},
      {FieldSource::decimal, "\t1.5", line("\\t1.5", "", "")},
      {FieldSource::decimal, "1\r5", line("1\\r5", "", "")},
      {FieldSource::decimal, "1\\5", line("1\\\\5", "", "")},
      {FieldSource::decimal, "\x1B[31m1\x1B[0m", line("\\x1B[31M1\\x1B[0M", "", "")},
      {FieldSource::decimal, "\x1B]0;title\x07", line("\\x1B]0;TITLE\\x07", "", "")},
      {FieldSource::decimal, "1\0"s, line("1\\x00", "", "")},
      {FieldSource::decimal, "1\x7F\x08", line("1\\x7F\\x08", "", "")},
      // C1 controls, raw and in UTF-8, and bytes that are not UTF-8; other
      // UTF-8 characters are written as they are.
      {FieldSource::decimal,
       "\x9B"
       "31m1",
       line("\\x9B31M1", "", "")},
      {FieldSource::decimal,
       "\xC2\x9B"
       "31m",
       line("\\xC2\\x9B31M", "", "")},
      {FieldSource::decimal, "\xC2\x80\xC2\x9F\xC2\xA0",
       line("\\xC2\\x80\\xC2\\x9F\xC2\xA0", "", "")},
      {FieldSource::decimal, "1\xE3\x80\x80", line("1\xE3\x80\x80", "", "")},
      {FieldSource::decimal, "1\xE3\x80", line("1\\xE3\\x80", "", "")},
      {FieldSource::decimal, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       line("\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80", "", "")},
      {FieldSource::hex, "\xE2\x82\xAC\xE2\x82", line("", "\xE2\x82\xAC\\xE2\\x82", "")},
      {FieldSource::memory, "\xE2\x82 \xAC \xFF", line("", "\\xE2\\x82 \\xAC \\xFF", "")},
      {FieldSource::hex, "3F80\t000", line("", "3F80\\t000", "")},
      {FieldSource::hex, "3F800000\t1", line("", "3F800000\\t1", "")},
      {FieldSource::hex, "\x1B[2J", line("", "\\x1B[2J", "")},
      {FieldSource::memory, "00 00 80 3F\t", line("", "00 00 80 3F\\t", "")},
      // A reversed paste of eight bytes, none of them a digit.
      {FieldSource::memory, "\x01\x02\x03\x04\x05\x06\x07\\",
       line("", "\\x07\\\\\\x05\\x06\\x03\\x04\\x01\\x02", "")},
      // Converting lines are plain already.
      {FieldSource::decimal, " 1.5 ", line(" 1.5 ", "3FC00000", "0000C03F")},
  };
  for (const auto& [source, text, expected] : cases) {
    // Pieces of three bytes cut through UTF-8 sequences: in 1 E3 80 80 the last byte comes alone,
    // and the character must still be written whole. The hold limit of 2 makes the same texts pass
    // without being held complete.
    for (const std::size_t hold_limit : {BatchConverter::kDefaultHoldLimit, std::size_t{2}}) {
      EXPECT_EQ(batch({source, pw32, false, hold_limit, 3}, text + "\n"), expected)
          << testing::PrintToString(text) << " hold " << hold_limit;
    }
  }
}

// Any bytes at all: as many output lines as input lines, each of three
// fields of well-formed UTF-8 without a control character.
TEST(BatchEscapes, AnyBytesGiveThreeFieldsALineWithoutControls) {
  // The seed is fixed, so a failure comes back on the next run with the same standard library.
  std::mt19937 rng(20261215);
  for (const FieldSource source : {FieldSource::decimal, FieldSource::hex, FieldSource::memory}) {
    for (int round = 0; round < 20; ++round) {
      // The length may be 0, and about one byte in 256 is a line feed, so an input of 3000 bytes
      // has around a dozen lines.
      std::string input(std::uniform_int_distribution<std::size_t>(0, 3000)(rng), '\0');
      for (char& c : input) c = static_cast<char>(rng() & 0xFF);
      const std::string output = batch(
          {source, pw64, false, 16, std::uniform_int_distribution<std::size_t>(1, 50)(rng)}, input);
      // A last line without a line feed is a line too.
      std::size_t lines = std::count(input.begin(), input.end(), '\n');
      if (!input.empty() && input.back() != '\n') ++lines;
      EXPECT_EQ(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')), lines);
      // Counts the tabs since the last line feed. As the raw tabs of the input are escaped,
      // exactly two per line are left, the separators.
      std::size_t tabs = 0;
      Utf8Decoder decoder;
      for (const char c : output) {
        const auto byte = static_cast<unsigned char>(c);
        const Utf8Decoder::Step step = decoder.Feed(byte);
        // An assertion instead of an expectation: after one malformed byte the decoder would
        // report many more.
        ASSERT_TRUE(step != Utf8Decoder::Step::broken && step != Utf8Decoder::Step::invalid)
            << "byte " << int{byte};
        if (step == Utf8Decoder::Step::complete) {
          ASSERT_FALSE(IsC1Control(decoder.code_point()));
        } else if (c == '\n') {
          EXPECT_EQ(tabs, 2u);
          tabs = 0;
        } else if (c == '\t') {
          ++tabs;
        } else if (step == Utf8Decoder::Step::ascii) {
          // The line feed and the tab were taken by the branches above, so no other control
          // character is allowed here.
          ASSERT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int{byte};
        }
      }
      EXPECT_FALSE(decoder.End());
    }
  }
}

// The eight-bytes-at-a-time scan of each piece against its definition, byte
// by byte, on pieces of every length and alignment.
TEST(BatchLines, PieceScanUpperCasesAndFindsEveryByteToEscape) {
  std::mt19937 rng(15);
  // Holds the neighbours of each limit: the characters just before a and after z, just before A
  // and after Z, and 1F, 20, 7E and 7F. A range check that is off by one would treat one of them
  // wrongly.
  const std::string_view interesting =
      "az{`AZ@[\\\n\r\t\x1F\x20\x7E\x7F\x80\xC2\xFF"
      "09";
  for (int round = 0; round < 20000; ++round) {
    // Up to 40 bytes is five full steps of eight; the lengths between leave a rest of one to seven
    // bytes.
    std::string piece(std::uniform_int_distribution<std::size_t>(0, 40)(rng), 'x');
    for (char& c : piece) {
      c = std::uniform_int_distribution(0, 3)(rng) == 0
              ? interesting[std::uniform_int_distribution<std::size_t>(0,
                                                                       interesting.size() - 1)(rng)]
              : static_cast<char>(std::uniform_int_distribution(0x20, 0x7E)(rng));
    }
    bool plain = true;
    std::string upper = piece;
    for (char& c : upper) {
      const auto byte = static_cast<unsigned char>(c);
      // A line feed alone does not make a piece unplain, since it ends a line and is not echoed. A
      // CR does, as do a tab, a backslash and bytes from 7F up. The byte is judged before it is
      // changed to upper case.
      if ((byte < 0x20 && c != '\n') || byte >= 0x7F || c == '\\') plain = false;
      c = ToUpperAscii(c);
    }
    // Shifts the start of the piece by 0 to 7 bytes, so the scan meets all offsets within a step
    // of eight.
    const std::size_t skip = std::uniform_int_distribution<std::size_t>(0, 7)(rng);
    std::string scanned = std::string(skip, 'q') + piece;
    EXPECT_EQ(UpperCaseAndCheckPlain(scanned.data() + skip, piece.size()), plain)
        << testing::PrintToString(piece);
    // The upper case is required whether or not the piece was plain.
    EXPECT_EQ(scanned.substr(skip), upper);
  }
}

// Random lines through every streaming path (a tiny hold limit, pieces of
// random size) must give what the one-text conversion gives.
std::string random_line(std::mt19937& rng, FieldSource source) {
  // Builds a text that is mostly well formed for its source, with some errors mixed in. No LF is
  // among the characters it draws from, so one text stays one line.
  auto pick = [&](std::string_view from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  auto chance = [&](int percent) { return std::uniform_int_distribution(0, 99)(rng) < percent; };
  std::string text;
  if (source == FieldSource::decimal) {
    while (chance(20)) text += ' ';
    if (chance(40)) text += pick("+-");
    // Zero digits are possible here and after the point, so texts such as "." or a bare sign turn
    // up. Zeros and nines are drawn more often than other digits, which gives leading zeros and
    // long carries.
    for (int n = std::uniform_int_distribution(0, 25)(rng); n > 0; --n)
      text += pick("0001234567899");
    if (chance(60)) text += '.';
    for (int n = std::uniform_int_distribution(0, 25)(rng); n > 0; --n)
      text += pick("0001234567899");
    if (chance(50)) {
      text += pick("Ee");
      if (chance(50)) text += pick("+-");
      // Up to five digits reach far past the range of both widths, and none at all leaves a bare
      // E.
      for (int n = std::uniform_int_distribution(0, 5)(rng); n > 0; --n)
        text += pick("00123456789");
    }
    while (chance(20)) text += ' ';
    // One text in ten gets a stray character at a random place, which may be its start or its end.
    if (chance(10))
      text.insert(std::uniform_int_distribution<std::size_t>(0, text.size())(rng), 1,
                  pick("x. +-E\r"));
  } else {
    // chance gives 0 or 1 in the sum, so a memory text has 8 or 16 digits, at times fitting the
    // width and at times not.
    const int digits = source == FieldSource::hex ? 8 : 8 + 8 * chance(50);
    // In three texts of ten the count moves by up to two either way, to test lengths just beside
    // the right one.
    const int count = digits + (chance(30) ? std::uniform_int_distribution(-2, 2)(rng) : 0);
    for (int n = 0; n < count; ++n) {
      if (source == FieldSource::memory)
        while (chance(25)) text += ' ';
      text += pick(chance(3) ? "G\t\rx" : "0123456789abcdefABCDEF");
    }
    if (source == FieldSource::memory)
      while (chance(25)) text += ' ';
  }
  while (!text.empty() && text.back() == '\r') text.pop_back();
  // CRs at the end were removed above: the converter would take the last one for part of the line
  // end, while the one-text conversion would see it as text, and the two could not agree.
  return text;
}

TEST(BatchLines, StreamingAgreesWithTheOneTextConversion) {
  std::mt19937 rng(20240611);
  for (const FieldSource source : {FieldSource::decimal, FieldSource::hex, FieldSource::memory}) {
    for (const TPatternWidth width : {pw32, pw64}) {
      for (const bool spaced : {false, true}) {
        std::string input;
        std::string expected;
        for (int i = 0; i < 300; ++i) {
          const std::string text = random_line(rng, source);
          // Every third line ends in CR LF, so both line ends are mixed in one stream.
          input += text + (i % 3 == 0 ? "\r\n" : "\n");
          expected += expected_line(ConvertFieldText(source, text, width, spaced, '.'));
        }
        const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 7)(rng);
        SCOPED_TRACE(std::string(SourceName(source)) + (width == pw32 ? " 32" : " 64") +
                     (spaced ? " spaced" : ""));
        // The two runs share one expected text: first in pieces of one to seven bytes with a hold
        // limit of 3, then in one piece with the default limit. If only the first fails, the fault
        // depends on how the input is cut or held.
        EXPECT_EQ(batch({source, width, spaced, 3, piece}, input), expected);
        EXPECT_EQ(batch({source, width, spaced}, input), expected);
      }
    }
  }
}

}  // namespace
}  // namespace zembra::cli
