// The end of the session while the window is open: logging off or shutting
// down (the session manager tells the program to quit), SIGTERM or SIGHUP.
// The program then ends with exit code 0 without saving the options and
// without an error box; only a close by the user saves.
#pragma once

#include <QObject>

class TForm1;
class QSocketNotifier;

namespace zembra::ui {

class SessionEnd : public QObject {
 public:
  // Watches for the session's end for `form` until destroyed.
  explicit SessionEnd(TForm1& form);
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SignalArrived();
  TForm1& form_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zembra::ui
