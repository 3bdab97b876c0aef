// One keystroke through the real window: the key event reaches the focused
// field, its change handler converts and writes the two other fields. Each
// iteration types one character and takes it back with Backspace, so it is
// two keystrokes; the decimal rows convert on both, the hexadecimal rows on
// the one that completes the pattern (the other empties Edit1 and Edit3).
// The "painted" rows also let the window repaint the three fields.
// Run with QT_QPA_PLATFORM=offscreen, built in Release.
#include <QCoreApplication>
#include <QTest>

#include "form_fixture.h"

class KeystrokeBench : public QObject {
  Q_OBJECT

 private slots:
  void keystroke_data();
  void keystroke();
};

void KeystrokeBench::keystroke_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<bool>("wide");
  QTest::addColumn<QString>("text");   // typed before the benchmark
  QTest::addColumn<QChar>("key");      // typed and taken back in each iteration
  QTest::addColumn<QString>("edit2");  // Edit2 once the key has been typed
  QTest::addColumn<bool>("painted");

  QTest::newRow("Edit1Change 32-bit") << 1 << false << "1.5" << QChar(u'7') << "3FC8F5C3" << false;
  QTest::newRow("Edit1Change 64-bit")
      << 1 << true << "1.5" << QChar(u'7') << "3FF91EB851EB851F" << false;
  QTest::newRow("Edit1Change 64-bit, 21 digits")
      << 1 << true << "3.14159265358979323846" << QChar(u'2') << "400921FB54442D18" << false;
  QTest::newRow("Edit2Change 32-bit")
      << 2 << false << "3FC0000" << QChar(u'1') << "3FC00001" << false;
  QTest::newRow("Edit2Change 64-bit")
      << 2 << true << "400921FB54442D1" << QChar(u'8') << "400921FB54442D18" << false;
  QTest::newRow("Edit1Change 32-bit, painted")
      << 1 << false << "1.5" << QChar(u'7') << "3FC8F5C3" << true;
  QTest::newRow("Edit2Change 32-bit, painted")
      << 2 << false << "3FC0000" << QChar(u'1') << "3FC00001" << true;
}

void KeystrokeBench::keystroke() {
  QFETCH(int, field);
  QFETCH(bool, wide);
  QFETCH(QString, text);
  QFETCH(QChar, key);
  QFETCH(bool, painted);
  FormFixture f(wide ? QByteArray("[OPTION]\nOPT_03=0\n") : QByteArray());
  QVERIFY(f.Show());
  TUpperEdit* edit = field == 1 ? f->Edit1 : f->Edit2;
  FormFixture::Type(edit, text);
  const char typed = static_cast<char>(key.unicode());

  // The road works before it is timed.
  QTest::keyClick(edit, typed);
  QTEST(f->Edit2->text(), "edit2");
  QVERIFY(!f->Edit1->text().isEmpty() && !f->Edit3->text().isEmpty());
  QTest::keyClick(edit, Qt::Key_Backspace);

  QBENCHMARK {
    QTest::keyClick(edit, typed);
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (painted) QCoreApplication::processEvents();
  }
  QCOMPARE(edit->text(), text.toUpper());
}

QTEST_MAIN(KeystrokeBench)
#include "keystroke_bench.moc"
