// The entry point: the application, its title, its desktop identity and
// icon, the one window, the event loop. The program ends with exit code 0 in
// every case, except when the window system cannot be reached at all: then
// it says so and ends with 1. --help and --version print their text and end
// before any window.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QIcon>

#include "Unit1.h"
#include "error_box.h"
#include "program_info.h"
#include "session_end.h"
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

QtMessageHandler qt_handler = nullptr;

// Qt ends the process with abort() when it cannot start its platform, as
// when no display can be opened: say why in one line and end plainly, with
// no core dump.
void FatalAtStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    qt_handler(type, context, message);
    return;
  }
  const QByteArray first_line = message.section(u'\n', 0, 0).toLocal8Bit();
  std::fprintf(stderr, "zembra-gui: cannot start the window system: %s\n", first_line.constData());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version answer before Qt starts: no window, no display.
  if (const auto info = zembra::ui::RequestedProgramInfo(argc, argv);
      info != zembra::ui::ProgramInfo::none) {
    return zembra::ui::PrintProgramInfo(info);
  }
#if defined(SIGXFSZ)
  // Under a file-size limit a write past it would kill the program with
  // SIGXFSZ, options lost and no word said; ignored, the write fails with
  // EFBIG, the save reports it in the error box and the window stays open.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Before the application object exists: it picks the platform.
  if (const auto platform =
          zembra::ui::PreferredPlatform(zembra::ui::CurrentSessionEnvironment(argc, argv))) {
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
  }
  qt_handler = qInstallMessageHandler(FatalAtStart);
  QApplication application(argc, argv);
  qInstallMessageHandler(qt_handler);
  QApplication::setApplicationName(QStringLiteral("Zembra"));
  QApplication::setApplicationDisplayName(QStringLiteral("Zembra"));
  // The Wayland app id, matching the installed menu entry zembra.desktop.
  QGuiApplication::setDesktopFileName(QStringLiteral("zembra"));
  QApplication::setWindowIcon(ProgramIcon());
  try {
    TForm1 form;
    const zembra::ui::SessionEnd session_end(form);  // logging off ends without saving
    form.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    zembra::ui::ShowErrorBox(nullptr, zembra::ui::ErrorBoxText(error.what()));
  }
  return 0;
}
