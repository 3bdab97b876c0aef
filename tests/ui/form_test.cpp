// The main window: start-up, the linked fields, the options menu, closing.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "decimal_reader.h"
#include "error_box.h"
#include "field_text.h"
#include "form_fixture.h"
#include "window_frame.h"

namespace {

// An absent file and an empty one both read as an empty byte array, so the tests that need the
// file to be absent ask QFile::exists() instead.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Numbers other than 1 and 2 give Edit3, so the loops over 1 to 3 reach each of the three fields
// once.
TUpperEdit* Field(TForm1& form, int number) {
  return number == 1 ? form.Edit1 : number == 2 ? form.Edit2 : form.Edit3;
}

}  // namespace

// Qt Test calls the private slots in the order of their declaration and runs a test once for each
// row of the slot of the same name ending in _data. The window tests build their own form with its
// own settings path, so no text or option carries over from one to the next. The default locale
// belongs to the whole process, which is why localeSeparator() puts it back.
class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void typingConverts_data();
  void typingConverts();
  void eachKeyConverts();
  void typedDecimalIsNeverRewritten();
  void programWriteStartsNoConversion();
  void programWriteShowsTheStart();
  void typingLimit();
  void programWriteIsNeverCut();
  void changingTheLimitLeavesTheText();
  void widthSwitchEmptiesFields_data();
  void widthSwitchEmptiesFields();
  void sameWidthKeepsFields();
  void spacesApplyToNextConversion();
  void onTopToggleKeepsWindow();
  void startUp_data();
  void startUp();
  void tabOrderAndAutoSelect();
  void japaneseCaptionsHaveGlyphs();
  void closeSavesOptions();
  void closeWithFailingSaveKeepsWindow();
  void secondFailingCloseEndsWithoutSaving();
  void closeAtTheSessionsEndDoesNotSave();
  void localeSeparator();
  void decimalSeparatorOf_data();
  void decimalSeparatorOf();
  void decimalBytesRefusesOnlyNonNumbers_data();
  void decimalBytesRefusesOnlyNonNumbers();
  void errorBoxText_data();
  void errorBoxText();
  void centredTopLeft_data();
  void centredTopLeft();
};

// The two flags choose the options, `field` takes the keys, and the last three columns are the
// texts expected afterwards, including that of the typed field. Edit2 holds the bit pattern with
// its highest byte first and Edit3 the same bytes reversed: 3F C0 00 00 becomes 00 00 C0 3F.
void FormTest::typingConverts_data() {
  QTest::addColumn<bool>("wide");
  QTest::addColumn<bool>("spaced");
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("edit1");
  QTest::addColumn<QString>("edit2");
  QTest::addColumn<QString>("edit3");

  QTest::newRow("decimal 32") << false << false << 1 << "1.5"
                              << "1.5"
                              << "3FC00000"
                              << "0000C03F";
  // Spaces go between the bytes of Edit3 alone; Edit2 stays unbroken with the option on.
  QTest::newRow("decimal 32 spaced") << false << true << 1 << "1.5"
                                     << "1.5"
                                     << "3FC00000"
                                     << "00 00 C0 3F";
  QTest::newRow("decimal 64") << true << false << 1 << "1.5"
                              << "1.5"
                              << "3FF8000000000000"
                              << "000000000000F83F";
  // The field stores the typed e as E, and the number is still read: 1E2 is 100, or 1.5625 times 2
  // to the 6th, so the exponent field is 127 + 6 = 133 and the pattern 42C80000.
  QTest::newRow("decimal lower-case exponent") << false << false << 1 << "1e2"
                                               << "1E2"
                                               << "42C80000"
                                               << "0000C842";
  // A text that is no number empties both other fields, so no result of an earlier key stays
  // beside it. The typed text itself is kept.
  QTest::newRow("decimal failing") << false << false << 1 << "1x"
                                   << "1X"
                                   << ""
                                   << "";
  // The syntax is right, but the largest finite 32-bit value is about 3.4E38. The result is empty
  // fields and not the pattern of infinity.
  QTest::newRow("decimal too large for 32") << false << false << 1 << "1e39"
                                            << "1E39"
                                            << ""
                                            << "";
  // The top bit of C0 is the sign, hence the minus. The decimal text has six digits after the
  // point, so it is a rounded view of the pattern.
  QTest::newRow("hex 32") << false << false << 2 << "C0490FDB"
                          << "-3.141593"
                          << "C0490FDB"
                          << "DB0F49C0";
  QTest::newRow("hex 32 lower-case spaced") << false << true << 2 << "3f800000"
                                            << "1.000000"
                                            << "3F800000"
                                            << "00 00 80 3F";
  // The exponent's E is expected in upper case here too, since a text written by the program
  // passes through the same upper-case storage as a typed one.
  QTest::newRow("hex 64 exponent written in upper case")
      << true << false << 2 << "483d6329f1c35ca5"
      << "1.000000000000000030400000000000000000000E+40"
      << "483D6329F1C35CA5"
      << "A55CC3F129633D48";
  // One digit short of the eight that a 32-bit pattern needs: nothing is converted, and the digits
  // stay where they were typed.
  QTest::newRow("hex 32 seven digits") << false << false << 2 << "3F80000"
                                       << ""
                                       << "3F80000"
                                       << "";
  QTest::newRow("hex 32 not a digit") << false << false << 2 << "3F80000G"
                                      << ""
                                      << "3F80000G"
                                      << "";
  // The same eight digits are a complete pattern in 32-bit mode. With 64 bits chosen they are half
  // of one, so this row fails if the width option is ignored.
  QTest::newRow("hex 64 eight digits") << true << false << 2 << "3F800000"
                                       << ""
                                       << "3F800000"
                                       << "";
}

// The options come in through the settings file, so the form starts in the mode under test and no
// menu action runs before the typing.
void FormTest::typingConverts() {
  QFETCH(bool, wide);
  QFETCH(bool, spaced);
  QFETCH(int, field);
  QFETCH(QString, keys);
  // OPT_03 works the other way round from `wide`: 1 stands for 32 bits and 0 for 64. OPT_02 is 1
  // when the bytes are to be spaced.
  QByteArray ini = "[OPTION]\nOPT_02=" + QByteArray(spaced ? "1" : "0") +
                   "\nOPT_03=" + QByteArray(wide ? "0" : "1") + "\n";
  FormFixture f(ini);
  QVERIFY(f.Show());
  FormFixture::Type(Field(f.form(), field), keys);
  QTEST(f->Edit1->text(), "edit1");
  QTEST(f->Edit2->text(), "edit2");
  QTEST(f->Edit3->text(), "edit3");
}

// Checks the fields between keys, where typingConverts() sees only the end of the typing.
void FormTest::eachKeyConverts() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("1"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));
  QCOMPARE(f->Edit3->text(), QStringLiteral("0000803F"));
  // The key lands after the 1 because the field being typed in keeps its caret, even though the
  // conversion has just written the other two.
  QTest::keyClicks(f->Edit1, QStringLiteral("x"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("1X"));
  QCOMPARE(f->Edit2->text(), QString());
  QCOMPARE(f->Edit3->text(), QString());
  // Removing a character converts as adding one does, so the text 1 brings its pattern back.
  QTest::keyClick(f->Edit1, Qt::Key_Backspace);
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));

  // In Edit2 the other fields stay empty until the last digit is in place.
  f->Edit2->setFocus();
  // Edit2 still holds the eight digits of 3F800000 and is full. With everything selected, the
  // first key replaces them instead of being refused by the limit.
  f->Edit2->selectAll();
  QTest::keyClicks(f->Edit2, QStringLiteral("4049"));
  QCOMPARE(f->Edit1->text(), QString());
  // Seven digits are in place now, one too few, so Edit3 must still be empty.
  QTest::keyClicks(f->Edit2, QStringLiteral("0FD"));
  QCOMPARE(f->Edit3->text(), QString());
  QTest::keyClicks(f->Edit2, QStringLiteral("B"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("3.141593"));
  QCOMPARE(f->Edit3->text(), QStringLiteral("DB0F4940"));
}

// The conversion writes only the fields that are not being typed in. If it wrote its result back,
// 0001.50 would turn into 1.500000 under the user's hands.
void FormTest::typedDecimalIsNeverRewritten() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("0001.50"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("0001.50"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
}

void FormTest::programWriteStartsNoConversion() {
  FormFixture f;
  QVERIFY(f.Show());
  // The focus goes to a field that is not written, so neither write below meets the field the user
  // is in.
  f->Edit3->setFocus();
  // The spy starts before Edit1 is written. A conversion started by that write would change Edit2
  // and push the count past one.
  QSignalSpy changed2(f->Edit2, &TUpperEdit::textChanged);
  f->Edit1->SetText(QStringLiteral("2.5"));
  f->Edit2->SetText(QStringLiteral("3f800000"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));  // stored in upper case
  QCOMPARE(changed2.count(), 1);                           // raised inside the write
  QCOMPARE(f->Edit1->text(), QStringLiteral("2.5"));       // no conversion ran
  QCOMPARE(f->Edit3->text(), QString());
  f->Edit2->SetText(QStringLiteral("3F800000"));  // the same text raises nothing
  QCOMPARE(changed2.count(), 1);
}

// A text the program writes leaves the caret at the start, so that a long
// value shows its first digits; the field being typed in keeps its caret.
// Qt's line edit used to leave it at the end, scrolled to the last digits.
void FormTest::programWriteShowsTheStart() {
  // With 64 bits the decimal text is long enough to tell the two ends of the field apart.
  FormFixture f(QByteArray("[OPTION]\nOPT_03=0\n"));
  QVERIFY(f.Show());
  // The largest finite 64-bit value gives a decimal text of 44 characters.
  FormFixture::Type(f->Edit2, QStringLiteral("7FEFFFFFFFFFFFFF"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.797693134862315708000000000000000000000E+308"));
  QCOMPARE(f->Edit1->cursorPosition(), 0);
  QCOMPARE(f->Edit3->cursorPosition(), 0);
  // Sixteen digits were typed, so the caret of the typed field stands behind the last one and not
  // at 0 like those of the written fields.
  QCOMPARE(f->Edit2->cursorPosition(), 16);
  // The view follows the caret when the field is painted: the first digit
  // stands at the left edge.
  f->Edit1->grab();
  // The caret is at position 0, so its rectangle tells where the first digit is drawn. A view
  // scrolled to the end would put it far to the left of the field or at its right side.
  const int caret_x = f->Edit1->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
  // The left quarter leaves room for the frame and margins of the style, so the check does not
  // depend on exact pixels.
  QVERIFY2(caret_x < f->Edit1->width() / 4, qPrintable(QString::number(caret_x)));

  // The roles change over: Edit1 now keeps the caret behind its key, and the other two are written
  // by the program.
  FormFixture::Type(f->Edit1, QStringLiteral("1"));
  QCOMPARE(f->Edit1->cursorPosition(), 1);
  QCOMPARE(f->Edit2->cursorPosition(), 0);
  QCOMPARE(f->Edit3->cursorPosition(), 0);

  // The reversed paste writes the focused Edit2 as the program.
  f->Edit2->setFocus();
  // These are the bytes of 1.0 with the lowest first. Reversed, they give 3FF0000000000000, and
  // the blanks between them do not reach Edit2.
  QGuiApplication::clipboard()->setText(QStringLiteral("00 00 00 00 00 00 F0 3F"));
  f->PasteSpecial1->trigger();
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FF0000000000000"));
  QCOMPARE(f->Edit2->cursorPosition(), 0);
  QCOMPARE(f->Edit1->cursorPosition(), 0);
}

// In 32-bit mode the limit of Edit2 is eight characters. The ninth key is dropped, and the eight
// before it stay converted.
void FormTest::typingLimit() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit2, QStringLiteral("3F8000001"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.000000"));
  // A selection makes room again.
  f->Edit2->setSelection(7, 1);
  // The selected last digit is replaced, so the length stays at eight and the key is taken.
  QTest::keyClicks(f->Edit2, QStringLiteral("1"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800001"));
  // Edit1 has no limit.
  f->Edit1->setFocus();
  f->Edit1->clear();
  // Forty digits are too large a number for 32 bits, but that affects only the conversion; the
  // text must be kept in full.
  QTest::keyClicks(f->Edit1, QString(40, u'1'));
  QCOMPARE(f->Edit1->text().size(), 40);
}

// The limit binds the user and not SetText(). The text written here has 29 characters against a
// limit of eight.
void FormTest::programWriteIsNeverCut() {
  FormFixture f;
  QVERIFY(f.Show());
  const QString long_text = QStringLiteral("00 00 80 3F 00 00 00 00 12 34");
  f->Edit3->setFocus();
  f->Edit2->SetText(long_text);
  QCOMPARE(f->Edit2->text(), long_text);
  // Typing into a field that already holds more than its limit is refused.
  f->Edit2->setFocus();
  // The caret must stand at the end without a selection. With text selected, the key would replace
  // it, and the refusal would not be tested.
  f->Edit2->end(false);
  QTest::keyClicks(f->Edit2, QStringLiteral("5"));
  QCOMPARE(f->Edit2->text(), long_text);
}

// A lower limit counts for later typing only. The 16 digits present stay, although the new limit
// is 8, and no change signal is raised that could start a conversion.
void FormTest::changingTheLimitLeavesTheText() {
  FormFixture f(QByteArray("[OPTION]\nOPT_03=0\n"));
  QVERIFY(f.Show());
  f->Edit3->setFocus();
  f->Edit2->SetText(QStringLiteral("3FF8000000000000"));
  // Created after the write, so the signal of that write is not counted.
  QSignalSpy changed(f->Edit2, &TUpperEdit::textChanged);
  f->Edit2->setTypingLimit(8);
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FF8000000000000"));
  QCOMPARE(changed.count(), 0);
}

void FormTest::widthSwitchEmptiesFields_data() {
  QTest::addColumn<int>("focus");
  QTest::newRow("focus in Edit1") << 1;
  QTest::newRow("focus in Edit2") << 2;
  QTest::newRow("focus in Edit3") << 3;
}

// A pattern of one width means nothing in the other, so a switch empties all three fields. The
// rows vary the focus because the focused field must be emptied as well and must keep the focus.
void FormTest::widthSwitchEmptiesFields() {
  QFETCH(int, focus);
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("1.5"));
  QWidget* focused = Field(f.form(), focus);
  focused->setFocus();

  // The form starts with 32 bits, as there is no settings file, so this is a real change of width.
  f->modedo->trigger();
  QVERIFY(f->modedo->isChecked());
  QVERIFY(!f->modefl->isChecked());
  for (int n = 1; n <= 3; ++n) QCOMPARE(Field(f.form(), n)->text(), QString());
  QVERIFY(focused->hasFocus());
  // Seventeen digits are typed. The last is refused, which shows that the limit has moved from 8
  // to 16 with the width.
  FormFixture::Type(f->Edit2, QStringLiteral("3FF00000000000001"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FF0000000000000"));
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.000000"));

  // The typing above moved the focus to Edit2, so it goes back before the switch in the other
  // direction is tried.
  focused->setFocus();
  f->modefl->trigger();
  QVERIFY(f->modefl->isChecked());
  QVERIFY(!f->modedo->isChecked());
  for (int n = 1; n <= 3; ++n) QCOMPARE(Field(f.form(), n)->text(), QString());
  // Nine digits, the last refused: the limit is back at 8.
  FormFixture::Type(f->Edit2, QStringLiteral("3F8000001"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));
}

// Choosing the width that is already in force is not a switch: the item stays checked, and texts
// and limit are left alone.
void FormTest::sameWidthKeepsFields() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("1.5"));
  f->modefl->trigger();
  QVERIFY(f->modefl->isChecked());
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.5"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
  QCOMPARE(f->Edit2->typingLimit(), 8);
}

void FormTest::spacesApplyToNextConversion() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("1.5"));
  f->space1->trigger();
  QVERIFY(f->space1->isChecked());
  // The toggle does not touch a result already shown; Edit3 takes the new form when the next key
  // converts.
  QCOMPARE(f->Edit3->text(), QStringLiteral("0000C03F"));
  // 1.50 has the same value as 1.5, so the spacing is the only thing that can differ in Edit3.
  QTest::keyClicks(f->Edit1, QStringLiteral("0"));
  QCOMPARE(f->Edit3->text(), QStringLiteral("00 00 C0 3F"));
  f->space1->trigger();
  QTest::keyClick(f->Edit1, Qt::Key_Backspace);
  QCOMPARE(f->Edit3->text(), QStringLiteral("0000C03F"));
}

// QWidget::setWindowFlags() hides a window that is shown, so changing this flag can cost the
// window its visibility, place and focus. The test holds the form to keeping all three in both
// directions.
void FormTest::onTopToggleKeepsWindow() {
  FormFixture f;
  QVERIFY(f.Show());
  QVERIFY(f->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  FormFixture::Type(f->Edit2, QStringLiteral("3F800000"));
  const QRect geometry = f->geometry();
  // Started after Edit2 has filled Edit1, so the count at the end shows that neither toggle
  // changed the text.
  QSignalSpy changed1(f->Edit1, &TUpperEdit::textChanged);

  f->ontop1->trigger();
  QVERIFY(!f->ontop1->isChecked());
  // The native window and the widget each hold a set of flags. Both are checked, since a widget
  // left with the old flag would bring it back when its native window is made anew.
  QVERIFY(!f->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(!f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(f->isVisible());
  QCOMPARE(f->geometry(), geometry);
  QVERIFY(f->Edit2->hasFocus());

  f->ontop1->trigger();
  QVERIFY(f->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  QCOMPARE(f->geometry(), geometry);
  QVERIFY(f->Edit2->hasFocus());
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.000000"));
  QCOMPARE(changed1.count(), 0);
}

// The three flags are the options the form must start with: window on top, spaced bytes, 64 bits.
void FormTest::startUp_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<bool>("on_top");
  QTest::addColumn<bool>("spaced");
  QTest::addColumn<bool>("wide");

  // The null byte array makes no file at all, so this row pins down the defaults: on top, no
  // spaces, 32 bits.
  QTest::newRow("no file") << QByteArray() << true << false << false;
  QTest::newRow("all off, 64-bit")
      << QByteArray("[OPTION]\nOPT_01=0\nOPT_02=1\nOPT_03=0\n") << false << true << true;
  // The words yes and true and an empty value are not numbers, so each option takes its own
  // default: OPT_01 on, OPT_02 off, OPT_03 for 32 bits.
  QTest::newRow("unreadable values give defaults")
      << QByteArray("[Zembra]\nVersion=9\n[OPTION]\nOPT_01=yes\nOPT_02=true\nOPT_03=\n") << true
      << false << false;
  // The default of OPT_01 is on. The option being off here proves that 0x0 was read as zero and
  // not dropped as unreadable.
  QTest::newRow("hexadecimal zero")
      << QByteArray("[OPTION]\nOPT_01=0x0\n") << false << false << false;
}

void FormTest::startUp() {
  QFETCH(QByteArray, ini);
  QFETCH(bool, on_top);
  QFETCH(bool, spaced);
  QFETCH(bool, wide);
  FormFixture f(ini);

  // Built, not yet shown: the options are in force and no native window exists.
  QVERIFY(f->windowHandle() == nullptr);
  // The menu item and the window flag are checked as a pair, because the item alone could show a
  // state that the window does not have.
  QCOMPARE(f->ontop1->isChecked(), on_top);
  QCOMPARE(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on_top);
  QCOMPARE(f->space1->isChecked(), spaced);
  QCOMPARE(f->modedo->isChecked(), wide);
  QCOMPARE(f->modefl->isChecked(), !wide);
  // The limit follows the width from the start, before any switch: 16 digits for 64 bits, 8 for
  // 32.
  QCOMPARE(f->Edit2->typingLimit(), wide ? 16 : 8);
  QCOMPARE(f->windowTitle(), QStringLiteral("Zembra"));

  QVERIFY(f.Show());
  QCOMPARE(f->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on_top);
  QVERIFY(f->Edit1->hasFocus());
  for (int n = 1; n <= 3; ++n) QCOMPARE(Field(f.form(), n)->text(), QString());
  QCOMPARE(f->ClientArea->size(), QSize(294, 120));
  // Equal minimum and maximum sizes keep the user from resizing the window; the missing maximize
  // button belongs to the same rule.
  QVERIFY(f->minimumSize() == f->maximumSize());
  QVERIFY(!f->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // Holds for the row with unreadable values too: they are replaced by defaults without a message.
  QVERIFY(f.errors().isEmpty());
}

void FormTest::tabOrderAndAutoSelect() {
  FormFixture f;
  QVERIFY(f.Show());
  // Program writes start no conversion, so each field holds just the text given here.
  f->Edit3->SetText(QStringLiteral("0000803F"));
  f->Edit2->SetText(QStringLiteral("3F800000"));
  QTest::keyClick(f->Edit1, Qt::Key_Tab);
  QVERIFY(f->Edit2->hasFocus());
  QCOMPARE(f->Edit2->selectedText(), QStringLiteral("3F800000"));
  QTest::keyClick(f->Edit2, Qt::Key_Tab);
  QVERIFY(f->Edit3->hasFocus());
  QCOMPARE(f->Edit3->selectedText(), QStringLiteral("0000803F"));
  // The whole text is selected at this point, so a field that took keys would now hold 12.
  QTest::keyClicks(f->Edit3, QStringLiteral("12"));  // read-only
  QCOMPARE(f->Edit3->text(), QStringLiteral("0000803F"));
}

void FormTest::japaneseCaptionsHaveGlyphs() {
  FormFixture f;
  for (const QWidget* widget : {static_cast<QWidget*>(f->Label1), static_cast<QWidget*>(f->Edit1),
                                static_cast<QWidget*>(f->MainMenu1)}) {
    // A QRawFont stands for one physical font without fallback. The font set on the widget must
    // therefore have the glyphs itself, and a substitute found while drawing does not count.
    const QRawFont raw = QRawFont::fromFont(widget->font());
    QVERIFY2(raw.supportsCharacter(U'進'), qPrintable(raw.familyName()));
    QVERIFY2(raw.supportsCharacter(U'ゴ'), qPrintable(raw.familyName()));
  }
}

void FormTest::closeSavesOptions() {
  FormFixture f;
  QVERIFY(f.Show());
  f->modedo->trigger();
  f->space1->trigger();
  QVERIFY(!QFile::exists(f.path()));  // nothing is written before the close
  QVERIFY(f->close());
  // Compared byte for byte, so the order of sections and keys and the plain newlines are part of
  // the format. OPT_02=1 and OPT_03=0 come from the two actions above, OPT_01=1 from the default.
  QCOMPARE(ReadFile(f.path()),
           QByteArray("[Zembra]\nVersion=1.1b\n[OPTION]\nOPT_01=1\nOPT_02=1\nOPT_03=0\n"));
  QVERIFY(f.errors().isEmpty());
}

void FormTest::closeWithFailingSaveKeepsWindow() {
  // The settings file's folder is a plain file, so the file cannot be written
  // (also for root).
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("folder"));
  {
    // The inner block closes the file before the form tries to write beneath its name and before
    // it is removed further down.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const QString path = blocker + QStringLiteral("/zembra.ini");
  QStringList errors;
  // The form is built without FormFixture, which places the settings file in a folder that can be
  // written. `errors` is declared first because the recorder refers to it for as long as the form
  // lives.
  TForm1 form(nullptr, path);
  form.SetErrorDisplay([&errors](const QString& text) { errors.append(text); });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  FormFixture::Type(form.Edit1, QStringLiteral("1.5"));
  form.modedo->trigger();

  // QWidget::close() returns false when the close event is refused, so the failed save has kept
  // the window open.
  QVERIFY(!form.close());
  QVERIFY(form.isVisible());
  // The described message with its "." on the first line; then how to get out.
  QCOMPARE(errors, QStringList{path + QStringLiteral(" に書き込めません.\n\n"
                                                     "もう一度閉じると、保存できないときは設定を"
                                                     "保存せずに終了します。")});
  // The user's choice survives the failed save and can still be stored by the next close.
  QVERIFY(form.modedo->isChecked());

  // A later close tries again and succeeds once the folder can be made.
  QVERIFY(QFile::remove(blocker));
  // The plain file gives way to a real folder of the same name, so the same settings path can now
  // be written.
  QVERIFY(QDir().mkpath(blocker));
  QVERIFY(form.close());
  QCOMPARE(errors.size(), 1);
  // A close that gives up saving also returns true. Only the file's content shows that this one
  // saved.
  QVERIFY(ReadFile(path).contains("OPT_03=0"));
}

// Without this way out, a user whose settings cannot be written could never close the window.
void FormTest::secondFailingCloseEndsWithoutSaving() {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("folder"));
  {
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QStringList errors;
  TForm1 form(nullptr, blocker + QStringLiteral("/zembra.ini"));
  form.SetErrorDisplay([&errors](const QString& text) { errors.append(text); });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The first failure is announced once and keeps the window open, which is what entitles the next
  // close to give up.
  QVERIFY(!form.close());
  QCOMPARE(errors.size(), 1);
  // Still unwritable: the window closes, without a second box.
  QVERIFY(form.close());
  QCOMPARE(errors.size(), 1);
}

void FormTest::closeAtTheSessionsEndDoesNotSave() {
  FormFixture f;
  QVERIFY(f.Show());
  // Changes an option so that there is something to save; after EndSession() the close must still
  // write no file and show no box.
  f->modedo->trigger();
  f->EndSession();
  QVERIFY(f->close());
  QVERIFY(!QFile::exists(f.path()));
  QVERIFY(f.errors().isEmpty());
}

void FormTest::localeSeparator() {
  FormFixture f;
  QVERIFY(f.Show());
  // A default-constructed QLocale is a copy of the current default, kept here to be restored
  // below.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QEvent change(QEvent::LocaleChange);
  // QLocale::setDefault() does not notify widgets. The event is what makes the form take up the
  // new separator, and sendEvent() returns only after it has been handled.
  QApplication::sendEvent(&f.form(), &change);
  FormFixture::Type(f->Edit1, QStringLiteral("1,5"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
  f->Edit1->selectAll();
  // With the comma in force, the point is no part of a number, so the pattern of 1,5 disappears
  // from Edit2.
  QTest::keyClicks(f->Edit1, QStringLiteral("1.5"));
  QCOMPARE(f->Edit2->text(), QString());
  QLocale::setDefault(before);
  QApplication::sendEvent(&f.form(), &change);
  // The locale change converts nothing by itself in this test; taking the last digit off and
  // typing it again gives the form a key to convert on.
  QTest::keyClick(f->Edit1, Qt::Key_Backspace);
  QTest::keyClicks(f->Edit1, QStringLiteral("5"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
}

void FormTest::decimalSeparatorOf_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<char>("separator");
  QTest::newRow("C") << QLocale::c() << '.';
  QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << '.';
  QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ',';
  // The separator is passed on as one char. A locale whose own does not fit falls back to the
  // point.
  QTest::newRow("Arabic separator is not single-byte")
      << QLocale(QLocale::Arabic, QLocale::Egypt) << '.';
}

void FormTest::decimalSeparatorOf() {
  QFETCH(QLocale, locale);
  QTEST(zembra::ui::DecimalSeparatorOf(locale), "separator");
}

// The quick refusal of a long text must never refuse one the reader takes.
void FormTest::decimalBytesRefusesOnlyNonNumbers_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<char>("separator");
  QTest::addColumn<bool>("refused");
  QTest::newRow("number") << " -1.5E+3 " << '.' << false;
  QTest::newRow("lower-case exponent") << "2e-5" << '.' << false;
  QTest::newRow("comma separator") << "1,5" << ',' << false;
  // The comma counts only as the separator asked for, so the same text passes in the row above and
  // is refused here.
  QTest::newRow("comma with point separator") << "1,5" << '.' << true;
  QTest::newRow("letter") << "1X" << '.' << true;
  QTest::newRow("tab") << "1\t" << '.' << true;
  QTest::newRow("Latin-1") << "1\u00B5" << '.' << true;
  QTest::newRow("Japanese") << "１" << '.' << true;
  // The one wrong character stands at the very end, so a check that looked only at the beginning
  // of a long text would miss it.
  QTest::newRow("long digits then a letter")
      << QString(5000, u'0') + QStringLiteral("1.5A") << '.' << true;
  QTest::newRow("long digits") << QString(5000, u'0') + QStringLiteral("1.5") << '.' << false;
  // The check is by character and not by order. Each character here can occur in a number, so the
  // text is let through and the refusal is left to the reader.
  QTest::newRow("syntax the reader refuses") << "1.5.5--E" << '.' << false;
}

void FormTest::decimalBytesRefusesOnlyNonNumbers() {
  QFETCH(QString, text);
  QFETCH(char, separator);
  QFETCH(bool, refused);
  const auto bytes = zembra::ui::DecimalBytes(text, separator);
  QCOMPARE(!bytes.has_value(), refused);
  const auto single = zembra::ui::SingleByteText(text);
  if (bytes) {
    // A text that passes comes out unchanged, blanks and lower-case letters included.
    QCOMPARE(*bytes, *single);
  } else if (single) {
    // The text was refused although it exists as single bytes, so the reader must refuse those
    // bytes too. The 64-bit width is used so that a refusal does not come from the smaller range
    // of 32 bits.
    QVERIFY(!zembra::DecimalToPattern(*single, zembra::TPatternWidth::pw64, separator));
  }
}

// The rule compares the last character with the point, 0x2E, and appends a point only when it is
// higher. Blank (0x20), exclamation mark (0x21) and hyphen (0x2D) are lower and stay bare, while
// the slash (0x2F) gets one.
void FormTest::errorBoxText_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QString>("text");
  // The last UTF-8 byte is 0x93. Compared as a signed char it would be negative and rank below the
  // point, so this row fails if the comparison is not made unsigned.
  QTest::newRow("Japanese last character") << QByteArray("/x/zembra.ini に書き込めません")
                                           << QStringLiteral("/x/zembra.ini に書き込めません.");
  QTest::newRow("letter") << QByteArray("Cannot write") << QStringLiteral("Cannot write.");
  QTest::newRow("digit") << QByteArray("Error 5") << QStringLiteral("Error 5.");
  QTest::newRow("point") << QByteArray("Done.") << QStringLiteral("Done.");
  QTest::newRow("below point") << QByteArray("Stop!") << QStringLiteral("Stop!");
  QTest::newRow("blank") << QByteArray("Stop ") << QStringLiteral("Stop ");
  QTest::newRow("hyphen") << QByteArray("a-") << QStringLiteral("a-");
  QTest::newRow("slash is above point") << QByteArray("a/") << QStringLiteral("a/.");
  // There is no last character to compare, so nothing is appended.
  QTest::newRow("empty") << QByteArray("") << QString();
}

void FormTest::errorBoxText() {
  QFETCH(QByteArray, message);
  QTEST(zembra::ui::ErrorBoxText(
            std::string_view(message.constData(), static_cast<std::size_t>(message.size()))),
        "text");
}

// Half of the free space is added to the screen's corner: (800 - 300) / 2 = 250 and (600 - 200) /
// 2 = 200.
void FormTest::centredTopLeft_data() {
  QTest::addColumn<QRect>("screen");
  QTest::addColumn<QSize>("outer");
  QTest::addColumn<QPoint>("top_left");
  QTest::newRow("even") << QRect(0, 0, 800, 600) << QSize(300, 200) << QPoint(250, 200);
  QTest::newRow("odd rounds down") << QRect(0, 0, 801, 601) << QSize(300, 200) << QPoint(250, 200);
  // The free space is negative, -100 and -61. The result is held at 0, so the title bar and the
  // top left of the window stay reachable.
  QTest::newRow("larger than screen") << QRect(0, 0, 200, 100) << QSize(300, 161) << QPoint(0, 0);
  // The screen's own position counts: 1920 + (1280 - 300) / 2 = 2410, and (1024 - 161) / 2 = 431
  // rounded down.
  QTest::newRow("screen not at origin")
      << QRect(1920, 0, 1280, 1024) << QSize(300, 161) << QPoint(2410, 431);
}

void FormTest::centredTopLeft() {
  QFETCH(QRect, screen);
  QFETCH(QSize, outer);
  QTEST(zembra::ui::CentredTopLeft(screen, outer), "top_left");
}

// Makes a main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FormTest)
#include "form_test.moc"
