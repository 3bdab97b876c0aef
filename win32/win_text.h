// Texts between the form logic (UTF-8 captions, UTF-16 field texts) and the
// wide Win32 API, and the fields' text as the form reads and writes it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zembra::win32 {

// UTF-8 (captions, messages) as a wide text.
std::wstring Wide(std::string_view utf8);
// A wide text (paths) as UTF-8.
std::string Utf8(std::wstring_view wide);

// A wide text as the form logic's UTF-16 and back (wchar_t has 16 bits here).
inline std::u16string_view Utf16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
inline std::wstring_view WideView(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

// A window's whole text.
std::wstring WindowText(HWND window);

// Writes a field's text as the fields hold it, every letter in upper case. A
// text that differs from the field's replaces it whole, whatever the field's
// typing limit, and the field's change notice runs inside the write; the
// same text writes nothing and runs nothing.
void SetFieldText(HWND field, std::wstring_view text);

}  // namespace zembra::win32
