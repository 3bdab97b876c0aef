// The entry point: the application, its title, its desktop identity and
// icon, the one window, the event loop. The program ends with exit code 0 in
// every case.
#include <exception>

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "Unit1.h"
#include "error_box.h"
#include "session_platform.h"

namespace {

// The program's icon at every size it carries (the PNG files in the
// resource folder :/icons).
QIcon ProgramIcon() {
  QIcon icon;
  const QDir folder(QStringLiteral(":/icons"));
  for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    icon.addFile(folder.filePath(name));
  }
  return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before the application object exists: it picks the platform.
  if (const auto platform =
          zembra::ui::PreferredPlatform(zembra::ui::CurrentSessionEnvironment(argc, argv))) {
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zembra"));
  QApplication::setApplicationDisplayName(QStringLiteral("Zembra"));
  // The Wayland app id, matching the installed menu entry zembra.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("zembra"));
  QApplication::setWindowIcon(ProgramIcon());
  try {
    TForm1 form;
    form.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    zembra::ui::ShowErrorBox(nullptr, zembra::ui::ErrorBoxText(error.what()));
  }
  return 0;
}
