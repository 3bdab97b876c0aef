// The clipboard's plain text, as the reversed paste and the enable rules read it.
#pragma once

#include <windows.h>

#include <string>

namespace zembra::win32 {

// Whether the clipboard holds text the system offers as Unicode text.
bool ClipboardHasText();

// The clipboard's text up to its first NUL; empty when no text can be had.
// Another program may hold the clipboard open for a moment: a few tries are
// made within about 100 ms.
std::wstring ClipboardText(HWND owner);

}  // namespace zembra::win32
