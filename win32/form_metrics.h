// The form's sizes and fonts at the resolution of the monitor it is on.
// Lengths are designed at 96 dots per inch and scaled from there; on a
// system older than per-monitor resolutions, the system's resolution is
// used throughout.
#pragma once

#include <windows.h>

namespace zembra::win32 {

// The resolution (dots per inch) the window is drawn at.
int WindowDpi(HWND window);

// The outer size of a window of `style` with a menu bar whose client area is
// `client` at `dpi`.
SIZE OuterSize(SIZE client, DWORD style, DWORD ex_style, int dpi);

// The fixed-pitch Japanese Gothic of the labels and fields at `dpi`: the
// form's face where the system has it, else the system's Japanese UI face,
// else the system's message font. The caller deletes it.
HFONT CreateFieldFont(int dpi);

}  // namespace zembra::win32
