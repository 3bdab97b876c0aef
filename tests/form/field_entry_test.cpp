// The conversion handlers' reading of a field's UTF-16 text and the texts the
// other fields take.
#include "field_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace zembra::form {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

struct EntryRow {
  const char* name;
  Field entered;
  TPatternWidth width;
  bool spaced;
  char separator;
  std::u16string text;  // as the field holds it
  // What the other fields take; the entered field's own entry is empty.
  std::string decimal;
  std::string hex;
  std::string memory;
  ConvertError error;
};

// 1.5 is the pattern 3FC00000, and the memory text lists its bytes lowest first: 00 00 C0 3F. The
// spaced flag changes the memory text alone; the hexadecimal text stays unbroken. On an error all
// three texts are empty. U+0131 and U+0130 have the low bytes of '1' and '0', so cutting a
// character down to its low byte before checking it would let them through. The last row has the
// right length, which is why it gives not_a_number and not wrong_length.
const EntryRow kEntryRows[] = {
    {"decimal", Field::decimal, pw32, false, '.', u"1.5", "", "3FC00000", "0000C03F",
     ConvertError::none},
    {"decimal, spaced, 64-bit", Field::decimal, pw64, true, '.', u"1", "", "3FF0000000000000",
     "00 00 00 00 00 00 F0 3F", ConvertError::none},
    {"the locale's comma", Field::decimal, pw32, false, ',', u"1,5", "", "3FC00000", "0000C03F",
     ConvertError::none},
    {"a point where the locale has a comma", Field::decimal, pw32, false, ',', u"1.5", "", "", "",
     ConvertError::not_a_number},
    {"a full-width digit is no digit", Field::decimal, pw32, false, '.', u"\uFF11", "", "", "",
     ConvertError::not_a_number},
    {"a character that narrows to a digit", Field::decimal, pw32, false, '.', u"\u0131", "", "", "",
     ConvertError::not_a_number},
    {"not a number", Field::decimal, pw32, false, '.', u"1X", "", "", "",
     ConvertError::not_a_number},
    {"hexadecimal", Field::hex, pw32, false, '.', u"3F800000", "1.000000", "", "0000803F",
     ConvertError::none},
    {"hexadecimal, spaced", Field::hex, pw64, true, '.', u"400921F9F01B866E", "3.141590", "",
     "6E 86 1B F0 F9 21 09 40", ConvertError::none},
    {"seven digits", Field::hex, pw32, false, '.', u"3F80000", "", "", "",
     ConvertError::wrong_length},
    {"a 32-bit pattern at 64 bits", Field::hex, pw64, false, '.', u"3F800000", "", "", "",
     ConvertError::wrong_length},
    {"eight characters, one above U+00FF", Field::hex, pw32, false, '.', u"3F80000\u0130", "", "",
     "", ConvertError::not_a_number},
};

TEST(FieldEntry, TheOtherFieldsFollow) {
  std::string scratch;  // one for all rows, as a window keeps it
  for (const EntryRow& row : kEntryRows) {
    // Scratch still holds what the previous row left in it, so a result that depended on its old
    // content would fail here.
    const FollowingTexts following =
        FollowEntry(row.entered, row.text, row.width, row.spaced, row.separator, scratch);
    EXPECT_EQ(following.decimal(), row.decimal) << row.name;
    EXPECT_EQ(following.hex(), row.hex) << row.name;
    EXPECT_EQ(following.memory(), row.memory) << row.name;
    EXPECT_EQ(following.error(), row.error) << row.name;
  }
}

TEST(FieldEntry, LongDecimalTextRefusedPastItsFirstBlock) {
  std::string bytes;
  std::u16string digits(5000, u'7');
  // An ASSERT, since the comparison below means something only after a successful conversion.
  ASSERT_TRUE(DecimalBytesInto(digits, '.', bytes));
  EXPECT_EQ(bytes, std::string(5000, '7'));
  digits[3000] = u'\u0137';  // narrows to '7'
  EXPECT_FALSE(DecimalBytesInto(digits, '.', bytes));
}

// U+00FF is the last character that fits one byte and U+0100 the first that does not. On the way
// back the byte FF must widen as an unsigned value; sign extension would give U+FFFF.
TEST(FieldEntry, SingleBytesAndBack) {
  EXPECT_EQ(SingleByteText(u"A\u00FF"), std::string("A\xFF"));
  EXPECT_EQ(SingleByteText(u"A\u0100"), std::nullopt);
  EXPECT_EQ(FieldText("A\xFF"), u"A\u00FF");
}

// A separator is taken over only if it is one character that fits a byte. The Arabic one, an empty
// text and a text of two characters all fall back to the point.
TEST(FieldEntry, DecimalSeparatorFromTheLocale) {
  EXPECT_EQ(DecimalSeparatorOf(u"."), '.');
  EXPECT_EQ(DecimalSeparatorOf(u","), ',');
  EXPECT_EQ(DecimalSeparatorOf(u"\u066B"), '.');  // Arabic decimal separator
  EXPECT_EQ(DecimalSeparatorOf(u""), '.');
  EXPECT_EQ(DecimalSeparatorOf(u".."), '.');
}

}  // namespace
}  // namespace zembra::form
