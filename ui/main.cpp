// The entry point: the application, its title, the one window, the event
// loop. The program ends with exit code 0 in every case.
#include <exception>

#include <QApplication>

#include "Unit1.h"
#include "error_box.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zembra"));
  QApplication::setApplicationDisplayName(QStringLiteral("Zembra"));
  try {
    TForm1 form;
    form.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    zembra::ui::ShowErrorBox(nullptr, zembra::ui::ErrorBoxText(error.what()));
  }
  return 0;
}
