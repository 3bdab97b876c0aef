#include "error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace zembra::ui {

QString ErrorBoxText(std::string_view utf8_message) {
  QString text =
      QString::fromUtf8(utf8_message.data(), static_cast<qsizetype>(utf8_message.size()));
  if (!utf8_message.empty() && static_cast<unsigned char>(utf8_message.back()) > '.') {
    text += u'.';
  }
  return text;
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace zembra::ui
