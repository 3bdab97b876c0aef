/*
 * Decides which edit commands are offered and prepares clipboard text for pasting.
 */
#include "edit_commands.h"

#include <algorithm>
#include <cstddef>

#include "field_model.h"

namespace zembra::form {

bool CommandEnabled(EditCommand command, const FieldState& state) noexcept {
  const bool editable = state.field != Field::memory;
  switch (command) {
    case EditCommand::undo:
      return editable && state.can_undo;
    case EditCommand::cut:
    case EditCommand::erase:
      return editable && state.selected;
    case EditCommand::copy:
      return state.selected;
    case EditCommand::paste:
      return editable && state.clipboard_text;
    case EditCommand::reversed_paste:
      return state.field == Field::hex && state.clipboard_text;
    case EditCommand::select_all:
      return state.has_text;
  }
  return false;
}

const EditMenuRow* ShortcutRow(char key) noexcept {
  for (const EditMenuRow& row : kEditMenu) {
    // Rows without a shortcut hold 0, so without this test key 0 would match the first of them,
    // N8.
    if (key != 0 && row.shortcut == key) return &row;
  }
  return nullptr;
}

std::optional<std::u16string> ReversedPaste(std::u16string_view text, TPatternWidth width) {
  // At 32 bits, "00 00 80 3F" leaves 8 characters and goes on; with a line feed at its end it
  // leaves 9 and is pasted as it is.
  const auto kept = std::count_if(text.begin(), text.end(), [](char16_t c) { return c != u' '; });
  if (kept != DigitCount(width)) return std::nullopt;
  const auto bytes = SingleByteText(text);
  if (!bytes) return std::nullopt;
  return FieldText(ReversedPasteText(*bytes, width));
}

std::u16string_view ClipboardFieldText(std::u16string_view text) noexcept {
  // Without a NUL, find gives npos and min makes that the full length. The result views the
  // caller's characters.
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

}  // namespace zembra::form
