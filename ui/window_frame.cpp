/*
 * Handles a Qt window's font fallbacks, its on-top flag and its centring on the primary screen.
 * The centring works in two steps that share the recorded outer size: the showing stores the size
 * it assumed, and the next activation compares it with the real frame and then forgets it.
 */
#include "window_frame.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

namespace zembra::ui {

void InstallFontSubstitutes() {
  static const bool installed = [] {
    // Both families are asked of the system at run time, which needs the QGuiApplication to exist
    // already.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                                QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic"), fixed});
    QFont::insertSubstitutions(
        QStringLiteral("ＭＳ Ｐゴシック"),
        {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"), QStringLiteral("IPAGothic"),
         QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
         QStringLiteral("TakaoPGothic"), general, fixed});
    return true;
  }();
  (void)installed;
}

QPoint CentredTopLeft(const QRect& screen, const QSize& outer) {
  const form::Point corner =
      form::CentredTopLeft({screen.left(), screen.top(), screen.width(), screen.height()},
                           outer.width(), outer.height());
  return {corner.x, corner.y};
}

void SetStayOnTop(QWidget* window, bool on_top) {
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  // Unchanged flags end here, so a repeated call does not touch the window.
  if (flags == window->windowFlags()) return;
  if (QWindow* native = window->windowHandle()) {
    // In place: QWidget::setWindowFlags would hide and re-create the window.
    window->overrideWindowFlags(flags);
    // overrideWindowFlags changes only the widget's own record; this call tells the native window,
    // and the two must agree.
    native->setFlags(flags);
  } else {
    // With no native window yet, there is nothing that could be re-created.
    window->setWindowFlags(flags);
  }
}

void ScreenCentring::Centre(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // At the first showing this leaves the size invalid, so Activated will not centre either.
  if (screen == nullptr) return;
  outer_size_ = window.frameGeometry().size();
  window.move(CentredTopLeft(screen->geometry(), outer_size_));
}

void ScreenCentring::Shown(QWidget& window) {
  // Hiding and showing the window again keeps the place the user gave it.
  if (centred_) return;
  centred_ = true;
  Centre(window);
}

void ScreenCentring::Activated(QWidget& window) {
  // The frame is known only once the window manager has framed the window;
  // if it changed the outer size the first centring assumed, centre again.
  if (centred_ && outer_size_.isValid() && window.frameGeometry().size() != outer_size_) {
    Centre(window);
  }
  // An invalid size fails the test above at every later activation, even if the frame changes
  // again. It is cleared also when the sizes agreed.
  outer_size_ = QSize();  // once
}

}  // namespace zembra::ui
