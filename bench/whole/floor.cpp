// zembra-floor: the least a Qt Widgets window with one line edit costs, as
// the floor for the start-up time and memory of zembra-gui. Built with the
// same compiler, flags and Qt as the window program.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLineEdit(&window));
  window.show();
  return QApplication::exec();
}
