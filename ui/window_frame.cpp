#include "window_frame.h"

#include <algorithm>

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace zembra::ui {

void InstallFontSubstitutes() {
  static const bool installed = [] {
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
  const int left = std::max(0, (screen.width() - outer.width()) / 2);
  const int top = std::max(0, (screen.height() - outer.height()) / 2);
  return screen.topLeft() + QPoint(left, top);
}

}  // namespace zembra::ui
