// The three linked fields without a window: one entry, the texts of all three
// fields afterwards.
#include "field_model.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_order.h"

namespace zembra {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;
constexpr auto decimal = FieldSource::decimal;
constexpr auto hex = FieldSource::hex;
constexpr auto memory = FieldSource::memory;

// One entry and what it must leave behind. The name appears in failure messages, as the rows are
// checked in a loop.
struct EntryRow {
  const char* name;
  FieldSource source;
  TPatternWidth width;
  // Affects the memory-order text only; the hexadecimal text has no blanks of its own in either
  // setting.
  bool spaced;
  std::string text;
  // The three fields afterwards.
  std::string decimal;
  std::string hex;
  std::string memory;
  // Any value but none goes with empty texts in the fields that were not entered; the entered text
  // itself stays.
  ConvertError error;
};

// The entered field keeps its text apart from upper-casing, so " 1e0 " is not tidied. Length is
// judged before digits: "000 080 3" is nine characters and gives wrong_length, although its blanks
// are not digits either, while " 3F80000" has the right eight and gives not_hex_digit. A reversed
// paste swaps byte pairs even when they are not digits, as in "abcdefgh" to "GHEFCDAB"; a paste
// with the wrong number of characters besides blanks goes in as it is.
const EntryRow kEntries[] = {
    // Typed into the decimal field.
    {"decimal", decimal, pw32, false, "1.5", "1.5", "3FC00000", "0000C03F", ConvertError::none},
    {"decimal spaced", decimal, pw32, true, "1.5", "1.5", "3FC00000", "00 00 C0 3F",
     ConvertError::none},
    {"decimal 64", decimal, pw64, true, "1", "1", "3FF0000000000000", "00 00 00 00 00 00 F0 3F",
     ConvertError::none},
    {"the entered text stays, upper-cased", decimal, pw32, false, " 1e0 ", " 1E0 ", "3F800000",
     "0000803F", ConvertError::none},
    {"not a number empties the others", decimal, pw32, false, "1x", "1X", "", "",
     ConvertError::not_a_number},
    {"empty", decimal, pw64, false, "", "", "", "", ConvertError::not_a_number},
    {"too large for the width", decimal, pw32, false, "1e39", "1E39", "", "",
     ConvertError::too_large},
    {"the same text at 64 bits", decimal, pw64, false, "1e39", "1E39", "48078287F49C4A1D",
     "1D4A9CF487820748", ConvertError::none},
    // Typed into the hexadecimal field.
    {"hex", hex, pw32, false, "3f800000", "1.000000", "3F800000", "0000803F", ConvertError::none},
    {"hex spaced", hex, pw32, true, "C0490FDB", "-3.141593", "C0490FDB", "DB 0F 49 C0",
     ConvertError::none},
    {"the decimal text shows an upper-case exponent", hex, pw64, false, "483d6329f1c35ca5",
     "1.000000000000000030400000000000000000000E+40", "483D6329F1C35CA5", "A55CC3F129633D48",
     ConvertError::none},
    {"infinity", hex, pw32, false, "ff800000", "-INF", "FF800000", "000080FF", ConvertError::none},
    {"too few digits", hex, pw32, false, "3f80000", "", "3F80000", "", ConvertError::wrong_length},
    {"a 32-bit pattern at 64 bits", hex, pw64, false, "3F800000", "", "3F800000", "",
     ConvertError::wrong_length},
    {"not a digit", hex, pw32, false, "3F80000G", "", "3F80000G", "", ConvertError::not_hex_digit},
    {"blanks are characters", hex, pw32, false, " 3F80000", "", " 3F80000", "",
     ConvertError::not_hex_digit},
    // Pasted reversed into the hexadecimal field.
    {"reversed paste", memory, pw32, false, "00 00 80 3f", "1.000000", "3F800000", "0000803F",
     ConvertError::none},
    {"reversed paste, spaced result", memory, pw64, true, "6E861BF0F9210940", "3.141590",
     "400921F9F01B866E", "6E 86 1B F0 F9 21 09 40", ConvertError::none},
    {"reordered but not digits", memory, pw32, false, "abcdefgh", "", "GHEFCDAB", "",
     ConvertError::not_hex_digit},
    {"six digits, eight long: pasted unchanged", memory, pw32, false, "00 00 80", "", "00 00 80",
     "", ConvertError::not_hex_digit},
    {"nine long with its blanks", memory, pw32, false, "000 080 3", "", "000 080 3", "",
     ConvertError::wrong_length},
    {"a line break counts", memory, pw32, false, "00 00 80 3f\r\n", "", "00 00 80 3F\r\n", "",
     ConvertError::wrong_length},
    {"sixteen digits at 32 bits", memory, pw32, false, "00 00 00 00 00 00 F0 3F", "",
     "00 00 00 00 00 00 F0 3F", "", ConvertError::wrong_length},
    {"empty paste", memory, pw64, false, "", "", "", "", ConvertError::wrong_length},
};

TEST(FieldModel, OneEntryGivesTheThreeFields) {
  for (const EntryRow& row : kEntries) {
    const FieldTexts fields = ConvertFieldText(row.source, row.text, row.width, row.spaced, '.');
    EXPECT_EQ(fields.decimal, row.decimal) << row.name;
    EXPECT_EQ(fields.hex, row.hex) << row.name;
    EXPECT_EQ(fields.memory, row.memory) << row.name;
    EXPECT_EQ(fields.error, row.error) << row.name;
  }
}

// The fixed-room form leaves the entered field to the caller and says when a
// reversed paste left its text as it was.
TEST(FieldModel, FollowingTextsLeaveTheEnteredFieldAlone) {
  for (const EntryRow& row : kEntries) {
    // ConvertFieldText upper-cases the entry in its result; here the caller does so first and
    // keeps the text.
    const std::string entered = UpperCased(row.text);
    const FollowingTexts following =
        FollowFieldText(row.source, entered, row.width, row.spaced, '.');
    char reordered[kMaxDigitCount];
    // A null result means the text could not be reordered. The source is tested first, so for
    // typed entries this is false without a call.
    const bool unchanged =
        row.source == memory && MemoryOrderToHex(entered, row.width, reordered) == nullptr;
    EXPECT_EQ(following.decimal(), row.source == decimal ? "" : row.decimal) << row.name;
    // Empty for two reasons: the hexadecimal field was the one typed into, or the paste was left
    // unchanged and the caller already holds its text. A reordered paste does return new text
    // here.
    EXPECT_EQ(following.hex(), row.source == hex || unchanged ? "" : row.hex) << row.name;
    EXPECT_EQ(following.pasted_unchanged(), unchanged) << row.name;
    // Needs no exception for the source: a memory entry is pasted into the hexadecimal field, so
    // the memory-order text is derived in every case.
    EXPECT_EQ(following.memory(), row.memory) << row.name;
    EXPECT_EQ(following.error(), row.error) << row.name;
  }
}

TEST(FieldModel, DecimalSeparatorIsTheCallers) {
  EXPECT_EQ(ConvertFieldText(decimal, "1,5", pw32, false, ',').hex, "3FC00000");
  // With a comma as separator the point is not accepted as well, so the entry is no number and the
  // hexadecimal field is emptied.
  EXPECT_EQ(ConvertFieldText(decimal, "1.5", pw32, false, ',').hex, "");
  // Written decimal texts always use ".".
  EXPECT_EQ(ConvertFieldText(hex, "3FC00000", pw32, false, ',').decimal, "1.500000");
}

TEST(FieldModel, AReadingTheCallerMadeIsFollowedTheSameWay) {
  // The caller passes a pattern it has already read, so no text is parsed. The source only says
  // which field to leave out, here the decimal one.
  const FollowingTexts read = FollowReading(decimal, {0x3FC00000, ConvertError::none}, pw32, true);
  EXPECT_EQ(read.hex(), "3FC00000");
  EXPECT_EQ(read.memory(), "00 00 C0 3F");
  EXPECT_EQ(read.decimal(), "");
  // The pattern 0 that comes with an error must not appear as a zero in the other fields.
  const FollowingTexts failed = FollowReading(hex, {0, ConvertError::not_hex_digit}, pw64, false);
  EXPECT_EQ(failed.error(), ConvertError::not_hex_digit);
  EXPECT_EQ(failed.decimal(), "");
  EXPECT_EQ(failed.memory(), "");
}

TEST(FieldModel, ReversedPasteTextIsWhatTheHexFieldGets) {
  EXPECT_EQ(ReversedPasteText("00 00 80 3f", pw32), "3F800000");
  // Eight digits are half of a 64-bit pattern, so the bytes keep their order and only the case
  // changes.
  EXPECT_EQ(ReversedPasteText("0000803f", pw64), "0000803F");
  // Text far longer than any pattern must come back whole, not cut to the room for the digits.
  EXPECT_EQ(ReversedPasteText(std::string(1000, ' ') + "x", pw32), std::string(1000, ' ') + "X");
}

}  // namespace
}  // namespace zembra
