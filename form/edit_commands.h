// The edit commands of the edit menu and of the context menu: their rows,
// when each is offered, and the reversed paste's choice of text.
//
// The edit menu and the context menu hold the same rows; a context-menu item
// (a twin) carries its edit-menu item's caption, shortcut and command, and
// after every refresh its enabled flag. The refresh runs before either menu
// opens and before every shortcut key: with a field focused, each item is
// enabled by CommandEnabled for that field; with none, the items keep their
// flags; then the twins take their items' flags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field_entry.h"
#include "pattern_width.h"

namespace zembra::form {

enum class EditCommand : std::uint8_t {
  undo,            // the field's own one-level undo
  cut,             // the selection to the clipboard, removed
  copy,            // the selection to the clipboard
  paste,           // the clipboard's text replaces the whole text
  reversed_paste,  // a memory dump's bytes into Edit2, most significant first
  erase,           // the selection removed, the clipboard untouched
  select_all,
};

// What the enable rules look at: the focused field and the clipboard.
struct FieldState {
  Field field;
  bool can_undo;        // the field's own undo has a change to take back
  bool selected;        // the selection is not empty
  bool has_text;        // the field's text is not empty
  bool clipboard_text;  // the clipboard holds text
};

// Whether `command` is offered while `state` holds: the read-only Edit3
// offers only copy and select all; the reversed paste only in Edit2.
bool CommandEnabled(EditCommand command, const FieldState& state) noexcept;

// One row of the edit menu and its twin in the context menu.
struct EditMenuRow {
  std::string_view item;               // the edit-menu item's name
  std::string_view twin;               // the context-menu item's name
  std::string_view caption;            // UTF-8; empty for a separator
  char shortcut;                       // Ctrl with this key; 0 for none
  std::optional<EditCommand> command;  // none for a separator
};

// The edit menu and the context menu, top to bottom.
inline constexpr std::array<EditMenuRow, 9> kEditMenu{{
    {"Undo1", "Undo2", "元に戻す(&U)", 'Z', EditCommand::undo},
    {"N8", "N10", "", 0, std::nullopt},
    {"Cut1", "Cut2", "切り取り(&T)", 'X', EditCommand::cut},
    {"Copy1", "Copy2", "コピー(&C)", 'C', EditCommand::copy},
    {"Paste1", "Paste2", "貼り付け(&P)", 'V', EditCommand::paste},
    {"PasteSpecial1", "PasteSpecial2", "反転して貼り付け(&H)", 0, EditCommand::reversed_paste},
    {"Delete1", "Delete2", "削除(&D)", 0, EditCommand::erase},
    {"N9", "N11", "", 0, std::nullopt},
    {"SelectAll1", "SelectAll2", "すべて選択(&A)", 0, EditCommand::select_all},
}};

// The row whose shortcut is Ctrl with `key` (an upper-case letter), or null.
const EditMenuRow* ShortcutRow(char key) noexcept;

// The text the reversed paste writes into Edit2 for the clipboard text
// `text` at `width`: a text of exactly the pattern's digits besides blanks
// (U+0020) has its pairs in reverse order; any other is pasted as it is, and
// then nothing is returned (no copy is made). A text with a character above
// U+00FF cannot be a memory dump and is pasted as it is.
std::optional<std::u16string> ReversedPaste(std::u16string_view text, TPatternWidth width);

// A clipboard text as the fields take it: up to its first NUL.
std::u16string_view ClipboardFieldText(std::u16string_view text) noexcept;

}  // namespace zembra::form
