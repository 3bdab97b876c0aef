// A real main window for the tests: its settings file in a temporary folder,
// its error box replaced by a recorder, shown and active on the offscreen
// platform.
#pragma once

#include <memory>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "Unit1.h"

class FormFixture {
 public:
  // `ini` is the settings file's content; a null text means no file.
  explicit FormFixture(const QByteArray& ini = QByteArray()) {
    path_ = dir_.filePath(QStringLiteral("zembra.ini"));
    if (!ini.isNull()) {
      QFile file(path_);
      if (file.open(QIODevice::WriteOnly)) file.write(ini);
    }
    form_ = std::make_unique<TForm1>(nullptr, path_);
    form_->SetErrorDisplay([this](const QString& text) { errors_.append(text); });
  }

  // Shows the window and waits until it is active with Edit1 focused.
  bool Show() {
    form_->show();
    QApplication::setActiveWindow(form_.get());
    return QTest::qWaitForWindowActive(form_.get());
  }

  TForm1& form() { return *form_; }
  TForm1* operator->() { return form_.get(); }
  const QString& path() const { return path_; }
  QString dirPath() const { return dir_.path(); }
  const QStringList& errors() const { return errors_; }

  // Focuses `field` as a click would and types `keys` into it.
  static void Type(QWidget* field, const QString& keys) {
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, keys);
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<TForm1> form_;
  QStringList errors_;
};

// A memory dump as a clipboard text: "00 01 02 ... FF 00 ...", `size`
// characters, its first byte `first`.
inline QString MemoryDumpText(qsizetype size, int first = 0) {
  QString dump;
  dump.reserve(size + 3);
  for (int i = first; dump.size() < size; ++i) {
    dump += QString::number(i % 256, 16).rightJustified(2, u'0').toUpper() + u' ';
  }
  dump.truncate(size);
  return dump;
}
