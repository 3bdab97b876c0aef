// The window's menu items and controls by number: the options menu's items,
// the edit commands' items (the same number in the edit menu and in the
// context menu), the accelerator table's commands and the controls' ids.
#pragma once

#include <windows.h>

#include "edit_commands.h"
#include "options_menu.h"

namespace zembra::win32 {

inline constexpr wchar_t kClassName[] = L"TForm1";
// A single border with the system menu and the minimise box; no sizing, no
// maximise box.
inline constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

inline constexpr UINT ontop1 = 0x7001;
inline constexpr UINT space1 = 0x7002;
inline constexpr UINT modefl = 0x7003;
inline constexpr UINT modedo = 0x7004;
inline constexpr UINT kEditBase = 0x7010;
// The accelerator table's commands (zembra.rc), Ctrl+Z, X, C, V in order.
inline constexpr UINT kShortcutBase = 0x7101;
inline constexpr char kShortcutKeys[] = "ZXCV";

inline constexpr int kFieldIds[] = {101, 102, 103};
inline constexpr int kLabelIds[] = {201, 202, 203};

// An edit command's item.
constexpr UINT ItemOf(form::EditCommand command) {
  return kEditBase + static_cast<UINT>(command);
}

// An options menu item; 0 for the separator.
constexpr UINT ItemOf(form::OptionsItem item) {
  switch (item) {
    case form::OptionsItem::ontop1:
      return ontop1;
    case form::OptionsItem::space1:
      return space1;
    case form::OptionsItem::modefl:
      return modefl;
    case form::OptionsItem::modedo:
      return modedo;
    case form::OptionsItem::separator:
      break;
  }
  return 0;
}

}  // namespace zembra::win32
