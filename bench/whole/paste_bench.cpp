// A large clipboard text through the real window, one road and one size a
// run (peak memory is the process's own): the paste with the repaint that
// follows it, one keystroke after it, the processor time of the idle window
// over ten seconds (first while the caret blinks, then once it has stopped),
// and peak memory.
//
// Roads: "decimal" is Ctrl+V into 10進数 (Edit1); "number" the same with a
// text that is one long decimal number (every character is read by the
// conversion); "reversed" is the reversed paste into 16進数 (Edit2).
// The clipboard text is a memory dump ("00 01 02 ..."), made by this process
// before anything is measured, so it is owned here and costs one copy of
// its own in the peak.
// Usage: zembra-paste-bench ROAD CHARACTERS [IDLE_SECONDS]
// Prints one line: road, characters, paste ms (wall and processor), the
// first key's ms and the median of the four after it, idle processor %, RSS before the text was
// made, peak RSS, and the growth of the peak over that RSS as a multiple of the text's UTF-16 size.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "form_fixture.h"

namespace {

// A field of /proc/self/status, in KiB.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
  }
  return 0;
}

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "000...0001.2345": a number whose every digit is read.
QString Number(qsizetype size) {
  QString text(size - 6, u'0');
  text += QStringLiteral("1.2345");
  return text;
}

// Time of `action` and the repaint of the window it leads to.
double TimedMs(TForm1& form, const std::function<void()>& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  form.repaint();
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: zembra-paste-bench decimal|number|reversed CHARACTERS [IDLE_SECONDS]\n");
    return 2;
  }
  const std::string road = argv[1];
  const qsizetype size = std::atoll(argv[2]);
  const int idle_seconds = argc > 3 ? std::atoi(argv[3]) : 10;
  FormFixture f;
  if (!f.Show()) return 1;
  TForm1& form = f.form();
  QCoreApplication::processEvents();
  const long rss_before = StatusKiB("VmRSS:");

  QGuiApplication::clipboard()->setText(road == "number" ? Number(size) : MemoryDumpText(size));
  TUpperEdit* field = road == "reversed" ? form.Edit2 : form.Edit1;
  field->setFocus();
  QCoreApplication::processEvents();

  const double paste_processor = ProcessorSeconds();
  const double paste_ms = TimedMs(form, [&] {
    if (road == "reversed") {
      form.PasteSpecial1->trigger();
    } else {
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
  });
  const double paste_processor_ms = (ProcessorSeconds() - paste_processor) * 1000;
  if (field->text().size() != size) {
    std::fprintf(stderr, "the field holds %lld characters\n",
                 static_cast<long long>(field->text().size()));
    return 1;
  }

  // Keystrokes at the end of the text: a digit and Backspace in turns in
  // 10進数; in 16進数, whose limit refuses typing into so long a text,
  // Backspace.
  QTest::keyClick(field, Qt::Key_End);
  std::vector<double> keys;
  for (int i = 0; i < 5; ++i) {
    keys.push_back(TimedMs(form, [&] {
      if (road != "reversed" && i % 2 == 0) {
        QTest::keyClick(field, Qt::Key_5);
      } else {
        QTest::keyClick(field, Qt::Key_Backspace);
      }
    }));
  }
  const double first_key = keys.front();
  std::sort(keys.begin() + 1, keys.end());

  // The idle window: first while the caret blinks in the field, then once
  // it has stopped.
  const auto idle_percent = [&] {
    const double before = ProcessorSeconds();
    QTimer::singleShot(idle_seconds * 1000, &application, &QCoreApplication::quit);
    QApplication::exec();
    return (ProcessorSeconds() - before) * 100.0 / idle_seconds;
  };
  const double blinking_percent = idle_percent();
  const double still_percent = idle_percent();

  const long peak = StatusKiB("VmHWM:");
  const double utf16_kib = static_cast<double>(size) * 2 / 1024;
  std::printf(
      "%-8s %10lld chars: paste %8.1f ms (processor %7.1f ms)  first key %7.2f ms  "
      "later keys %7.2f ms  idle %5.2f %% (blinking %5.2f %%)  "
      "RSS before %4ld MiB  peak %5ld MiB  growth %.2f x text\n",
      road.c_str(), static_cast<long long>(size), paste_ms, paste_processor_ms, first_key,
      (keys[2] + keys[3]) / 2, still_percent, blinking_percent, rss_before / 1024, peak / 1024,
      static_cast<double>(peak - rss_before) / utf16_kib);
  return 0;
}
