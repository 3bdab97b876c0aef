/*
 * Copies the clipboard's text while it is open and locked, so the result stays valid after it
 * closes.
 */
#include "clipboard.h"

#include <cwchar>

namespace zembra::win32 {

bool ClipboardHasText() {
  return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

std::wstring ClipboardText(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!OpenClipboard(owner)) {
      Sleep(10);
      continue;
    }
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        // GlobalSize gives bytes, so the division turns them into characters; the result bounds
        // the search for the NUL.
        const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
        text.assign(chars, wcsnlen(chars, room));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }
  return {};
}

}  // namespace zembra::win32
