// The look of the window that is not in the form file: its frame, its fixed
// client size, its fonts' stand-ins and its place on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace zembra::ui {

// A title bar with the system menu, minimise and close buttons; no maximise
// button. The size is fixed separately.
inline constexpr Qt::WindowFlags kFrameFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The client area below the menu bar.
inline constexpr QSize kClientSize(294, 120);

// The form asks for the Windows Japanese Gothic fonts by name; where they
// are missing, the Japanese Gothic fonts of Linux (IPA, Noto CJK, VL,
// Takao) stand in, then the system's own fonts. Installed once per process.
void InstallFontSubstitutes();

// Top-left corner that centres a window of `outer` size (frame included) on
// `screen`: the offsets are (screen - window) div 2, and never negative.
QPoint CentredTopLeft(const QRect& screen, const QSize& outer);

}  // namespace zembra::ui
