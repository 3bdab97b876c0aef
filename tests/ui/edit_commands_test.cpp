// The edit menu, the context menu, their shortcut keys and the reversed paste,
// on the real window and the real (offscreen) clipboard.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "form_fixture.h"

namespace {

// The clipboard texts of the tables; kImage stands for a clipboard that holds
// an image and no text.
const QString kImage = QStringLiteral("<image>");

// An empty text still goes in as text, so it leaves a clipboard that has text, unlike the one
// kImage makes.
void SetClipboard(const QString& text) {
  if (text == kImage) {
    auto* data = new QMimeData;
    // Only the format name matters here: with image/png as the sole format, hasText() is false,
    // and nothing in these tests decodes the bytes.
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
  } else {
    QGuiApplication::clipboard()->setText(text);
  }
}

// The inverse of SetClipboard: text comes back as it is, and a clipboard without text reads as
// kImage, so a table can use one value for both setting and checking.
QString ClipboardState() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The null test binds tighter than the conditional, so a missing mime data object also gives
  // kImage.
  return data != nullptr && data->hasText() ? data->text() : kImage;
}

// Fields are numbered from 1 as in the tables; a number other than 1 or 2 gives Edit3.
TUpperEdit* Field(TForm1& form, int number) {
  return number == 1 ? form.Edit1 : number == 2 ? form.Edit2 : form.Edit3;
}

// The enabled items of a menu as letters in the order undo, cut, copy, paste,
// reversed paste, delete, select all; "-" for a greyed item.
QString Flags(const QList<QAction*>& items) {
  // The letters are matched to the items by position alone, so callers must pass the items in this
  // order and no more than seven of them.
  const QString letters = QStringLiteral("UXCPHDA");
  QString flags;
  for (qsizetype i = 0; i < items.size(); ++i) {
    flags += items[i]->isEnabled() ? letters[i] : u'-';
  }
  return flags;
}

// The order of the list has to follow the letters in Flags; swapping two items here would make the
// expected strings of the tables lie.
QString MainFlags(TForm1& form) {
  return Flags({form.Undo1, form.Cut1, form.Copy1, form.Paste1, form.PasteSpecial1, form.Delete1,
                form.SelectAll1});
}

QString PopupFlags(TForm1& form) {
  return Flags({form.Undo2, form.Cut2, form.Copy2, form.Paste2, form.PasteSpecial2, form.Delete2,
                form.SelectAll2});
}

// Opens `menu` as the user would and reads its flags while it is open.
QString FlagsWhenOpen(TForm1& form, QMenu* menu, bool popup_items) {
  // popup() emits aboutToShow and returns at once, where exec() would wait for a choice. The flags
  // read next are therefore those the user would see in the open menu.
  menu->popup(form.mapToGlobal(QPoint(10, 10)));
  // popup_items is not derived from `menu`; the caller has to pass the pair that belongs together.
  const QString flags = popup_items ? PopupFlags(form) : MainFlags(form);
  menu->hide();
  return flags;
}

}  // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. Each test builds its own form, but the clipboard is shared by the whole
// process. A failed QCOMPARE or QVERIFY returns from the slot, and the local fixture is then
// destroyed.
class EditCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test and each row of its table, so what one test leaves on the clipboard does
  // not reach the next. Several tests rely on this "123" without setting it themselves.
  void init() { SetClipboard(QStringLiteral("123")); }
  void menuItems();
  void menuState_data();
  void menuState();
  void menuStateStaysWithoutFocusedField();
  void contextMenuOpensInPlaceOfBuiltIn();
  void shortcuts_data();
  void shortcuts();
  void otherKeysReachTheField();
  void pasteReplacesWholeText_data();
  void pasteReplacesWholeText();
  void undoAfterTyping();
  void deleteRemovesOnlyTheSelection_data();
  void deleteRemovesOnlyTheSelection();
  void menuBarFocusKeepsTheSelection();
  void f10ActivatesTheMenuBarOnly();
  void reversedPaste_data();
  void reversedPaste();
  void reversedPasteOfSameTextRunsNoConversion_data();
  void reversedPasteOfSameTextRunsNoConversion();
  void pasteIntoFullFieldChangesNothing();
  void hugeClipboardText();
};

// Both menus item by item: name, caption and shortcut ("-" for a separator).
void EditCommandsTest::menuItems() {
  FormFixture f;
  // Gives one line per item. An item without a shortcut ends in a blank, because the blank before
  // the shortcut is added regardless; the expected texts below carry that blank.
  const auto items = [](const QMenu* menu) {
    QStringList shown;
    for (const QAction* item : menu->actions()) {
      shown << item->objectName() + u' ' +
                   (item->isSeparator() ? QStringLiteral("-")
                                        : item->text() + u' ' + item->shortcut().toString());
    }
    return shown;
  };
  QCOMPARE(items(f->N1), QStringList({
                             QStringLiteral("ontop1 常に前面に表示(&T) "),
                             QStringLiteral("space1 バイナリ表示はスペース区切(&S) "),
                             QStringLiteral("N6 -"),
                             QStringLiteral("modefl 32bit(&F) "),
                             QStringLiteral("modedo 64bit(&D) "),
                         }));
  const QStringList edit = {
      QStringLiteral("Undo1 元に戻す(&U) Ctrl+Z"),
      QStringLiteral("N8 -"),
      QStringLiteral("Cut1 切り取り(&T) Ctrl+X"),
      QStringLiteral("Copy1 コピー(&C) Ctrl+C"),
      QStringLiteral("Paste1 貼り付け(&P) Ctrl+V"),
      QStringLiteral("PasteSpecial1 反転して貼り付け(&H) "),
      QStringLiteral("Delete1 削除(&D) "),
      QStringLiteral("N9 -"),
      QStringLiteral("SelectAll1 すべて選択(&A) "),
  };
  QCOMPARE(items(f->N7), edit);
  // The context menu's twins: the same items, named with 2 (N10 and N11 for
  // the separators).
  QStringList popup = edit;
  // The blank after the digit ties each replacement to the end of the name. The order counts: if
  // N9 became "N11 " first, the step from "1 " to "2 " would turn it into "N12 ".
  for (QString& item : popup) {
    item.replace(QStringLiteral("1 "), QStringLiteral("2 "))
        .replace(QStringLiteral("N8 "), QStringLiteral("N10 "))
        .replace(QStringLiteral("N9 "), QStringLiteral("N11 "));
  }
  QCOMPARE(items(f->PopupMenu1), popup);
  // The texts above compare only object names. Here the form's own members are compared by
  // address, so a member that points to some other action of the same name would fail.
  const QAction* twins[] = {f->Undo2,         f->N10,     f->Cut2, f->Copy2,     f->Paste2,
                            f->PasteSpecial2, f->Delete2, f->N11,  f->SelectAll2};
  for (qsizetype i = 0; i < std::ssize(twins); ++i) {
    // The list comparison above has already established nine actions, the size of this array, so
    // at(i) stays in range.
    QCOMPARE(twins[i], f->PopupMenu1->actions().at(i));
  }
  // The context menu shows the shortcuts too.
  for (const QAction* item : f->PopupMenu1->actions()) {
    // Qt can hide shortcuts in context menus, depending on the platform and the application's
    // settings, so each item that has one must ask for it to be shown.
    QVERIFY(item->shortcut().isEmpty() || item->isShortcutVisibleInContextMenu());
  }
}

// Together the rows pin down what each flag depends on: U on typed text, X, C and D on a
// selection, P and H on text in the clipboard, A on a field that is not empty. H appears for Edit2
// alone, and Edit3 offers no more than C and A.
void EditCommandsTest::menuState_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("typed");  // typed (so undo is possible) or written by the program
  QTest::addColumn<bool>("select");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("flags");

  QTest::newRow("Edit1 typed, selection, text") << 1 << "4.5" << true << true << "123"
                                                << "UXCP-DA";
  // Two conditions fail at once: no selection clears X, C and D, and the image clears P. Undo and
  // select all depend on neither and stay.
  QTest::newRow("Edit1 typed, no selection, image")
      << 1 << "4.5" << true << false << kImage << "U-----A";
  QTest::newRow("Edit1 empty, no undo") << 1 << "" << false << false << "123"
                                        << "---P---";
  QTest::newRow("Edit1 written, selection") << 1 << "4.5" << false << true << "123"
                                            << "-XCP-DA";
  QTest::newRow("Edit2 typed, selection, text") << 2 << "3F800000" << true << true << "123"
                                                << "UXCPHDA";
  QTest::newRow("Edit2 no text on clipboard")
      << 2 << "3F800000" << true << false << kImage << "U-----A";
  // The clipboard holds a text of length zero. P and H stay enabled, so the test is whether there
  // is text, not whether it has characters.
  QTest::newRow("Edit2 empty clipboard text counts as text") << 2 << "" << false << false << ""
                                                             << "---PH--";
  // A selection and a text on the clipboard would enable cut, paste and delete in Edit1; in Edit3
  // they leave only copy and select all.
  QTest::newRow("Edit3 selection") << 3 << "0000803F" << false << true << "123"
                                   << "--C---A";
  QTest::newRow("Edit3 no selection") << 3 << "0000803F" << false << false << "123"
                                      << "------A";
  QTest::newRow("Edit3 empty") << 3 << "" << false << false << "123"
                               << "-------";
}

void EditCommandsTest::menuState() {
  QFETCH(int, field);
  QFETCH(QString, text);
  QFETCH(bool, typed);
  QFETCH(bool, select);
  QFETCH(QString, clipboard);
  QFETCH(QString, flags);
  FormFixture f;
  QVERIFY(f.Show());
  TUpperEdit* edit = Field(f.form(), field);
  // Typing has to leave something to undo, and SetText must not: the rows with typed == false all
  // expect "-" in the first place.
  if (typed) {
    FormFixture::Type(edit, text);
  } else {
    f->Edit3->setFocus();
    edit->SetText(text);
    edit->setFocus();
  }
  // Both cases are set outright, so the row does not depend on what typing or the change of focus
  // left selected.
  if (select)
    edit->selectAll();
  else
    edit->deselect();
  // The clipboard changes last, after the field has the focus, so the menus have to look at it
  // when they open and not earlier.
  SetClipboard(clipboard);

  // Both menus must agree, and opening them one after the other also shows that the first leaves
  // text, selection and focus as they were.
  QCOMPARE(FlagsWhenOpen(f.form(), f->N7, false), flags);
  QCOMPARE(FlagsWhenOpen(f.form(), f->PopupMenu1, true), flags);
  QVERIFY(edit->hasFocus());
}

// Without a focused field, the menu click leaves the items as the last click set them.
void EditCommandsTest::menuStateStaysWithoutFocusedField() {
  FormFixture f;
  QVERIFY(f.Show());
  f->Edit2->setFocus();
  // The click handler is called directly, without opening the menu. With Edit2 empty and "123" on
  // the clipboard, only the two pastes are enabled.
  f->N7Click();
  QCOMPARE(MainFlags(f.form()), QStringLiteral("---PH--"));
  f->Edit2->clearFocus();
  // With an image on the clipboard, a fresh look would clear P and H. The same flags after the
  // next click therefore show that nothing was worked out anew.
  SetClipboard(kImage);
  f->N7Click();
  QCOMPARE(MainFlags(f.form()), QStringLiteral("---PH--"));
  QCOMPARE(PopupFlags(f.form()), QStringLiteral("---PH--"));
}

void EditCommandsTest::contextMenuOpensInPlaceOfBuiltIn() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("4.5"));
  bool shown = false;
  QString flags;
  // The timer has to be set before the event is sent: it fires only in an event loop, so `shown`
  // becomes true only if the menu runs one inside sendEvent.
  QTimer::singleShot(0, &f.form(), [&] {
    shown = f->PopupMenu1->isVisible();
    flags = PopupFlags(f.form());
    // Closing the menu ends its event loop; otherwise sendEvent would not return and the checks
    // below would never run.
    f->PopupMenu1->close();
  });
  const QPoint local(20, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, f->Edit1->mapToGlobal(local));
  // sendEvent delivers the event before it returns and does not take ownership, so an event on the
  // stack will do.
  QApplication::sendEvent(f->Edit1, &event);
  QVERIFY(shown);
  // The text was typed, nothing is selected, and the clipboard holds the "123" from init(): undo,
  // paste and select all.
  QCOMPARE(flags, QStringLiteral("U--P--A"));
}

void EditCommandsTest::shortcuts_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("selStart");
  QTest::addColumn<int>("selLength");  // 0: the caret stands at selStart
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("textAfter");
  QTest::addColumn<QString>("clipboardAfter");
  QTest::addColumn<QString>("edit2After");

  // The field's own Ctrl+V would insert at the caret; the menu's replaces all.
  QTest::newRow("Ctrl+V in Edit1 replaces the whole text")
      << 1 << "4.5" << 1 << 0 << "123" << int(Qt::Key_V) << "123"
      << "123"
      << "42F60000";
  // Without text on the clipboard the paste must not empty the field: "4.5" stays, and so does its
  // pattern 40900000.
  QTest::newRow("Ctrl+V without text on the clipboard")
      << 1 << "4.5" << 1 << 0 << kImage << int(Qt::Key_V) << "4.5" << kImage << "40900000";
  // The clipboard holds twelve characters. The first eight, "3f800000", fill Edit2 and appear in
  // upper case, while the clipboard keeps the text as it was.
  QTest::newRow("Ctrl+V in Edit2 within the limit")
      << 2 << "00000000" << 0 << 0 << "3f8000001234" << int(Qt::Key_V) << "3F800000"
      << "3f8000001234"
      << "3F800000";
  QTest::newRow("Ctrl+V in Edit3 does nothing")
      << 3 << "0000803F" << 0 << 0 << "123" << int(Qt::Key_V) << "0000803F"
      << "123"
      << "";
  // Four characters from position 4 of "0000803F" are "803F". Copying works in Edit3, whose text
  // the other commands leave alone.
  QTest::newRow("Ctrl+C copies the selection")
      << 3 << "0000803F" << 4 << 4 << "123" << int(Qt::Key_C) << "0000803F"
      << "803F"
      << "";
  QTest::newRow("Ctrl+C without selection leaves the clipboard")
      << 1 << "4.5" << 1 << 0 << "123" << int(Qt::Key_C) << "4.5"
      << "123"
      << "40900000";
  // The selection covers ".5", which moves to the clipboard. The remaining "4" is converted at
  // once, so Edit2 shows 40800000.
  QTest::newRow("Ctrl+X cuts and converts")
      << 1 << "4.5" << 1 << 2 << "123" << int(Qt::Key_X) << "4"
      << ".5"
      << "40800000";
  QTest::newRow("Ctrl+X in Edit3 does nothing")
      << 3 << "0000803F" << 0 << 8 << "123" << int(Qt::Key_X) << "0000803F"
      << "123"
      << "";
  QTest::newRow("Ctrl+Z in Edit3 does nothing")
      << 3 << "0000803F" << 0 << 0 << "123" << int(Qt::Key_Z) << "0000803F"
      << "123"
      << "";
}

void EditCommandsTest::shortcuts() {
  QFETCH(int, field);
  QFETCH(QString, text);
  QFETCH(int, selStart);
  QFETCH(int, selLength);
  QFETCH(QString, clipboard);
  QFETCH(int, key);
  FormFixture f;
  QVERIFY(f.Show());
  TUpperEdit* edit = Field(f.form(), field);
  // Edit3 gets its text from SetText, which fills no other field; its rows therefore expect an
  // empty Edit2.
  if (field == 3) {
    edit->SetText(text);
    edit->setFocus();
  } else {
    FormFixture::Type(edit, text);
  }
  if (selLength > 0) {
    edit->setSelection(selStart, selLength);
  } else {
    // The caret stands inside the text to tell the two pastes apart: inserting "123" at position 1
    // of "4.5" would give "4123.5", replacing gives "123".
    edit->setCursorPosition(selStart);
  }
  SetClipboard(clipboard);

  QTest::keyClick(edit, static_cast<Qt::Key>(key), Qt::ControlModifier);
  // QTEST compares with the named column of the current row, which is why the three result columns
  // are not fetched above.
  QTEST(edit->text(), "textAfter");
  QTEST(ClipboardState(), "clipboardAfter");
  QTEST(f->Edit2->text(), "edit2After");
}

// Delete and Ctrl+A are not shortcuts of the menu, whose items for these commands show none, so
// the field handles them itself and a deletion still leads to a conversion.
void EditCommandsTest::otherKeysReachTheField() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("4.5"));
  f->Edit1->setSelection(1, 2);
  QTest::keyClick(f->Edit1, Qt::Key_Delete);
  QCOMPARE(f->Edit1->text(), QStringLiteral("4"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("40800000"));
  QTest::keyClick(f->Edit1, Qt::Key_A, Qt::ControlModifier);  // the field's own select all
  QCOMPARE(f->Edit1->selectedText(), QStringLiteral("4"));
}

void EditCommandsTest::pasteReplacesWholeText_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("edit1");
  QTest::addColumn<QString>("edit2");
  QTest::newRow("Edit1") << 1 << "0.1"
                         << "0.1"
                         << "3DCCCCCD";
  // Ten digits are cut to the eight that Edit2 takes, and the result C0490FDB converts to
  // -3.141593.
  QTest::newRow("Edit2 cut to eight digits") << 2 << "c0490fdb00"
                                             << "-3.141593"
                                             << "C0490FDB";
  QTest::newRow("Edit1 text ends at NUL")
      << 1 << QStringLiteral("0.1") + QChar(u'\0') + QStringLiteral("XYZ") << "0.1"
      << "3DCCCCCD";
}

void EditCommandsTest::pasteReplacesWholeText() {
  QFETCH(int, field);
  QFETCH(QString, clipboard);
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(Field(f.form(), field), QStringLiteral("1234"));
  // With the caret in the middle, an insertion would leave "12" and "34" around the pasted text;
  // the expected values allow neither.
  Field(f.form(), field)->setCursorPosition(2);
  SetClipboard(clipboard);
  f->Paste1->trigger();
  QTEST(f->Edit1->text(), "edit1");
  QTEST(f->Edit2->text(), "edit2");
}

void EditCommandsTest::undoAfterTyping() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("1"));
  QTest::keyClick(f->Edit1, Qt::Key_Left);  // moving the caret ends one undo step
  // Brings the caret back behind the "1"; without it the next keys would give ".51".
  QTest::keyClick(f->Edit1, Qt::Key_End);
  QTest::keyClicks(f->Edit1, QStringLiteral(".5"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
  f->N7Click();
  QVERIFY(f->Undo1->isEnabled());
  // The two characters of ".5" go in one step, leaving "1", and the other field follows with
  // 3F800000.
  f->Undo1->trigger();
  QCOMPARE(f->Edit1->text(), QStringLiteral("1"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));
  // One level, as the native edit keeps it: a second undo takes the first back.
  QTest::keyClick(f->Edit1, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f->Edit1->text(), QStringLiteral("1.5"));
  QCOMPARE(f->Edit2->text(), QStringLiteral("3FC00000"));
}

void EditCommandsTest::deleteRemovesOnlyTheSelection_data() {
  QTest::addColumn<int>("selStart");
  QTest::addColumn<int>("selLength");  // 0: the caret stands at selStart
  QTest::addColumn<QString>("textAfter");
  QTest::newRow("selection") << 1 << 2 << "4";
  // The line edit's own delete removed the character after the caret.
  QTest::newRow("caret only") << 1 << 0 << "4.5";
  // A plain delete at this caret would take the "4" and leave ".5".
  QTest::newRow("caret at the start") << 0 << 0 << "4.5";
}

void EditCommandsTest::deleteRemovesOnlyTheSelection() {
  QFETCH(int, selStart);
  QFETCH(int, selLength);
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("4.5"));
  if (selLength > 0) {
    f->Edit1->setSelection(selStart, selLength);
  } else {
    f->Edit1->setCursorPosition(selStart);
  }
  // The handler is called directly, so it has to do nothing without a selection by itself and
  // cannot rely on a greyed menu item.
  f->Delete1Click();
  QTEST(f->Edit1->text(), "textAfter");
  // Deleting is not cutting: the "123" from init() is still on the clipboard.
  QCOMPARE(ClipboardState(), QStringLiteral("123"));
}

// The menu bar takes the focus when driven from the keyboard (Alt, Alt+E,
// Escape out of a menu). The field keeps its selection, the menu state is
// that of the field, and the commands act on its selection. The line edit
// used to drop its selection, so Cut, Copy and Delete found none.
void EditCommandsTest::menuBarFocusKeepsTheSelection() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("7.25"));
  f->Edit1->setSelection(0, 4);
  f->MainMenu1->setFocus(Qt::MenuBarFocusReason);
  QVERIFY(f->MainMenu1->hasFocus());
  QCOMPARE(f->Edit1->selectedText(), QStringLiteral("7.25"));
  // Edit1 has no focus at this point, yet the state is worked out for it. This differs from
  // menuStateStaysWithoutFocusedField, where the focus was cleared and did not move to the menu
  // bar.
  f->N7Click();
  QCOMPARE(MainFlags(f.form()), QStringLiteral("UXCP-DA"));
  f->Copy1->trigger();
  QCOMPARE(ClipboardState(), QStringLiteral("7.25"));
  // The way back must keep the selection as well, since the cut below needs it once more.
  f->Edit1->setFocus(Qt::MenuBarFocusReason);
  QCOMPARE(f->Edit1->selectedText(), QStringLiteral("7.25"));
  f->MainMenu1->setFocus(Qt::MenuBarFocusReason);
  // The selection covers the whole text, so the cut empties Edit1, and the conversion of an empty
  // text empties Edit2.
  f->Cut1->trigger();
  QCOMPARE(f->Edit1->text(), QString());
  QCOMPARE(f->Edit2->text(), QString());
}

// F10 in a field highlights the first menu's title for the keyboard and opens
// no menu; the arrows move along the titles, and Escape goes back to the
// field with its selection. It used to drop the first menu down.
void EditCommandsTest::f10ActivatesTheMenuBarOnly() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit1, QStringLiteral("7.25"));
  f->Edit1->setSelection(0, 4);
  QTest::keyClick(f->Edit1, Qt::Key_F10);
  QCOMPARE(f->MainMenu1->activeAction(), f->N1->menuAction());
  QVERIFY(f->MainMenu1->hasFocus());
  QVERIFY(!f->N1->isVisible());
  // Checks for any open popup, not just the first menu.
  QCOMPARE(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(f->MainMenu1, Qt::Key_Right);
  QCOMPARE(f->MainMenu1->activeAction(), f->N7->menuAction());
  QVERIFY(!f->N7->isVisible());
  QTest::keyClick(f->MainMenu1, Qt::Key_Escape);
  QCOMPARE(f->MainMenu1->activeAction(), nullptr);
  QVERIFY(f->Edit1->hasFocus());
  QCOMPARE(f->Edit1->selectedText(), QStringLiteral("7.25"));
}

// The reversal drops blanks, splits the rest into pairs and turns their order around: 00 00 80 3F
// becomes 3F 80 00 00, the pattern of 1.0. It needs eight characters in 32 bit and sixteen in 64
// bit; any other length goes in unchanged. In the rows marked "kept" Edit2 shows the clipboard
// text as it is and Edit1 is emptied.
void EditCommandsTest::reversedPaste_data() {
  QTest::addColumn<bool>("wide");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("edit2");
  QTest::addColumn<QString>("edit1");

  QTest::newRow("32 spaced") << false << "00 00 80 3F"
                             << "3F800000"
                             << "1.000000";
  QTest::newRow("32 plain") << false << "0000803F"
                            << "3F800000"
                            << "1.000000";
  // Blanks go before the pairs are formed, so a blank inside a byte does no harm.
  QTest::newRow("32 blank after each") << false << "0 0 0 0 8 0 3 F "
                                       << "3F800000"
                                       << "1.000000";
  QTest::newRow("32 lower case") << false << "00 00 80 3f"
                                 << "3F800000"
                                 << "1.000000";
  // Only blanks are dropped. The line break at the end counts as part of the text, so an otherwise
  // fitting pattern is pasted unchanged.
  QTest::newRow("32 line break kept") << false << "00 00 80 3F\r\n"
                                      << "00 00 80 3F\r\n"
                                      << "";
  QTest::newRow("32 tabs kept") << false << "00\t00\t80\t3F"
                                << "00\t00\t80\t3F"
                                << "";
  QTest::newRow("32 sixteen digits kept") << false << "00 00 00 00 00 00 F0 3F"
                                          << "00 00 00 00 00 00 F0 3F"
                                          << "";
  // The characters need not be hex digits: AB CD EF GH is turned around to GH EF CD AB. The
  // conversion then rejects it, and Edit1 is left empty.
  QTest::newRow("32 not digits reversed") << false << "ABCDEFGH"
                                          << "GHEFCDAB"
                                          << "";
  QTest::newRow("64 spaced") << true << "00 00 00 00 00 00 F0 3F"
                             << "3FF0000000000000"
                             << "1.000000";
  QTest::newRow("64 pi") << true << "6E 86 1B F0 F9 21 09 40"
                         << "400921F9F01B866E"
                         << "3.141590";
  // Eight digits would fit in 32 bit, but here sixteen are needed, so they are not reversed.
  QTest::newRow("64 eight digits kept") << true << "0000803F"
                                        << "0000803F"
                                        << "";
  QTest::newRow("32 empty") << false << ""
                            << ""
                            << "";
  // Without its blanks this text has eight characters, like ABCDEFGH above, but it is not
  // reversed: the length alone does not decide.
  QTest::newRow("32 full-width character kept") << false << "00 00 80 ３F"
                                                << "00 00 80 ３F"
                                                << "";
  // The clipboard's text ends at its first NUL; the rest used to be pasted too.
  QTest::newRow("32 text ends at NUL")
      << false << QStringLiteral("00 00 80 3F") + QChar(u'\0') + QStringLiteral("XYZ") << "3F800000"
      << "1.000000";
}

void EditCommandsTest::reversedPaste() {
  QFETCH(bool, wide);
  QFETCH(QString, clipboard);
  // The settings text passed to the fixture puts the form into 64 bit; the empty one leaves it in
  // 32 bit.
  FormFixture f(wide ? QByteArray("[OPTION]\nOPT_03=0\n") : QByteArray());
  QVERIFY(f.Show());
  // Start from a valid pattern, so that emptied fields show.
  FormFixture::Type(f->Edit2,
                    wide ? QStringLiteral("4000000000000000") : QStringLiteral("40000000"));
  // Both patterns stand for 2.0 in their width, so one check covers both modes and shows that the
  // conversion ran before the paste.
  QCOMPARE(f->Edit1->text(), QStringLiteral("2.000000"));
  SetClipboard(clipboard);
  // Brings the menu items up to date with the clipboard; a disabled action would ignore trigger(),
  // so the next line checks it first.
  f->N7Click();
  QVERIFY(f->PasteSpecial1->isEnabled());
  f->PasteSpecial1->trigger();
  QTEST(f->Edit2->text(), "edit2");
  QTEST(f->Edit1->text(), "edit1");
  // Edit3 must be filled or emptied together with Edit1, so a text that does not convert leaves no
  // old bytes behind.
  QCOMPARE(f->Edit3->text().isEmpty(), f->Edit1->text().isEmpty());
}

void EditCommandsTest::reversedPasteOfSameTextRunsNoConversion_data() {
  QTest::addColumn<bool>("spaced");
  QTest::newRow("memory order without spaces") << false;
  QTest::newRow("memory order with spaces") << true;
}

void EditCommandsTest::reversedPasteOfSameTextRunsNoConversion() {
  QFETCH(bool, spaced);
  // The setting makes Edit3 show its bytes with blanks between them, so the reversed paste gets
  // both forms of the same pattern.
  FormFixture f(spaced ? QByteArray("[OPTION]\nOPT_02=1\n") : QByteArray());
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit2, QStringLiteral("C0490FDB"));
  // Copy the whole of Edit3 with its own commands.
  f->Edit3->setFocus();
  // Select all and copy act on the focused field, so Edit3 needs the focus first.
  f->SelectAll1->trigger();
  f->Copy1->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(),
           spaced ? QStringLiteral("DB 0F 49 C0") : QStringLiteral("DB0F49C0"));
  // Mark Edit1, so that a conversion would show.
  f->Edit1->SetText(QStringLiteral("MARK"));
  f->Edit2->setFocus();
  // The spy starts after the setup, so it counts only changes made by the paste.
  QSignalSpy changed(f->Edit2, &TUpperEdit::textChanged);
  f->PasteSpecial1->trigger();
  // DB 0F 49 C0 turned around is C0490FDB, exactly what Edit2 already holds, so no change may be
  // announced.
  QCOMPARE(f->Edit2->text(), QStringLiteral("C0490FDB"));
  QCOMPARE(changed.count(), 0);
  QCOMPARE(f->Edit1->text(), QStringLiteral("MARK"));
}

// Shift+Insert into a full Edit2 with nothing selected inserts nothing; the
// line edit used to announce a change all the same, and Edit2's conversion
// rewrote Edit1.
void EditCommandsTest::pasteIntoFullFieldChangesNothing() {
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit2, QStringLiteral("3F800000"));
  f->Edit1->SetText(QStringLiteral("MARK"));
  f->Edit2->setFocus();
  f->Edit2->deselect();
  f->Edit2->setCursorPosition(8);
  SetClipboard(QStringLiteral("5"));
  QSignalSpy changed(f->Edit2, &TUpperEdit::textChanged);
  // Shift+Insert is not the shortcut of the menu's paste, so the line edit's own paste handles it.
  // The menu's would have replaced the whole text with "5".
  QTest::keyClick(f->Edit2, Qt::Key_Insert, Qt::ShiftModifier);
  QCOMPARE(f->Edit2->text(), QStringLiteral("3F800000"));
  QCOMPARE(changed.count(), 0);
  QCOMPARE(f->Edit1->text(), QStringLiteral("MARK"));
}

void EditCommandsTest::hugeClipboardText() {
  // A memory dump of 4 MiB: "00 01 02 ... " over and over.
  const QString dump = MemoryDumpText(4 << 20);
  FormFixture f;
  QVERIFY(f.Show());
  FormFixture::Type(f->Edit2, QStringLiteral("40000000"));
  SetClipboard(dump);
  QElapsedTimer timer;

  timer.start();
  // The dump has far more digits than a pattern, so it goes into Edit2 unchanged, past the eight
  // characters that field otherwise takes.
  f->PasteSpecial1->trigger();
  const qint64 reversed_ms = timer.elapsed();
  QCOMPARE(f->Edit2->text(), dump);  // pasted unchanged and whole
  QCOMPARE(f->Edit1->text(), QString());

  timer.restart();
  f->Paste1->trigger();  // Edit2 takes eight characters of it
  const qint64 paste2_ms = timer.elapsed();
  // The blanks count towards the limit: eight characters are two full triples and "02".
  QCOMPARE(f->Edit2->text(), QStringLiteral("00 01 02"));

  f->Edit1->setFocus();
  timer.restart();
  QTest::keyClick(f->Edit1, Qt::Key_V, Qt::ControlModifier);  // Edit1 has no limit
  const qint64 paste1_ms = timer.elapsed();
  QCOMPARE(f->Edit1->text().size(), dump.size());
  // The dump is no number, so converting Edit1 empties Edit2.
  QCOMPARE(f->Edit2->text(), QString());

  timer.restart();
  QTest::keyClick(f->Edit1, Qt::Key_End);
  QTest::keyClick(f->Edit1, Qt::Key_Backspace);
  const qint64 key_ms = timer.elapsed();
  // The times are only reported. No limit is asserted, so a slow machine does not fail the test.
  qInfo(
      "4 MiB clipboard: reversed paste %lld ms, paste into Edit2 %lld ms, "
      "Ctrl+V into Edit1 %lld ms, one key after it %lld ms",
      reversed_ms, paste2_ms, paste1_ms, key_ms);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and its meta-object code needs
// to see it.
QTEST_MAIN(EditCommandsTest)
#include "edit_commands_test.moc"
