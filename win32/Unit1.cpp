/*
 * Handles the messages of the main window and its fields. WindowProc finds the form that belongs
 * to a window and hands the message to Dispatch, which passes menu choices, shortcuts and field
 * changes through Command to the handlers. A change typed into one field goes through Follow to
 * the others, while most edit commands act on the field that has the focus. The enabled flags of
 * both edit menus are refreshed by N7Click, which therefore has to run before they are shown or
 * consulted.
 */
#include "Unit1.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <optional>
#include <string>

#include "clipboard.h"
#include "error_text.h"
#include "menu_items.h"
#include "options_glue.h"
#include "win_text.h"

namespace form = zembra::form;
using form::EditCommand;
using form::Field;
using zembra::TPatternWidth;
using namespace zembra::win32;

bool TForm1::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  return false;
}

void TForm1::ShowError(const char* utf8_message) {
  MessageBoxW(window_, Wide(form::ErrorBoxText(utf8_message)).c_str(), Wide(form::kTitle).c_str(),
              MB_ICONERROR | MB_OK);
}

bool TForm1::Checked(UINT item) const {
  // The item must exist in N1: for an unknown one GetMenuState returns -1, which would read as
  // checked.
  return (GetMenuState(N1, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

form::CheckMarks TForm1::Marks() const {
  // The order must match that of the members of form::CheckMarks.
  return {Checked(ontop1), Checked(space1), Checked(modefl), Checked(modedo)};
}

TPatternWidth TForm1::CurrentWidth() const {
  return form::WidthOf(Marks());
}

HWND TForm1::EditOf(Field field) const {
  switch (field) {
    case Field::decimal:
      return Edit1;
    case Field::hex:
      return Edit2;
    case Field::memory:
      return Edit3;
  }
  return nullptr;
}

HWND TForm1::FocusedField() const {
  for (HWND field : {Edit1, Edit2, Edit3}) {
    if (Focused(field)) return field;
  }
  return nullptr;
}

void TForm1::Edit1Change() {
  if (Focused(Edit1)) Follow(Field::decimal, Edit1);
}

void TForm1::Edit2Change() {
  if (Focused(Edit2)) Follow(Field::hex, Edit2);
}

void TForm1::Follow(Field entered, HWND field) {
  const std::wstring text = zembra::win32::WindowText(field);
  const zembra::FollowingTexts following = form::FollowEntry(
      entered, Utf16(text), CurrentWidth(), Checked(space1), decimal_separator_, bytes_);
  // The field being typed into is not written back, so its text and cursor stay as the user left
  // them. Edit3 is not an entry field here and is written each time.
  if (entered != Field::decimal) SetFieldText(Edit1, Wide(following.decimal()));
  if (entered != Field::hex) SetFieldText(Edit2, Wide(following.hex()));
  SetFieldText(Edit3, Wide(following.memory()));
}

void TForm1::ontop1Click() {
  // Windows does not flip a menu's check mark by itself, so the new state is worked out from the
  // old mark, stored, and then applied to the window.
  const bool on_top = !Checked(ontop1);
  CheckMenuItem(N1, ontop1, MF_BYCOMMAND | (on_top ? MF_CHECKED : MF_UNCHECKED));
  // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking
  // order changes.
  SetWindowPos(window_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The check mark is the option; the next memory-order text follows it.
void TForm1::space1Click() {
  CheckMenuItem(N1, space1, MF_BYCOMMAND | (Checked(space1) ? MF_UNCHECKED : MF_CHECKED));
}

void TForm1::modeflClick() {
  SetWidth(TPatternWidth::pw32);
}

void TForm1::modedoClick() {
  SetWidth(TPatternWidth::pw64);
}

// Edit2's limit tells the width in force before the click; the check marks
// show the new one from the start.
void TForm1::SetWidth(TPatternWidth width) {
  // This clears the mark of every item from modefl to modedo before setting one, so no other
  // item's id may lie between them.
  CheckMenuRadioItem(N1, modefl, modedo, width == TPatternWidth::pw32 ? modefl : modedo,
                     MF_BYCOMMAND);
  const auto limit = static_cast<int>(SendMessageW(Edit2, EM_GETLIMITTEXT, 0, 0));
  // SwitchWidth decides what to limit and clear, and acts through the two callbacks. If a cleared
  // entry field has the focus, its change notice runs Follow inside the write, which already reads
  // the new width because the marks were switched first.
  form::SwitchWidth(
      limit, width,
      [this](int digits) { SendMessageW(Edit2, EM_LIMITTEXT, static_cast<WPARAM>(digits), 0); },
      [this](Field field) { SetFieldText(EditOf(field), L""); });
}

void TForm1::FormClose() {
  zembra::win32::SaveWindowOptions(form::OptionsOf<zembra::win32::WindowOptions>(Marks()));
}

// Works in two passes: the focused field's state sets the items of N7, then their flags are copied
// to the items with the same ids in PopupMenu1.
void TForm1::N7Click() {
  if (HWND field = FocusedField()) {
    DWORD start = 0;
    DWORD end = 0;
    // The positions are fetched through pointers because the message's return value has only 16
    // bits for each. Equal positions mean a bare cursor: 3 and 3 is no selection, 2 and 5 is one.
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    const form::FieldState state{field == Edit1   ? Field::decimal
                                 : field == Edit2 ? Field::hex
                                                  : Field::memory,
                                 SendMessageW(field, EM_CANUNDO, 0, 0) != 0, end != start,
                                 GetWindowTextLengthW(field) > 0, ClipboardHasText()};
    for (const form::EditMenuRow& row : form::kEditMenu) {
      if (!row.command) continue;
      EnableMenuItem(
          N7, ItemOf(*row.command),
          MF_BYCOMMAND | (form::CommandEnabled(*row.command, state) ? MF_ENABLED : MF_GRAYED));
    }
  }
  // Without a focused field the items keep their flags; the twins follow them.
  for (const form::EditMenuRow& row : form::kEditMenu) {
    if (!row.command) continue;
    const UINT item = ItemOf(*row.command);
    const bool enabled = (GetMenuState(N7, item, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    EnableMenuItem(PopupMenu1, item, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

void TForm1::Undo1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_UNDO, 0, 0);
}

void TForm1::Cut1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_CUT, 0, 0);
}

void TForm1::Copy1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_COPY, 0, 0);
}

// The clipboard's text replaces the whole text, not only the selection.
void TForm1::Paste1Click() {
  if (HWND field = FocusedField()) {
    // The range 0 to -1 selects everything, and WM_PASTE then overwrites it. If the clipboard
    // holds no text, only the selection changes.
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_PASTE, 0, 0);
  }
}

void TForm1::PasteSpecial1Click() {
  // Without this test an empty clipboard would go on to overwrite Edit2.
  if (!ClipboardHasText()) return;
  const std::wstring text = ClipboardText(window_);
  const auto reversed = form::ReversedPaste(Utf16(text), CurrentWidth());
  // The target is Edit2 whichever field has the focus. When no reversed form comes back, the
  // clipboard's text goes in as it is. Both strings are named locals because only views of them
  // are passed on.
  SetFieldText(Edit2, reversed ? WideView(*reversed) : std::wstring_view(text));
}

void TForm1::Delete1Click() {
  // Removes the selection and, unlike WM_CUT, leaves the clipboard alone.
  if (HWND field = FocusedField()) SendMessageW(field, WM_CLEAR, 0, 0);
}

void TForm1::SelectAll1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, EM_SETSEL, 0, -1);
}

void TForm1::RunEditCommand(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return Undo1Click();
    case EditCommand::cut:
      return Cut1Click();
    case EditCommand::copy:
      return Copy1Click();
    case EditCommand::paste:
      return Paste1Click();
    case EditCommand::reversed_paste:
      return PasteSpecial1Click();
    case EditCommand::erase:
      return Delete1Click();
    case EditCommand::select_all:
      return SelectAll1Click();
  }
}

void TForm1::TakeShortcut(char key) {
  const form::EditMenuRow* row = form::ShortcutRow(key);
  // The focus is tested before the refresh because N7Click leaves the old flags in place when no
  // field is focused.
  if (row == nullptr || !row->command || FocusedField() == nullptr) return;
  // No menu has opened for a shortcut, so the flags may date from an earlier selection or
  // clipboard; Ctrl+C right after selecting text would otherwise find copy still grey.
  N7Click();
  const UINT state = GetMenuState(PopupMenu1, ItemOf(*row->command), MF_BYCOMMAND);
  if ((state & (MF_GRAYED | MF_DISABLED)) == 0) RunEditCommand(*row->command);
}

void TForm1::ShowContextMenu(HWND field, LPARAM where) {
  // The menu's flags and its commands go by the focused field, so the clicked field must have the
  // focus before the menu opens.
  if (GetFocus() != field) SetFocus(field);
  // Screen coordinates are signed: on a monitor left of the primary one the low word may be
  // 0xFFF6, which must be read as -10 and not 65526.
  POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  if (where == -1) {
    // From the keyboard (Shift+F10, the menu key): below the field's left end.
    RECT rect;
    GetWindowRect(field, &rect);
    at = {rect.left, rect.bottom};
  }
  // Its opening runs N7Click (WM_INITMENUPOPUP); the chosen item comes back
  // as the window's command, as from the edit menu.
  TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                 nullptr);
}

void TForm1::ReadDecimalSeparator() {
  wchar_t point[8] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, point, 8);
  // The returned length counts the closing null, so a one-character separator gives 2 and a view
  // of one character. A failed call gives 0 and an empty separator 1; both fall back to the point.
  // The cast holds because wchar_t has 16 bits on Windows.
  decimal_separator_ = form::DecimalSeparatorOf(
      length > 1 ? std::u16string_view(reinterpret_cast<const char16_t*>(point),
                                       static_cast<std::size_t>(length - 1))
                 : std::u16string_view(u"."));
}

void TForm1::Command(WORD id, WORD code, HWND control) {
  // Controls send their own handle, menus and accelerators send null. Returning here keeps a
  // control's id from being taken for a menu item's.
  if (control != nullptr) {
    if (code == EN_CHANGE && control == Edit1) RunGuarded([this] { Edit1Change(); });
    if (code == EN_CHANGE && control == Edit2) RunGuarded([this] { Edit2Change(); });
    return;
  }
  if (id >= kShortcutBase && id < kShortcutBase + 4) {
    // The ids are consecutive, so the offset is the index: kShortcutBase + 2 takes
    // kShortcutKeys[2]. The table must hold at least four keys in the order of the ids.
    TakeShortcut(kShortcutKeys[id - kShortcutBase]);
    return;
  }
  switch (id) {
    case ontop1:
      RunGuarded([this] { ontop1Click(); });
      return;
    case space1:
      RunGuarded([this] { space1Click(); });
      return;
    case modefl:
      RunGuarded([this] { modeflClick(); });
      return;
    case modedo:
      RunGuarded([this] { modedoClick(); });
      return;
    default:
      break;
  }
  // Both edit menus use the same item ids, so one search serves a choice from either.
  for (const form::EditMenuRow& row : form::kEditMenu) {
    if (row.command && id == ItemOf(*row.command)) {
      const EditCommand command = *row.command;
      RunGuarded([this, command] { RunEditCommand(command); });
      return;
    }
  }
  // IDOK and IDCANCEL, which the dialog keys (Enter, Escape) send: nothing.
}

LRESULT TForm1::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_INITMENUPOPUP: {
      const auto menu = reinterpret_cast<HMENU>(wparam);
      // One call refreshes both edit menus, so it does not matter which of them is opening.
      if (menu == N7 || menu == PopupMenu1) RunGuarded([this] { N7Click(); });
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lparam);
      if (control == Label1 || control == Label2 || control == Label3) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        SetBkColor(dc, RGB(0, 0, 0x80));
        // SetBkColor colours only the ground behind the letters; the returned brush fills the rest
        // of the label. Windows does not delete this brush, so it can be returned for every
        // painting.
        return reinterpret_cast<LRESULT>(navy_);
      }
      break;  // the read-only field: the system's button face
    }
    case WM_ACTIVATE:
      // The field that had the focus gets it back; Edit1 at the first time.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (HWND field = FocusedField()) last_focus_ = field;
      } else if (HIWORD(wparam) == 0) {
        // The high word is nonzero while the window is minimised, and then no focus is set.
        // Returning without DefWindowProcW matters, because the default handling would move the
        // focus to the window itself.
        SetFocus(last_focus_ != nullptr ? last_focus_ : Edit1);
        return 0;
      }
      break;
    case WM_CLOSE: {
      // A failed save keeps the window and says that closing again ends
      // without saving; a second failure in a row ends without a box.
      const form::CloseResult result = close_rule_.Close([this] { FormClose(); });
      if (result.box_text) {
        MessageBoxW(window_, Wide(*result.box_text).c_str(), Wide(form::kTitle).c_str(),
                    MB_ICONERROR | MB_OK);
      }
      // This comes after the box, which needs window_ as its owner; DestroyWindow runs WM_DESTROY
      // before it returns, and that sets window_ to null.
      if (result.closes) DestroyWindow(window_);
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Logging off or shutting down ends the program without saving.
      if (wparam != 0) {
        close_rule_.SessionEnding();
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      // From here on WindowProc no longer matches this window to the form, so the messages that
      // still follow, such as WM_NCDESTROY, get the default handling.
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // The high word is the new resolution, for example 144 at 150 percent. Controls and fonts
      // are made for it first, then the window takes the suggested rectangle, and last
      // FitClientArea corrects the size while keeping that top-left corner.
      LayOut(static_cast<int>(HIWORD(wparam)));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitClientArea();
      return 0;
    }
    case WM_SETTINGCHANGE:
      // Texts already shown stay as they are; the next entry uses the new separator.
      ReadDecimalSeparator();
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    // Messages arrive while the window is still being created, before its handle has been
    // returned, so the handle is stored here. The creation call must pass the TForm1 as its
    // parameter.
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Catches messages that come before WM_NCCREATE, when no form is attached yet, and those after
  // WM_DESTROY, when window_ is null.
  if (form == nullptr || form->window_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // No exception leaves a window procedure: it is shown, and the program goes on.
  try {
    return form->Dispatch(message, wparam, lparam);
  } catch (const std::exception& error) {
    form->ShowError(error.what());
  }
  return 0;
}

LRESULT CALLBACK TForm1::FieldProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                   DWORD_PTR data) {
  if (message == WM_CONTEXTMENU) {
    auto* form = reinterpret_cast<TForm1*>(data);
    try {
      form->ShowContextMenu(field, lparam);
    } catch (const std::exception& error) {
      form->ShowError(error.what());
    }
    // Ending here keeps the edit control from opening its own context menu as well.
    return 0;
  }
  // A subclass has to be taken off before its window is gone. The id 1 must equal the one it was
  // installed with, or nothing is removed.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(field, FieldProc, 1);
  return DefSubclassProc(field, message, wparam, lparam);
}
