// The look and place of the window that are not in the form file: its frame,
// its fixed client size, its fonts' stand-ins, its place on the screen at
// the first showing, and whether it stays on top.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include "form_layout.h"

class QWidget;

namespace zembra::ui {

// A title bar with the system menu, minimise and close buttons; no maximise
// button. The size is fixed separately.
inline constexpr Qt::WindowFlags kFrameFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The client area below the menu bar.
inline constexpr QSize kClientSize(form::kClientWidth, form::kClientHeight);

// The form asks for the Windows Japanese Gothic fonts by name; where they
// are missing, the Japanese Gothic fonts of Linux (IPA, Noto CJK, VL,
// Takao) stand in, then the system's own fonts. Installed once per process.
void InstallFontSubstitutes();

// Top-left corner that centres a window of `outer` size (frame included) on
// `screen`: the offsets are (screen - window) div 2, and never negative.
QPoint CentredTopLeft(const QRect& screen, const QSize& outer);

// Makes `window` stay above the windows of other programs, or ends that, at
// once and in place: its native window is not re-created, so it keeps its
// place, its fields and its focus.
void SetStayOnTop(QWidget* window, bool on_top);

// Centres a window on the primary screen when it is first shown, and once
// more when it first becomes active if the window manager's frame changed
// its outer size meanwhile; later the window stays where the user puts it.
class ScreenCentring {
 public:
  void Shown(QWidget& window);      // the window is shown (not spontaneously)
  void Activated(QWidget& window);  // the window became active

 private:
  void Centre(QWidget& window);
  bool centred_ = false;
  QSize outer_size_;  // the outer size the first centring used; then invalid
};

}  // namespace zembra::ui
