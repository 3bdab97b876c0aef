// Loaded into a Qt Widgets program with LD_PRELOAD to time its start-up from
// outside: when the first widget has been painted, it writes the
// CLOCK_MONOTONIC time in nanoseconds, as decimal text, to the file
// descriptor named by ZEMBRA_FIRST_PAINT_FD and ends the event loop without
// closing the windows, so the program leaves main() without saving anything.
// The program itself is not changed.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      seen_ = true;
      // Queued: runs once the paint that is under way has been flushed to the
      // window system.
      QMetaObject::invokeMethod(this, &FirstPaint::Report, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Report() {
    const long long painted = MonotonicNanoseconds();
    if (const char* fd_text = std::getenv("ZEMBRA_FIRST_PAINT_FD")) {
      char line[32];
      const int length = std::snprintf(line, sizeof line, "%lld\n", painted);
      if (length > 0 && write(std::atoi(fd_text), line, static_cast<size_t>(length)) < 0) {
        std::perror("first paint hook");
      }
    }
    // exit(), not quit(): since Qt 6 quit() closes the windows first, and the
    // window program would save its options on the way out.
    QCoreApplication::exit(0);
  }

  bool seen_ = false;
};

void Install() {
  QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

// Runs when the library is loaded, before main(): the routine runs inside
// the application object's constructor.
const bool kRegistered = [] {
  qAddPreRoutine(Install);
  return true;
}();

}  // namespace
