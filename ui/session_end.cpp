#include "session_end.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include "Unit1.h"

#if defined(Q_OS_UNIX)
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zembra::ui {
namespace {

#if defined(Q_OS_UNIX)
// A signal handler may do next to nothing: it writes the signal's number to a
// socket, and the event loop reads it there.
int signal_socket[2] = {-1, -1};

extern "C" void WriteSignal(int signal_number) {
  const int saved = errno;
  const char byte = static_cast<char>(signal_number);
  [[maybe_unused]] const ssize_t written = ::write(signal_socket[0], &byte, 1);
  errno = saved;
}
#endif

}  // namespace

SessionEnd::SessionEnd(TForm1& form) : form_(form) {
  // The session manager ends the program by asking the application to quit;
  // the application then closes its windows, which must not save.
  QCoreApplication::instance()->installEventFilter(this);
#if defined(Q_OS_UNIX)
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_socket) != 0) return;
  for (const int fd : signal_socket) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(signal_socket[1], QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
#endif
}

SessionEnd::~SessionEnd() {
#if defined(Q_OS_UNIX)
  for (const int signal_number : {SIGTERM, SIGHUP}) std::signal(signal_number, SIG_DFL);
  for (int& fd : signal_socket) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
#endif
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
    form_.EndSession();
  }
  return false;
}

void SessionEnd::SignalArrived() {
#if defined(Q_OS_UNIX)
  char bytes[16];
  while (::read(signal_socket[1], bytes, sizeof bytes) > 0) {
  }
#endif
  form_.EndSession();
  // Leaves every event loop, an error box's too; the window is not closed,
  // so nothing is saved.
  QCoreApplication::exit(0);
}

}  // namespace zembra::ui
