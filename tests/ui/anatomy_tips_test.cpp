// The anatomy on hover: the fields' tooltip texts, when the window shows
// them, and the names screen readers read for the fields.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include "anatomy_tips.h"
#include "form_fixture.h"

using zembra::TPatternWidth;
using zembra::ui::ExplainHexText;
using zembra::ui::kTipLineLength;

namespace {

// The three tips as one text each, for QCOMPARE.
struct Tips {
  // TipsOf fills this by position, so the order decimal, hex, memory has to match its return
  // statement. The fields are compared one at a time, so a failure shows which tip is wrong.
  QString decimal, hex, memory;
};

// Calls the same function for every width and turns its UTF-8 strings into QStrings, so the tests
// can compare them with Japanese literals.
Tips TipsOf(const QString& hex, TPatternWidth width) {
  const auto tips = ExplainHexText(hex.toStdString(), width);
  // No result becomes three null strings. QString counts null and empty as equal, so the rows that
  // expect "" match this too.
  if (!tips) return {};
  return {QString::fromStdString(tips->decimal), QString::fromStdString(tips->hex),
          QString::fromStdString(tips->memory)};
}

// Joins with a newline between the lines and none at the end, so a tip with a stray trailing
// newline would fail the comparison.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* line : lines) out.append(QString::fromUtf8(line));
  return out.join(QLatin1Char('\n'));
}

}  // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// is not a test itself: it supplies the rows, and the slot of the same name without the suffix
// runs once for each row. A new test therefore has to be declared here as a private slot.
class AnatomyTipsTest : public QObject {
  Q_OBJECT

 private slots:
  void tipTexts_data();
  void tipTexts();
  void longExactValueIsWrapped();
  void tooltipsFollowTheFields();
  void reversedPasteExplains();
  void accessibleNames_data();
  void accessibleNames();
};

// The values of a row are streamed in the order of the columns, and their types have to match:
// wide, hex, then the decimal, hex and memory tips. The 32-bit and 64-bit rows cover the same
// classes of number, and the last rows cover text that yields no tips.
void AnatomyTipsTest::tipTexts_data() {
  QTest::addColumn<bool>("wide");
  QTest::addColumn<QString>("hex");
  QTest::addColumn<QString>("decimal_tip");  // null: checked by its own test
  QTest::addColumn<QString>("hex_tip");
  QTest::addColumn<QString>("memory_tip");

  // 32 bits.
  QTest::newRow("32 normal") << false << "3FC00000"
                             << Lines({"正確な値:", "1.5", "最短の10進数: 1.5",
                                       "この変換で戻る10進数: 1.5"})
                             << Lines({"符号: 0（正）", "指数部: 0x7F（127）",
                                       "バイアスを除いた指数: 0", "仮数部: 0x400000",
                                       "分類: 正規化数"})
                             << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 C0 3F",
                                       "符号付き整数: 1069547520", "符号なし整数: 1069547520"});
  // The sign bit is set, so the two integer lines differ: 3226013659 - 2^32 = -1068953637. The
  // exponent field 0x80 is 128, and 128 - 127 gives 1.
  QTest::newRow("32 negative normal, not exact in six digits")
      << false << "C0490FDB"
      << Lines({"正確な値:", "-3.1415927410125732421875", "最短の10進数: -3.1415927",
                "この変換で戻る10進数: -3.1415927"})
      << Lines({"符号: 1（負）", "指数部: 0x80（128）", "バイアスを除いた指数: 1",
                "仮数部: 0x490FDB", "分類: 正規化数"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "DB 0F 49 C0", "符号付き整数: -1068953637",
                "符号なし整数: 3226013659"});
  // 2^-149: the 105 digits of 5^149, 64 a line.
  QTest::newRow("32 subnormal")
      << false << "00000001"
      << Lines({"正確な値:", "1.40129846432481707092372958328991613128026194187651577175706828",
                "388979108268586060148663818836212158203125E-45", "最短の10進数: 1E-45",
                "この変換で戻る10進数: 1E-45"})
      << Lines({"符号: 0（正）", "指数部: 0x0（0）", "バイアスを除いた指数: -126",
                "仮数部: 0x000001", "分類: 非正規化数"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "01 00 00 00", "符号付き整数: 1",
                "符号なし整数: 1"});
  // The sign has to survive in all three decimal lines. The exponent field is 0 as for a
  // subnormal, and the zero fraction alone makes the class zero. The exponent without bias is
  // still given as -126, not 0 - 127.
  QTest::newRow("32 negative zero")
      << false << "80000000"
      << Lines({"正確な値:", "-0", "最短の10進数: -0", "この変換で戻る10進数: -0"})
      << Lines({"符号: 1（負）", "指数部: 0x0（0）", "バイアスを除いた指数: -126",
                "仮数部: 0x000000", "分類: ゼロ"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 00 80", "符号付き整数: -2147483648",
                "符号なし整数: 2147483648"});
  // An exponent field of all ones has no unbiased value, so that line says none. The exact value
  // keeps its sign, but neither of the decimal lines offers a text for an infinity.
  QTest::newRow("32 negative infinity")
      << false << "FF800000"
      << Lines({"正確な値:", "-Infinity", "最短の10進数: なし", "この変換で戻る10進数: なし"})
      << Lines({"符号: 1（負）", "指数部: 0xFF（255）", "バイアスを除いた指数: なし",
                "仮数部: 0x000000", "分類: 無限大"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 80 FF", "符号付き整数: -8388608",
                "符号なし整数: 4286578688"});
  // The top fraction bit, 0x400000, marks the NaN as quiet and is left out of the payload:
  // 0x400001 gives payload 0x000001. The payload line appears only in the NaN rows.
  QTest::newRow("32 quiet NaN") << false << "7FC00001"
                                << Lines({"正確な値:", "NaN", "最短の10進数: なし",
                                          "この変換で戻る10進数: なし"})
                                << Lines({"符号: 0（正）", "指数部: 0xFF（255）",
                                          "バイアスを除いた指数: なし", "仮数部: 0x400001",
                                          "分類: quiet NaN", "ペイロード: 0x000001"})
                                << Lines({"メモリ上の順序（低いアドレスから）:", "01 00 C0 7F",
                                          "符号付き整数: 2143289345", "符号なし整数: 2143289345"});
  // Same payload as the row above, but with the quiet bit clear, so fraction and payload are
  // equal. Only the class line and the fraction tell the two apart.
  QTest::newRow("32 signalling NaN")
      << false << "7F800001"
      << Lines({"正確な値:", "NaN", "最短の10進数: なし", "この変換で戻る10進数: なし"})
      << Lines({"符号: 0（正）", "指数部: 0xFF（255）", "バイアスを除いた指数: なし",
                "仮数部: 0x000001", "分類: signalling NaN", "ペイロード: 0x000001"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "01 00 80 7F", "符号付き整数: 2139095041",
                "符号なし整数: 2139095041"});

  // 64 bits.
  QTest::newRow("64 normal")
      << true << "3FB999999999999A"
      << Lines({"正確な値:", "0.1000000000000000055511151231257827021181583404541015625",
                "最短の10進数: 0.1", "この変換で戻る10進数: 0.1"})
      << Lines({"符号: 0（正）", "指数部: 0x3FB（1019）", "バイアスを除いた指数: -4",
                "仮数部: 0x999999999999A", "分類: 正規化数"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "9A 99 99 99 99 99 B9 3F",
                "符号付き整数: 4591870180066957722", "符号なし整数: 4591870180066957722"});
  // The reader reads 8.3E+26 one unit above this double.
  QTest::newRow("64 read back by a longer text")
      << true << "4585747AB143E353"
      << Lines({"正確な値:", "829999999999999931314077696", "最短の10進数: 8.3E+26",
                "この変換で戻る10進数: 8.299999999999999E+26"})
      << Lines({"符号: 0（正）", "指数部: 0x458（1112）", "バイアスを除いた指数: 89",
                "仮数部: 0x5747AB143E353", "分類: 正規化数"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "53 E3 43 B1 7A 74 85 45",
                "符号付き整数: 5009538230828393299", "符号なし整数: 5009538230828393299"});
  // The null QString makes tipTexts skip the decimal tip, whose exact value runs to 757
  // characters; longExactValueIsWrapped checks it. The smallest exponent here is -1022, again not
  // 0 - 1023.
  QTest::newRow("64 subnormal")
      << true << "0000000000000001" << QString()
      << Lines({"符号: 0（正）", "指数部: 0x0（0）", "バイアスを除いた指数: -1022",
                "仮数部: 0x0000000000001", "分類: 非正規化数"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "01 00 00 00 00 00 00 00", "符号付き整数: 1",
                "符号なし整数: 1"});
  // Counterpart of the negative zero: no sign in the decimal lines. The fraction is padded to 13
  // digits, the full 52 bits.
  QTest::newRow("64 zero")
      << true << "0000000000000000"
      << Lines({"正確な値:", "0", "最短の10進数: 0", "この変換で戻る10進数: 0"})
      << Lines({"符号: 0（正）", "指数部: 0x0（0）", "バイアスを除いた指数: -1022",
                "仮数部: 0x0000000000000", "分類: ゼロ"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 00 00 00 00 00 00", "符号付き整数: 0",
                "符号なし整数: 0"});
  // The top bit is clear, so the signed and unsigned readings agree even for this large pattern.
  QTest::newRow("64 infinity")
      << true << "7FF0000000000000"
      << Lines({"正確な値:", "Infinity", "最短の10進数: なし", "この変換で戻る10進数: なし"})
      << Lines({"符号: 0（正）", "指数部: 0x7FF（2047）", "バイアスを除いた指数: なし",
                "仮数部: 0x0000000000000", "分類: 無限大"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 00 00 00 00 F0 7F",
                "符号付き整数: 9218868437227405312", "符号なし整数: 9218868437227405312"});
  // The sign shows in the hex tip, while the exact value is plain NaN. Only the quiet bit is set
  // in the fraction, so the payload is zero and its line is still expected. The signed integer is
  // -2^51, the unsigned one 2^64 - 2^51.
  QTest::newRow("64 negative quiet NaN")
      << true << "FFF8000000000000"
      << Lines({"正確な値:", "NaN", "最短の10進数: なし", "この変換で戻る10進数: なし"})
      << Lines({"符号: 1（負）", "指数部: 0x7FF（2047）", "バイアスを除いた指数: なし",
                "仮数部: 0x8000000000000", "分類: quiet NaN", "ペイロード: 0x0000000000000"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "00 00 00 00 00 00 F8 FF",
                "符号付き整数: -2251799813685248", "符号なし整数: 18444492273895866368"});
  // One above the pattern of infinity: a single fraction bit turns the class from infinity into
  // NaN.
  QTest::newRow("64 signalling NaN")
      << true << "7FF0000000000001"
      << Lines({"正確な値:", "NaN", "最短の10進数: なし", "この変換で戻る10進数: なし"})
      << Lines({"符号: 0（正）", "指数部: 0x7FF（2047）", "バイアスを除いた指数: なし",
                "仮数部: 0x0000000000001", "分類: signalling NaN", "ペイロード: 0x0000000000001"})
      << Lines({"メモリ上の順序（低いアドレスから）:", "01 00 00 00 00 00 F0 7F",
                "符号付き整数: 9218868437227405313", "符号なし整数: 9218868437227405313"});

  // Texts that are no whole pattern: no tips.
  QTest::newRow("32 seven digits") << false << "3FC0000"
                                   << ""
                                   << ""
                                   << "";
  // The length is right, but the last character is not a hex digit.
  QTest::newRow("32 not a digit") << false << "3FC0000G"
                                  << ""
                                  << ""
                                  << "";
  // This would be 1.5 in 32 bits. The width comes from the caller and is not inferred from the
  // number of digits.
  QTest::newRow("64 eight digits") << true << "3FC00000"
                                   << ""
                                   << ""
                                   << "";
  // The reverse case: 1.5 as a 64-bit pattern, asked for in 32 bits. It must not be cut down to
  // its first or last eight digits.
  QTest::newRow("32 sixteen digits") << false << "3FF8000000000000"
                                     << ""
                                     << ""
                                     << "";
  QTest::newRow("empty") << false << ""
                         << ""
                         << ""
                         << "";
}

// Checks the texts directly through ExplainHexText, with no window involved.
void AnatomyTipsTest::tipTexts() {
  QFETCH(bool, wide);
  QFETCH(QString, hex);
  QFETCH(QString, decimal_tip);
  QFETCH(QString, hex_tip);
  QFETCH(QString, memory_tip);
  const Tips tips = TipsOf(hex, wide ? TPatternWidth::pw64 : TPatternWidth::pw32);
  // Only a null expectation skips the check. The "" of the rows without tips is empty but not
  // null, so those rows do verify that the decimal tip is empty.
  if (!decimal_tip.isNull()) QCOMPARE(tips.decimal, decimal_tip);
  QCOMPARE(tips.hex, hex_tip);
  QCOMPARE(tips.memory, memory_tip);
}

// 2^-1074 is the 751 digits of 5^1074 times 10^-1074: 757 characters in 11
// lines of 64 and one of 53.
void AnatomyTipsTest::longExactValueIsWrapped() {
  const QStringList lines = TipsOf(QStringLiteral("0000000000000001"), TPatternWidth::pw64)
                                .decimal.split(QLatin1Char('\n'));
  // The heading, the 12 lines of the exact value, then the shortest decimal and the decimal that
  // converts back.
  QCOMPARE(lines.size(), 1 + 12 + 2);
  QCOMPARE(lines.first(), QStringLiteral("正確な値:"));
  for (int n = 1; n < 12; ++n) QCOMPARE(lines[n].size(), static_cast<int>(kTipLineLength));
  QCOMPARE(lines[12].size(), 53);
  // Joining without a separator undoes the wrapping, so the start and end are checked on the whole
  // number. The length is 751 digits, a point and the five characters of E-324; the exponent is
  // 750 - 1074 = -324.
  const QString exact = lines.mid(1, 12).join(QString());
  QVERIFY(exact.startsWith(QStringLiteral("4.940656458412465441")));
  QVERIFY(exact.endsWith(QStringLiteral("265533447265625E-324")));
  QCOMPARE(lines[13], QStringLiteral("最短の10進数: 5E-324"));
  QCOMPARE(lines[14], QStringLiteral("この変換で戻る10進数: 5E-324"));
}

// Every write of the fields renews the tips: typing into either field, a
// failing text, the width switch.
void AnatomyTipsTest::tooltipsFollowTheFields() {
  FormFixture f;
  QVERIFY(f.Show());
  // Reads the tooltips afresh at each call, so the same lambda serves after every step below.
  const auto tips = [&f] {
    return QStringList{f->Edit1->toolTip(), f->Edit2->toolTip(), f->Edit3->toolTip()};
  };
  const QStringList none{QString(), QString(), QString()};
  QCOMPARE(tips(), none);  // start-up: empty fields

  FormFixture::Type(f->Edit1, QStringLiteral("1.5"));
  // The expected texts come from the function tested in tipTexts, so this step checks only that
  // typing a decimal brings the right tip to each field.
  const Tips one_and_a_half = TipsOf(QStringLiteral("3FC00000"), TPatternWidth::pw32);
  QCOMPARE(tips(),
           (QStringList{one_and_a_half.decimal, one_and_a_half.hex, one_and_a_half.memory}));
  // A text that does not convert has to clear all three tips, not leave those of 1.5 behind.
  FormFixture::Type(f->Edit1, QStringLiteral("X"));
  QCOMPARE(tips(), none);

  FormFixture::Type(f->Edit2, QStringLiteral("C0490FD"));
  QCOMPARE(tips(), none);  // seven digits
  // The eighth digit completes C0490FDB. The tips now come from the hex side, and the literals
  // below are checked without going through TipsOf.
  FormFixture::Type(f->Edit2, QStringLiteral("B"));
  // The newline after the value shows that it ends there, with no further digits and no wrapping.
  QVERIFY(f->Edit1->toolTip().startsWith(QStringLiteral("正確な値:\n-3.1415927410125732421875\n")));
  QVERIFY(f->Edit2->toolTip().contains(QStringLiteral("指数部: 0x80（128）")));
  QVERIFY(f->Edit3->toolTip().contains(QStringLiteral("符号付き整数: -1068953637")));

  // After the switch of width no tip of the old pattern may remain.
  f->modedo->trigger();
  QCOMPARE(tips(), none);
  // The 13-digit fraction proves that the new tips are for 64 bits; in 32 bits, 0.1 is 3DCCCCCD
  // with the fraction 0x4CCCCD.
  FormFixture::Type(f->Edit1, QStringLiteral("0.1"));
  QVERIFY(f->Edit2->toolTip().contains(QStringLiteral("仮数部: 0x999999999999A")));
}

// Bytes in memory order are pasted in reverse: 00 00 C0 3F becomes 3FC00000 in Edit2, and the tip
// of Edit3 shows the bytes in their first order again. This covers a write that does not come from
// typing.
void AnatomyTipsTest::reversedPasteExplains() {
  FormFixture f;
  QVERIFY(f.Show());
  f->Edit2->setFocus(Qt::MouseFocusReason);
  // Replaces whatever the clipboard held; the test does not restore it.
  QGuiApplication::clipboard()->setText(QStringLiteral("00 00 C0 3F"));
  f->PasteSpecial1->trigger();
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
  QVERIFY(f->Edit2->toolTip().contains(QStringLiteral("分類: 正規化数")));
  QVERIFY(f->Edit3->toolTip().contains(QStringLiteral("00 00 C0 3F")));
}

// The number in the first column selects the field in accessibleNames, since the widgets exist
// only once that test has built its form.
void AnatomyTipsTest::accessibleNames_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("description");
  QTest::newRow("Edit1") << 1 << "10進数"
                         << "値を10進数で表した文字列";
  QTest::newRow("Edit2") << 2 << "16進数"
                         << "IEEE 754 のビットパターン、16進数で上位の桁から";
  QTest::newRow("Edit3") << 3 << "Binary"
                         << "パターンのバイト列、リトルエンディアンのメモリ上の順序、読み取り専用";
}

// The form is never shown here, so the names have to be in place as soon as it is built.
void AnatomyTipsTest::accessibleNames() {
  QFETCH(int, field);
  QFETCH(QString, name);
  QFETCH(QString, description);
  FormFixture f;
  // The casts give all branches one pointer type, whatever classes the fields have. A number other
  // than 1 or 2 selects Edit3.
  QWidget* widget = field == 1   ? static_cast<QWidget*>(f->Edit1)
                    : field == 2 ? static_cast<QWidget*>(f->Edit2)
                                 : static_cast<QWidget*>(f->Edit3);
  // QAccessible keeps ownership of the interface, so the test must not delete it.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Name), name);
  QCOMPARE(accessible->text(QAccessible::Description), description);
  // The role is the same for all three fields, Edit3 included; that it is read-only is told by its
  // description.
  QCOMPARE(accessible->role(), QAccessible::EditableText);
}

// Supplies main with the application object that widgets need. The moc include has to stay below
// the class, because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(AnatomyTipsTest)
#include "anatomy_tips_test.moc"
