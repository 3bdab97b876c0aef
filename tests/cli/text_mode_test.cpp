// One text on the command line: the three forms and, for a text that does not
// convert, the message that says why.
#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "field_model.h"
#include "messages.h"

namespace zembra::cli {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// One text that must not convert, with the exact message it must give.
struct ErrorCase {
  FieldSource source;
  TPatternWidth width;
  std::string text;
  std::string message;
};

// The message a text gives, through the same conversion as the program.
std::string message_for(const ErrorCase& c) {
  const FieldTexts fields = ConvertFieldText(c.source, c.text, c.width, false, '.');
  // A text that converts unexpectedly gives this marker, which equals none of the expected
  // messages, so the case fails and shows why.
  if (fields.error == ConvertError::none) return "(converted)";
  return ConversionErrorMessage(c.source, c.text, FormatOfWidth(c.width), fields.error);
}

// The largest 32-bit value is about 3.4E38 and the largest 64-bit one about 1.8E308, so 1E39 and
// 1E309 are the first powers of ten beyond them. A still larger exponent changes the answer:
// 1E4999 is a number that is too large, while 1E5000 is no longer taken as a number.
TEST(TextMode, DecimalErrorsTellNotANumberFromTooLarge) {
  const ErrorCase cases[] = {
      {FieldSource::decimal, pw32, "1X", "not a decimal number: \"1X\""},
      {FieldSource::decimal, pw32, "", "not a decimal number: \"\""},
      {FieldSource::decimal, pw32, "1,5", "not a decimal number: \"1,5\""},
      {FieldSource::decimal, pw32, "1E5000", "not a decimal number: \"1E5000\""},
      {FieldSource::decimal, pw32, "1E39", "too large for a 32-bit pattern: \"1E39\""},
      {FieldSource::decimal, pw64, "1E309", "too large for a 64-bit pattern: \"1E309\""},
      {FieldSource::decimal, pw64, "1E4999", "too large for a 64-bit pattern: \"1E4999\""},
  };
  for (const auto& c : cases) EXPECT_EQ(message_for(c), c.message) << c.text;
}

// The length is judged first, and only a text of the right length is searched for its first bad
// character. Positions count from 1, in characters: U+00E9 after "3F8" takes two bytes, yet that
// text has 8 characters and the bad one stands at position 4. A wrong length is given in
// characters for valid UTF-8 and in bytes otherwise, as for "\xE2\x82", a sequence cut short.
TEST(TextMode, HexErrorsNameTheLengthOrTheFirstBadCharacter) {
  const ErrorCase cases[] = {
      {FieldSource::hex, pw32, "3F80",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 4 characters: \"3F80\""},
      {FieldSource::hex, pw32, "3FF0000000000000",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 16 characters: "
       "\"3FF0000000000000\""},
      {FieldSource::hex, pw64, "",
       "a 64-bit pattern has 16 hexadecimal digits, this text has 0 characters: \"\""},
      {FieldSource::hex, pw32, "3F80000G",
       "'G' at position 8 is not a hexadecimal digit: \"3F80000G\""},
      {FieldSource::hex, pw32, "3f80000g",
       "'g' at position 8 is not a hexadecimal digit: \"3f80000g\""},
      {FieldSource::hex, pw32, " 3F80000",
       "a blank at position 1 is not a hexadecimal digit: \" 3F80000\""},
      {FieldSource::hex, pw32, "0x3F8000",
       "'x' at position 2 is not a hexadecimal digit: \"0x3F8000\""},
      {FieldSource::hex, pw32, "3F80\t000",
       "a tab at position 5 is not a hexadecimal digit: \"3F80\\t000\""},
      // UTF-8 counts characters, anything else bytes.
      {FieldSource::hex, pw64,
       "3FF00000\xE3\x80\x80"
       "00000",
       "a 64-bit pattern has 16 hexadecimal digits, this text has 14 characters: "
       "\"3FF00000\xE3\x80\x80"
       "00000\""},
      {FieldSource::hex, pw32,
       "3F8\xC3\xA9"
       "0000",
       "character U+00E9 at position 4 is not a hexadecimal digit: \"3F8\xC3\xA9"
       "0000\""},
      {FieldSource::hex, pw32,
       "3F\xFF"
       "00000",
       "byte 0xFF at position 3 is not a hexadecimal digit: \"3F\\xFF00000\""},
      {FieldSource::hex, pw32, "\xE2\x82\xAC",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 1 character: \"\xE2\x82\xAC\""},
      {FieldSource::hex, pw32, "\xE2\x82",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 2 bytes: \"\\xE2\\x82\""},
      // Terminal controls never come through: C0, DEL, C1 raw and in UTF-8.
      {FieldSource::hex, pw32, "\x1B[2J\x7F\x9B\xC2\x9B\\",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 9 bytes: "
       "\"\\x1B[2J\\x7F\\x9B\\xC2\\x9B\\\\\""},
      {FieldSource::hex, pw32,
       "1\xC2\x9B"
       "23456",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 7 characters: "
       "\"1\\xC2\\x9B23456\""},
  };
  for (const auto& c : cases) EXPECT_EQ(message_for(c), c.message) << c.text;
}

// CR and LF do not count as blanks: eight digits and these two make 10 characters. A position does
// include the blanks: in "AB CD EF GH" the G is the seventh letter but stands at position 10.
TEST(TextMode, MemoryErrorsCountTheCharactersBesidesBlanks) {
  const ErrorCase cases[] = {
      {FieldSource::memory, pw32, "00 00 80",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 6 characters besides blanks: "
       "\"00 00 80\""},
      // Eight characters long with its blanks, yet six digits: counted without them.
      {FieldSource::memory, pw32, "0000 80 ",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 6 characters besides blanks: "
       "\"0000 80 \""},
      {FieldSource::memory, pw64, "0000803F",
       "a 64-bit pattern has 16 hexadecimal digits, this text has 8 characters besides blanks: "
       "\"0000803F\""},
      {FieldSource::memory, pw32, "00 00 80 3F\r\n",
       "a 32-bit pattern has 8 hexadecimal digits, this text has 10 characters besides blanks: "
       "\"00 00 80 3F\\r\\x0A\""},
      // Reversed all the same, then the first bad character of the text as given.
      {FieldSource::memory, pw32, "AB CD EF GH",
       "'G' at position 10 is not a hexadecimal digit: \"AB CD EF GH\""},
  };
  for (const auto& c : cases) EXPECT_EQ(message_for(c), c.message) << c.text;
}

TEST(TextMode, LongTextsAreCutShortInMessages) {
  // The limit and the cut differ: 64 sevens are shown whole, while 100 are cut to 60 and three
  // dots. The 60 counts bytes: after 59 sevens the three-byte euro sign would end at byte 62, so
  // the cut falls before it.
  const std::string text(100, '7');
  EXPECT_EQ(QuotedText(text), "\"" + std::string(60, '7') + "...\"");
  EXPECT_EQ(QuotedText(std::string(64, '7')), "\"" + std::string(64, '7') + "\"");
  // Never inside a character.
  EXPECT_EQ(QuotedText(std::string(59, '7') + "\xE2\x82\xAC" + std::string(10, '7')),
            "\"" + std::string(59, '7') + "...\"");
}

TEST(TextMode, FieldsFollowTheWindow) {
  // The typed field keeps its text in capitals; the decimal text the program
  // writes shows "E"; the memory-order field follows the hexadecimal field.
  FieldTexts fields = ConvertFieldText(FieldSource::decimal, " 1e0 ", pw32, false, '.');
  EXPECT_EQ(fields.decimal, " 1E0 ");
  EXPECT_EQ(fields.hex, "3F800000");
  // With `true` the memory-order text comes with a blank between its bytes. Those are the bytes of
  // the hexadecimal text from last to first, so 48 3D at the front becomes 3D 48 at the end.
  fields = ConvertFieldText(FieldSource::hex, "483d6329f1c35ca5", pw64, true, '.');
  EXPECT_EQ(fields.decimal, "1.000000000000000030400000000000000000000E+40");
  EXPECT_EQ(fields.hex, "483D6329F1C35CA5");
  EXPECT_EQ(fields.memory, "A5 5C C3 F1 29 63 3D 48");
  // The pairs are reversed without regard to the digits: AB CD EF GH gives GH EF CD AB. As G and H
  // are not hexadecimal digits, there is no value to show, and the decimal and even the typed
  // memory-order field come back empty.
  fields = ConvertFieldText(FieldSource::memory, "ABCDEFGH", pw32, false, '.');
  EXPECT_EQ(fields.decimal, "");
  EXPECT_EQ(fields.hex, "GHEFCDAB");
  EXPECT_EQ(fields.memory, "");
}

// A null pointer, an empty string and a separator of several bytes are all accepted and give '.'.
TEST(Locale, SeparatorIsOneByteOrTheDefault) {
  EXPECT_EQ(SeparatorFromDecimalPoint(","), ',');
  EXPECT_EQ(SeparatorFromDecimalPoint("."), '.');
  EXPECT_EQ(SeparatorFromDecimalPoint(""), '.');
  EXPECT_EQ(SeparatorFromDecimalPoint(nullptr), '.');
  EXPECT_EQ(SeparatorFromDecimalPoint("\xD9\xAB"), '.');  // U+066B, two bytes in UTF-8
}

}  // namespace
}  // namespace zembra::cli
