// When each edit command is offered, and what the reversed paste writes.
#include "edit_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zembra::form {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// The commands enabled for a state, one letter each in menu order: U undo,
// X cut, C copy, V paste, H reversed paste, D delete, A select all.
std::string Enabled(const FieldState& state) {
  std::string letters;
  // The order of this array fixes the order of the letters, so the strings in kEnableRows must
  // list theirs the same way; a field that offers everything gives UXCVHDA.
  const std::pair<EditCommand, char> commands[] = {
      {EditCommand::undo, 'U'},           {EditCommand::cut, 'X'},
      {EditCommand::copy, 'C'},           {EditCommand::paste, 'V'},
      {EditCommand::reversed_paste, 'H'}, {EditCommand::erase, 'D'},
      {EditCommand::select_all, 'A'}};
  for (const auto& [command, letter] : commands) {
    if (CommandEnabled(command, state)) letters += letter;
  }
  return letters;
}

struct EnableRow {
  const char* name;
  FieldState state;  // field, can undo, selected, has text, clipboard text
  const char* enabled;
};

// The memory field yields at most copy and select all, even with undo, a selection and clipboard
// text present. Reversed paste shows up only for the hexadecimal field, and only together with
// paste, which needs clipboard text. Select all depends on the field having text, not on a
// selection, hence "VA" for a filled decimal field with nothing selected.
const EnableRow kEnableRows[] = {
    {"decimal field, everything possible", {Field::decimal, true, true, true, true}, "UXCVDA"},
    {"hexadecimal field, everything possible", {Field::hex, true, true, true, true}, "UXCVHDA"},
    {"memory field, everything possible", {Field::memory, true, true, true, true}, "CA"},
    {"memory field, nothing selected", {Field::memory, false, false, true, true}, "A"},
    {"memory field, empty", {Field::memory, false, false, false, true}, ""},
    {"no text on the clipboard", {Field::hex, false, true, true, false}, "XCDA"},
    {"nothing selected", {Field::decimal, false, false, true, true}, "VA"},
    {"empty decimal field", {Field::decimal, false, false, false, false}, ""},
    {"right after typing", {Field::decimal, true, false, true, false}, "UA"},
    {"clipboard text, decimal field", {Field::decimal, false, false, false, true}, "V"},
    {"clipboard text, hexadecimal field", {Field::hex, false, false, false, true}, "VH"},
};

TEST(EditCommands, EnabledByTheFocusedFieldAndTheClipboard) {
  for (const EnableRow& row : kEnableRows) {
    EXPECT_EQ(Enabled(row.state), row.enabled) << row.name;
  }
}

TEST(EditCommands, FourShortcutsReachTheirCommands) {
  const std::pair<char, EditCommand> keys[] = {{'Z', EditCommand::undo},
                                               {'X', EditCommand::cut},
                                               {'C', EditCommand::copy},
                                               {'V', EditCommand::paste}};
  for (const auto& [key, command] : keys) {
    const EditMenuRow* row = ShortcutRow(key);
    // An ASSERT, because the next line dereferences the row; a null one has to end the test here.
    ASSERT_NE(row, nullptr) << key;
    EXPECT_EQ(row->command, command) << key;
  }
  // A, D, H and U are letters of this test's own notation, not shortcuts, and a zero character
  // must find no row either.
  for (const char key : {'A', 'D', 'H', 'U', '\0'}) EXPECT_EQ(ShortcutRow(key), nullptr) << key;
}

struct PasteRow {
  const char* name;
  TPatternWidth width;
  std::u16string clipboard;
  std::optional<std::u16string> written;  // none: pasted as it is
};

const PasteRow kPasteRows[] = {
    {"spaced", pw32, u"00 00 80 3F", u"3F800000"},
    {"unspaced", pw32, u"0000803F", u"3F800000"},
    {"a blank after every character", pw32, u"0 0 0 0 8 0 3 F ", u"3F800000"},
    {"lower case", pw32, u"00 00 80 3f", u"3F800000"},
    {"letters that are no digits are reversed all the same", pw32, u"ABCDEFGH", u"GHEFCDAB"},
    {"64-bit", pw64, u"6E 86 1B F0 F9 21 09 40", u"400921F9F01B866E"},
    {"a line break counts", pw32, u"00 00 80 3F\r\n", std::nullopt},
    {"tabs count", pw32, u"00\t00\t80\t3F", std::nullopt},
    {"sixteen digits at 32 bits", pw32, u"00 00 00 00 00 00 F0 3F", std::nullopt},
    {"eight digits at 64 bits", pw64, u"0000803F", std::nullopt},
    {"empty", pw32, u"", std::nullopt},
    {"a full-width blank is no blank", pw32, u"00\u300000 80 3F", std::nullopt},
    {"a character above U+00FF", pw32, u"0000803\uFF26", std::nullopt},
};

TEST(EditCommands, ReversedPasteChoosesTheText) {
  for (const PasteRow& row : kPasteRows) {
    EXPECT_EQ(ReversedPaste(row.clipboard, row.width), row.written) << row.name;
  }
}

TEST(EditCommands, ClipboardTextEndsAtItsFirstNul) {
  // The length is passed explicitly because a view made from the bare literal would already stop
  // at the NUL. The blank after \0 keeps the 3 from being read as part of the octal escape.
  EXPECT_EQ(ClipboardFieldText(std::u16string_view(u"12\0 34", 6)), u"12");
  EXPECT_EQ(ClipboardFieldText(u"1234"), u"1234");
  EXPECT_EQ(ClipboardFieldText(std::u16string_view(u"\0", 1)), u"");
}

}  // namespace
}  // namespace zembra::form
