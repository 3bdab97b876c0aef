// How the window's time grows with the size of its input: a long decimal
// text written into Edit1 (its conversion runs), and a huge clipboard text
// pasted reversed into Edit2, each at two sizes ten times apart. Beside each
// figure, the parts: the conversion alone and the field alone (a line edit
// taking the same text), so the report shows where the time goes.
// Prints medians; run with QT_QPA_PLATFORM=offscreen, built in Release.
// Usage: zembra-growth-bench [SCALE], SCALE dividing every size (default 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "decimal_reader.h"
#include "form_fixture.h"
#include "memory_order.h"

namespace {

// Median wall time of `runs` calls of `timed`, each after an untimed `setup`.
double MedianMs(int runs, const std::function<void(int)>& setup,
                const std::function<void(int)>& timed) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    setup(i);
    const auto start = std::chrono::steady_clock::now();
    timed(i);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// "000...0001.2345" and a last digit, `size` characters: a number whose
// every digit is read. (A long fraction such as 0.333... is no good here: its
// digits are gathered in one extended mantissa, which overflows, and the
// text is refused as too large.) `last` makes two texts of one size differ.
QString Decimal(qsizetype size, char last) {
  QString text(size - 7, u'0');
  text += QStringLiteral("1.2345");
  text += QChar::fromLatin1(last);
  return text;
}

void Row(const char* what, qsizetype size, double window_ms, double core_ms, double field_ms) {
  std::printf(
      "%-34s %10lld chars: window %9.1f ms   conversion alone %8.2f ms   field alone %9.1f ms\n",
      what, static_cast<long long>(size), window_ms, core_ms, field_ms);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  FormFixture f;
  if (!f.Show()) return 1;
  TForm1& form = f.form();
  TUpperEdit lone;  // a field outside the window: the cost of holding the text

  // A decimal text into Edit1, as a paste or a program write brings it.
  std::vector<double> decimal_ms;
  for (const qsizetype size : {qsizetype(100'000) / scale, qsizetype(1'000'000) / scale}) {
    const QString texts[2] = {Decimal(size, '1'), Decimal(size, '2')};
    const std::string bytes = texts[0].toStdString();
    form.Edit1->setFocus();
    const double window = MedianMs(
        7, [&](int) {}, [&](int i) { form.Edit1->SetText(texts[i % 2]); });
    if (!form.Edit2->text().startsWith(QStringLiteral("3F9E04"))) {
      std::fprintf(stderr, "Edit2 holds %s\n", qPrintable(form.Edit2->text()));
      return 1;
    }
    const double core = MedianMs(
        7, [&](int) {},
        [&](int) { (void)zembra::DecimalToPattern(bytes, zembra::TPatternWidth::pw32); });
    const double field = MedianMs(
        7, [&](int) {}, [&](int i) { lone.SetText(texts[i % 2]); });
    Row("decimal text into Edit1", size, window, core, field);
    decimal_ms.push_back(window);
  }
  form.Edit1->SetText({});
  lone.SetText({});

  // A clipboard text pasted reversed into Edit2.
  std::vector<double> paste_ms;
  for (const qsizetype size : {qsizetype(6'710'886) / scale, qsizetype(67'108'864) / scale}) {
    // Memory dumps too long to be a pattern, so they are pasted as they
    // are; the two differ in their first byte.
    const QString dumps[2] = {MemoryDumpText(size), MemoryDumpText(size, 1)};
    const std::string bytes = dumps[0].toStdString();
    form.Edit2->setFocus();
    const double window = MedianMs(
        5, [&](int i) { QGuiApplication::clipboard()->setText(dumps[i % 2]); },
        [&](int) { form.PasteSpecial1->trigger(); });
    if (form.Edit2->text().size() != size || !form.Edit1->text().isEmpty()) {
      std::fprintf(stderr, "Edit2 holds %lld characters\n",
                   static_cast<long long>(form.Edit2->text().size()));
      return 1;
    }
    const double core = MedianMs(
        3, [&](int) {},
        [&](int) { (void)zembra::MemoryOrderToHex(bytes, zembra::TPatternWidth::pw64); });
    const double field = MedianMs(
        3, [&](int) {}, [&](int i) { lone.SetText(dumps[i % 2]); });
    Row("clipboard text reversed into Edit2", size, window, core, field);
    paste_ms.push_back(window);
    form.Edit2->SetText({});
    lone.SetText({});
    QGuiApplication::clipboard()->clear();
  }
  std::printf("ratio 10x/1x: decimal into Edit1 %.1f, reversed paste %.1f\n",
              decimal_ms[1] / decimal_ms[0], paste_ms[1] / paste_ms[0]);
  return 0;
}
