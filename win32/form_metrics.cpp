/*
 * Measures the form for its monitor: callers take the resolution from WindowDpi and pass it on to
 * get the frame size and the field font. Newer user32 functions are looked up at run time, with
 * older calls standing in where they are absent or fail. The font's face is chosen by asking the
 * system which faces are installed.
 */
#include "form_metrics.h"

#include <string>

#include "form_layout.h"
#include "win_text.h"

namespace zembra::win32 {

namespace {

// Looks up a function of user32 that older systems lack.
template <class Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero stops the enumeration; one match is enough.
  return 0;
}

bool FaceInstalled(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // copy adds no NUL; the zeroed structure and the one place held back keep the name terminated.
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

int WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once and kept, a null result included.
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(window)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : form::kDesignDpi;
}

SIZE OuterSize(SIZE client, DWORD style, DWORD ex_style, int dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  // The frame grows this rectangle outwards, so left and top turn negative: a client 300 wide with
  // 3 on each side runs from -3 to 303, 306 in all.
  RECT rect{0, 0, client.cx, client.cy};
  if (adjust_for_dpi == nullptr ||
      !adjust_for_dpi(&rect, style, TRUE, ex_style, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&rect, style, TRUE, ex_style);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

HFONT CreateFieldFont(int dpi) {
  std::wstring face = Wide(form::kFieldFontFace);
  BYTE charset = SHIFTJIS_CHARSET;
  if (!FaceInstalled(face)) {
    // The Japanese UI faces of later systems, then the message font.
    face.clear();
    for (const wchar_t* fallback : {L"MS Gothic", L"Yu Gothic UI", L"Meiryo UI", L"Meiryo"}) {
      if (FaceInstalled(fallback)) {
        face = fallback;
        break;
      }
    }
    if (face.empty()) {
      NONCLIENTMETRICSW metrics{};
      metrics.cbSize = sizeof metrics;
      if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        face = metrics.lfMessageFont.lfFaceName;
      }
      // None of the Japanese faces was found, so the charset no longer asks for Shift-JIS, which
      // the message font may lack.
      charset = DEFAULT_CHARSET;
    }
  }
  LOGFONTW font{};
  font.lfHeight = form::Scaled(form::kFieldFontHeight, dpi);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

}  // namespace zembra::win32
