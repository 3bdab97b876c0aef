/*
 * Converts an error message to box text and shows it, holding the caller in a nested event loop
 * until the box closes.
 */
#include "error_box.h"

#include <string>

#include <QGuiApplication>
#include <QMessageBox>

#include "error_text.h"

namespace zembra::ui {

QString ErrorBoxText(std::string_view utf8_message) {
  const std::string text = form::ErrorBoxText(utf8_message);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // Qt's default guesses the format and could render tags in a message as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace zembra::ui
