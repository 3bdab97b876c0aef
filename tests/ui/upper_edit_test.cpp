// The field on its own: every road by which text comes in, the keyboard and
// the mouse, the one level of undo, the input method, the accessible
// interface and the view of a long text.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>

#include "upper_edit.h"

namespace {

// A field in a window of its own, shown, active and focused, with the
// window's font.
class FieldFixture {
 public:
  explicit FieldFixture(int limit = 0) {
    window_.resize(240, 40);
    edit_ = new TUpperEdit(&window_);
    edit_->setGeometry(8, 8, 201, 24);
    edit_->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 12));
    edit_->setTypingLimit(limit);
  }
  bool Show() {
    window_.show();
    QApplication::setActiveWindow(&window_);
    if (!QTest::qWaitForWindowActive(&window_)) return false;
    edit_->setFocus(Qt::OtherFocusReason);
    return edit_->hasFocus();
  }
  TUpperEdit* operator->() { return edit_; }
  TUpperEdit* edit() { return edit_; }
  QWidget& window() { return window_; }

 private:
  QWidget window_;
  TUpperEdit* edit_ = nullptr;
};

void Commit(QWidget* target, const QString& text, int replace_from = 0, int replace_length = 0) {
  QInputMethodEvent event;
  event.setCommitString(text, replace_from, replace_length);
  QApplication::sendEvent(target, &event);
}

void Preedit(QWidget* target, const QString& text, int cursor) {
  QTextCharFormat underline;
  underline.setFontUnderline(true);
  const QList<QInputMethodEvent::Attribute> attributes = {
      {QInputMethodEvent::TextFormat, 0, static_cast<int>(text.size()), underline},
      {QInputMethodEvent::Cursor, cursor, 1, QVariant()}};
  QInputMethodEvent event(text, attributes);
  QApplication::sendEvent(target, &event);
}

// The selection as "start+length", or the caret as "|position".
QString Where(TUpperEdit* edit) {
  if (edit->hasSelectedText()) {
    return QStringLiteral("%1+%2").arg(edit->selectionStart()).arg(edit->selectionLength()) +
           (edit->cursorPosition() == edit->selectionStart() ? QStringLiteral("<") : QString());
  }
  return QStringLiteral("|%1").arg(edit->cursorPosition());
}

}  // namespace

class UpperEditTest : public QObject {
  Q_OBJECT

 private slots:
  void upperCaseOnEveryRoad_data();
  void upperCaseOnEveryRoad();
  void typingLimit_data();
  void typingLimit();
  void readOnlyField();
  void keyboard_data();
  void keyboard();
  void mouse();
  void doubleClickDragGrowsByWords();
  void dragPastTheEdgeScrollsFasterFarther();
  void dropsTextAsTyped();
  void undoIsOneLevel();
  void undoJoinsARunOfTyping();
  void changeSignals();
  void inputMethodPreeditAndCommit();
  void inputMethodSeesAWindowOfALongText();
  void accessibleText();
  void programWriteShowsTheStart();
  void longTextShowsTheCursor();
  void rightToLeftParagraph();
  void selectionKeptWhileAMenuHasTheFocus();
};

void UpperEditTest::upperCaseOnEveryRoad_data() {
  QTest::addColumn<QString>("road");
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("shown");
  for (const char* road : {"key", "commit", "paste", "program", "insert"}) {
    QTest::addRow("%s, ASCII", road) << road << "1e5abc"
                                     << "1E5ABC";
    QTest::addRow("%s, Latin-1 and Greek", road) << road << "ßµàσ"
                                                 << "ßΜÀΣ";
    QTest::addRow("%s, Japanese stays", road) << road << "にほんご"
                                              << "にほんご";
    QTest::addRow("%s, beyond the first plane", road)
        << road << QStringLiteral("\U00010428x") << QStringLiteral("\U00010400X");
  }
}

void UpperEditTest::upperCaseOnEveryRoad() {
  QFETCH(QString, road);
  QFETCH(QString, in);
  FieldFixture f;
  QVERIFY(f.Show());
  if (road == u"key") {
    for (qsizetype i = 0; i < in.size(); ++i) {
      const qsizetype n = in.at(i).isHighSurrogate() ? 2 : 1;
      QTest::sendKeyEvent(QTest::Click, f.edit(), Qt::Key_unknown, in.mid(i, n), Qt::NoModifier);
      i += n - 1;
    }
  } else if (road == u"commit") {
    Commit(f.edit(), in);
  } else if (road == u"paste") {
    QApplication::clipboard()->setText(in);
    QTest::keyClick(f.edit(), Qt::Key_V, Qt::ControlModifier);
  } else if (road == u"program") {
    f->SetText(in);
  } else {
    f->InsertTyped(in);
  }
  QTEST(f->text(), "shown");
}

void UpperEditTest::typingLimit_data() {
  QTest::addColumn<QString>("road");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("after");
  // Keys that do not fit are refused; a commit or a paste is cut to the room.
  QTest::newRow("keys stop at the limit") << "key"
                                          << ""
                                          << "123456789"
                                          << "12345678";
  QTest::newRow("commit cut") << "commit"
                              << "123456"
                              << "abc"
                              << "123456AB";
  QTest::newRow("commit into a full field") << "commit"
                                            << "12345678"
                                            << "9"
                                            << "12345678";
  QTest::newRow("paste cut") << "paste"
                             << "1234"
                             << "abcdefgh"
                             << "1234ABCD";
  QTest::newRow("program write is never cut") << "program"
                                              << ""
                                              << "123456789ABC"
                                              << "123456789ABC";
}

void UpperEditTest::typingLimit() {
  QFETCH(QString, road);
  QFETCH(QString, before);
  QFETCH(QString, in);
  FieldFixture f(8);
  QVERIFY(f.Show());
  f->SetText(before);
  f->end(false);
  if (road == u"key") {
    QTest::keyClicks(f.edit(), in);
  } else if (road == u"commit") {
    Commit(f.edit(), in);
  } else if (road == u"paste") {
    QApplication::clipboard()->setText(in);
    f->paste();
  } else {
    f->SetText(in);
  }
  QTEST(f->text(), "after");
}

void UpperEditTest::readOnlyField() {
  FieldFixture f;
  f->setReadOnly(true);
  QVERIFY(f.Show());
  QVERIFY(f->hasFocus());  // it takes the focus
  QVERIFY(!f->testAttribute(Qt::WA_InputMethodEnabled));
  f->SetText(QStringLiteral("0000803F"));
  QTest::keyClicks(f.edit(), QStringLiteral("12"));
  QTest::keyClick(f.edit(), Qt::Key_Backspace);
  Commit(f.edit(), QStringLiteral("9"));
  f->InsertTyped(QStringLiteral("7"));
  QCOMPARE(f->text(), QStringLiteral("0000803F"));
  QVERIFY(!f->isUndoAvailable());
  // Selected and copied all the same.
  QTest::keyClick(f.edit(), Qt::Key_End);
  QTest::keyClick(f.edit(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(f.edit(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0000803F"));
  f->cut();
  QCOMPARE(f->text(), QStringLiteral("0000803F"));
}

void UpperEditTest::keyboard_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QList<QKeyCombination>>("keys");
  QTest::addColumn<QString>("where");  // "|n" caret, "s+n" selection ("<": caret at its start)
  QTest::addColumn<QString>("after");
  using K = QList<QKeyCombination>;
  const auto shift = Qt::ShiftModifier;
  const auto ctrl = Qt::ControlModifier;
  QTest::newRow("Home") << "1.5E10" << 3 << K{Qt::Key_Home} << "|0"
                        << "1.5E10";
  QTest::newRow("End") << "1.5E10" << 3 << K{Qt::Key_End} << "|6"
                       << "1.5E10";
  QTest::newRow("Shift+Home") << "1.5E10" << 3 << K{shift | Qt::Key_Home} << "0+3<"
                              << "1.5E10";
  QTest::newRow("Shift+End") << "1.5E10" << 3 << K{shift | Qt::Key_End} << "3+3"
                             << "1.5E10";
  QTest::newRow("Shift+Left twice")
      << "1.5E10" << 3 << K{shift | Qt::Key_Left, shift | Qt::Key_Left} << "1+2<"
      << "1.5E10";
  QTest::newRow("Left ends a selection at its start")
      << "1.5E10" << 6 << K{shift | Qt::Key_Home, Qt::Key_Left} << "|0"
      << "1.5E10";
  QTest::newRow("Right ends a selection at its end")
      << "1.5E10" << 0 << K{shift | Qt::Key_End, Qt::Key_Right} << "|6"
      << "1.5E10";
  QTest::newRow("Ctrl+Right to the next word")
      << "00 00 80 3F" << 0 << K{ctrl | Qt::Key_Right} << "|3"
      << "00 00 80 3F";
  QTest::newRow("Ctrl+Left to the word's start")
      << "00 00 80 3F" << 11 << K{ctrl | Qt::Key_Left} << "|9"
      << "00 00 80 3F";
  QTest::newRow("Ctrl+Shift+Left selects a word")
      << "00 00 80 3F" << 8 << K{ctrl | shift | Qt::Key_Left} << "6+2<"
      << "00 00 80 3F";
  QTest::newRow("Ctrl+Right stops at punctuation") << "1.5" << 0 << K{ctrl | Qt::Key_Right} << "|1"
                                                   << "1.5";
  QTest::newRow("Backspace") << "1.5" << 3 << K{Qt::Key_Backspace} << "|2"
                             << "1.";
  QTest::newRow("Delete") << "1.5" << 0 << K{Qt::Key_Delete} << "|0"
                          << ".5";
  QTest::newRow("Delete a selection")
      << "1.5" << 0 << K{shift | Qt::Key_Right, Qt::Key_Delete} << "|0"
      << ".5";
  QTest::newRow("Ctrl+Backspace a word") << "00 80 3F" << 8 << K{ctrl | Qt::Key_Backspace} << "|6"
                                         << "00 80 ";
  QTest::newRow("Ctrl+A") << "1.5" << 1 << K{ctrl | Qt::Key_A} << "0+3"
                          << "1.5";
  QTest::newRow("Right over a surrogate pair")
      << QStringLiteral("a\U0001F600b") << 1 << K{Qt::Key_Right} << "|3"
      << QStringLiteral("A\U0001F600B");
  QTest::newRow("Backspace takes a pair whole")
      << QStringLiteral("a\U0001F600") << 3 << K{Qt::Key_Backspace} << "|1"
      << "A";
  QTest::newRow("typing replaces the selection")
      << "1.5" << 0 << K{shift | Qt::Key_End, Qt::Key_7} << "|1"
      << "7";
  QTest::newRow("Ctrl+K deletes to the end") << "1.5E10" << 3 << K{ctrl | Qt::Key_K} << "|3"
                                             << "1.5";
  QTest::newRow("Ctrl+U deletes the line") << "1.5E10" << 3 << K{ctrl | Qt::Key_U} << "|0"
                                           << "";
}

void UpperEditTest::keyboard() {
  QFETCH(QString, text);
  QFETCH(int, cursor);
  QFETCH(QList<QKeyCombination>, keys);
  FieldFixture f;
  QVERIFY(f.Show());
  f->SetText(text);
  f->setCursorPosition(cursor);
  for (const QKeyCombination key : keys) {
    const QString typed = key.key() == Qt::Key_7 ? QStringLiteral("7") : QString();
    QTest::sendKeyEvent(QTest::Click, f.edit(), key.key(), typed, key.keyboardModifiers());
  }
  QTEST(Where(f.edit()), "where");
  QTEST(f->text(), "after");
}

void UpperEditTest::mouse() {
  FieldFixture f;
  QVERIFY(f.Show());
  f->SetText(QStringLiteral("00 00 80 3F"));
  // The positions of characters as the field shows them.
  const QRect third = f->CharacterRect(3);  // the first character of the second word
  const QRect last = f->CharacterRect(10);
  QVERIFY(third.isValid() && last.isValid());
  QTest::mouseClick(f.edit(), Qt::LeftButton, {}, QPoint(third.left() + 1, third.center().y()));
  QCOMPARE(Where(f.edit()), QStringLiteral("|3"));
  // A drag selects.
  QTest::mousePress(f.edit(), Qt::LeftButton, {}, QPoint(third.left() + 1, third.center().y()));
  QTest::mouseMove(f.edit(), QPoint(last.right(), last.center().y()));
  QTest::mouseRelease(f.edit(), Qt::LeftButton, {}, QPoint(last.right(), last.center().y()));
  QCOMPARE(f->selectedText(), QStringLiteral("00 80 3F"));
  // Shift+click extends from the caret.
  f->setCursorPosition(0);
  QTest::mouseClick(f.edit(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(third.left() + 1, third.center().y()));
  QCOMPARE(Where(f.edit()), QStringLiteral("0+3"));
  // A double click selects a word, a third click the whole text.
  const QPoint on_word(f->CharacterRect(7).center());
  QTest::mouseDClick(f.edit(), Qt::LeftButton, {}, on_word);
  QCOMPARE(f->selectedText(), QStringLiteral("80"));
  QTest::mouseClick(f.edit(), Qt::LeftButton, {}, on_word);
  QCOMPARE(f->selectedText(), QStringLiteral("00 00 80 3F"));
  // Past the last character: the caret goes to the end.
  QTest::mouseClick(f.edit(), Qt::LeftButton, {}, QPoint(f->width() - 4, 12), 1000);
  QCOMPARE(Where(f.edit()), QStringLiteral("|11"));
}

void UpperEditTest::doubleClickDragGrowsByWords() {
  FieldFixture f;
  QVERIFY(f.Show());
  f->SetText(QStringLiteral("00 00 80 3F"));
  const QPoint on_second(f->CharacterRect(4).center());
  QTest::mouseDClick(f.edit(), Qt::LeftButton, {}, on_second);
  QCOMPARE(f->selectedText(), QStringLiteral("00"));
  // Held and dragged onto the middle of the fourth word: whole words.
  QTest::mouseMove(f.edit(), f->CharacterRect(9).center());
  QCOMPARE(f->selectedText(), QStringLiteral("00 80 3F"));
  // Back before the first word's end: from the second word's end.
  QTest::mouseMove(f.edit(), f->CharacterRect(1).center());
  QCOMPARE(f->selectedText(), QStringLiteral("00 00"));
  QTest::mouseRelease(f.edit(), Qt::LeftButton, {}, f->CharacterRect(1).center());
}

void UpperEditTest::dragPastTheEdgeScrollsFasterFarther() {
  // How far one move beyond the right edge scrolls, from the start of a long
  // text, with the pointer `beyond` pixels past the edge.
  const auto scrolled = [](int beyond) -> qsizetype {
    FieldFixture f;
    if (!f.Show()) return -1;
    f->SetText(QString(1000, u'5'));
    const QPoint start(f->CharacterRect(0).center());
    QTest::mousePress(f.edit(), Qt::LeftButton, {}, start);
    QTest::mouseMove(f.edit(), QPoint(f->width() + beyond, start.y()));
    const qsizetype first = f->FirstVisible();
    QTest::mouseRelease(f.edit(), Qt::LeftButton, {}, QPoint(f->width() + beyond, start.y()));
    return first;
  };
  const qsizetype near = scrolled(2);
  const qsizetype far = scrolled(120);
  QVERIFY(near > 0);
  QVERIFY2(far > near + 5, qPrintable(QStringLiteral("near %1, far %2").arg(near).arg(far)));
}

void UpperEditTest::dropsTextAsTyped() {
  FieldFixture f(8);
  QVERIFY(f.Show());
  f->SetText(QStringLiteral("12"));
  QMimeData data;
  data.setText(QStringLiteral("abcdefghij"));
  const QPoint at(f->CharacterRect(1).left() + 1, f->CharacterRect(1).center().y());
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(f.edit(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(f.edit(), &drop);
  QVERIFY(drop.isAccepted());
  // Upper-cased, where it was dropped, cut to the limit of typing.
  QCOMPARE(f->text(), QStringLiteral("1ABCDEF2"));
  // A read-only field takes no drop.
  f->setReadOnly(true);
  QDragEnterEvent refused(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(f.edit(), &refused);
  QVERIFY(!refused.isAccepted());
}

void UpperEditTest::undoIsOneLevel() {
  FieldFixture f;
  QVERIFY(f.Show());
  QVERIFY(!f->isUndoAvailable());
  QApplication::clipboard()->setText(QStringLiteral("1.5"));
  f->paste();
  QApplication::clipboard()->setText(QStringLiteral("2.5"));
  f->selectAll();
  f->paste();
  QCOMPARE(f->text(), QStringLiteral("2.5"));
  // Undo swaps with the text before the last change, and back.
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("1.5"));
  QVERIFY(f->isUndoAvailable());
  QVERIFY(f->isRedoAvailable());
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("2.5"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("1.5"));
  f->redo();
  QCOMPARE(f->text(), QStringLiteral("2.5"));
  f->redo();  // nothing left to redo
  QCOMPARE(f->text(), QStringLiteral("2.5"));
  // A cut and a delete are undone the same way.
  f->setSelection(1, 2);
  f->cut();
  QCOMPARE(f->text(), QStringLiteral("2"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("2.5"));
  // A program write forgets the undo.
  f->SetText(QStringLiteral("3"));
  QVERIFY(!f->isUndoAvailable());
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("3"));
}

void UpperEditTest::undoJoinsARunOfTyping() {
  FieldFixture f;
  QVERIFY(f.Show());
  QTest::keyClicks(f.edit(), QStringLiteral("12"));
  QTest::keyClick(f.edit(), Qt::Key_Home);  // a move ends the run
  QTest::keyClicks(f.edit(), QStringLiteral("-0"));
  QCOMPARE(f->text(), QStringLiteral("-012"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("12"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("-012"));
  // Backspaces in a row are one step.
  QTest::keyClick(f.edit(), Qt::Key_End);
  QTest::keyClick(f.edit(), Qt::Key_Backspace);
  QTest::keyClick(f.edit(), Qt::Key_Backspace);
  QCOMPARE(f->text(), QStringLiteral("-0"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("-012"));
  QCOMPARE(f->cursorPosition(), 4);
  // Deletes in a row are one step.
  QTest::keyClick(f.edit(), Qt::Key_Home);
  QTest::keyClick(f.edit(), Qt::Key_Delete);
  QTest::keyClick(f.edit(), Qt::Key_Delete);
  QCOMPARE(f->text(), QStringLiteral("12"));
  f->undo();
  QCOMPARE(f->text(), QStringLiteral("-012"));
}

void UpperEditTest::changeSignals() {
  FieldFixture f;
  QVERIFY(f.Show());
  QSignalSpy changed(f.edit(), &TUpperEdit::textChanged);
  QSignalSpy edited(f.edit(), &TUpperEdit::textEdited);
  // Inside the write, once the field holds the new text.
  QString seen;
  connect(f.edit(), &TUpperEdit::textChanged, f.edit(), [&] { seen = f->text(); });
  f->SetText(QStringLiteral("1.5"));
  QCOMPARE(seen, QStringLiteral("1.5"));
  QCOMPARE(changed.count(), 1);
  QCOMPARE(edited.count(), 0);
  f->SetText(QStringLiteral("1.5"));  // the same text: nothing
  QCOMPARE(changed.count(), 1);
  // Typing a character over itself is an edit all the same.
  f->setSelection(0, 1);
  QTest::keyClicks(f.edit(), QStringLiteral("1"));
  QCOMPARE(changed.count(), 2);
  QCOMPARE(edited.count(), 1);
  // Moves, selections and a refused key change nothing.
  f->setTypingLimit(3);
  f->end(false);
  f->selectAll();
  f->deselect();
  QTest::keyClicks(f.edit(), QStringLiteral("9"));
  QCOMPARE(changed.count(), 2);
  // The limit is changed without a change.
  f->setTypingLimit(1);
  QCOMPARE(f->text(), QStringLiteral("1.5"));
  QCOMPARE(changed.count(), 2);
}

void UpperEditTest::inputMethodPreeditAndCommit() {
  FieldFixture f(8);
  QVERIFY(f.Show());
  QVERIFY(f->testAttribute(Qt::WA_InputMethodEnabled));
  QVERIFY(f->inputMethodQuery(Qt::ImEnabled).toBool());
  f->SetText(QStringLiteral("12"));
  f->end(false);
  QSignalSpy changed(f.edit(), &TUpperEdit::textChanged);
  QImage before = f->grab().toImage();
  // A preedit is shown at the caret but is not text yet.
  Preedit(f.edit(), QStringLiteral("にほ"), 2);
  QCOMPARE(f->text(), QStringLiteral("12"));
  QCOMPARE(changed.count(), 0);
  QVERIFY(f->grab().toImage() != before);
  const QRect caret = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  QVERIFY(caret.isValid());
  QVERIFY(caret.left() > f->CharacterRect(1).right());  // behind the preedit
  Preedit(f.edit(), QStringLiteral("にほんご"), 4);
  QCOMPARE(changed.count(), 0);
  // The commit takes its place, as one change.
  Commit(f.edit(), QStringLiteral("日本語"));
  QCOMPARE(f->text(), QStringLiteral("12日本語"));
  QCOMPARE(changed.count(), 1);
  QCOMPARE(f->cursorPosition(), 5);
  QCOMPARE(f->grab().toImage() == before, false);
  // A replacement around the caret, as input methods correct a word; cut to
  // the limit of eight.
  Commit(f.edit(), QStringLiteral("にっぽんごxy"), -3, 3);
  QCOMPARE(f->text(), QStringLiteral("12にっぽんごX"));
  QCOMPARE(f->inputMethodQuery(Qt::ImSurroundingText).toString(), f->text());
  QCOMPARE(f->inputMethodQuery(Qt::ImCursorPosition).toInt(), 8);
  // An emptied preedit leaves the field as it was.
  Preedit(f.edit(), QStringLiteral("a"), 1);
  Preedit(f.edit(), QString(), 0);
  QCOMPARE(f->text(), QStringLiteral("12にっぽんごX"));
}

void UpperEditTest::inputMethodSeesAWindowOfALongText() {
  FieldFixture f;
  QVERIFY(f.Show());
  QString text(1 << 20, u'0');
  text[(1 << 19) + 1] = u'X';
  f->SetText(text);
  f->setCursorPosition((1 << 19) + 1);
  const QString surrounding = f->inputMethodQuery(Qt::ImSurroundingText).toString();
  QVERIFY(surrounding.size() < 1024);
  const int at = f->inputMethodQuery(Qt::ImCursorPosition).toInt();
  QCOMPARE(surrounding.at(at), QChar(u'X'));
  QCOMPARE(f->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), (1 << 19) + 1);
}

void UpperEditTest::accessibleText() {
  FieldFixture f;
  QVERIFY(f.Show());
  f->SetText(QStringLiteral("00 00 80 3F"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.edit());
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->role(), QAccessible::EditableText);
  QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("00 00 80 3F"));
  QAccessibleTextInterface* text = accessible->textInterface();
  QVERIFY(text != nullptr);
  QCOMPARE(text->characterCount(), 11);
  QCOMPARE(text->text(3, 5), QStringLiteral("00"));
  text->setSelection(0, 6, 8);
  QCOMPARE(f->selectedText(), QStringLiteral("80"));
  QCOMPARE(text->selectionCount(), 1);
  int start = 0;
  int end = 0;
  text->selection(0, &start, &end);
  QCOMPARE(start, 6);
  QCOMPARE(end, 8);
  text->setCursorPosition(2);
  QCOMPARE(f->cursorPosition(), 2);
  QCOMPARE(text->selectionCount(), 0);
  const QRect rect = text->characterRect(9);
  QVERIFY(rect.isValid());
  QCOMPARE(text->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), 9);
  int word_start = 0;
  int word_end = 0;
  QCOMPARE(text->textAtOffset(10, QAccessible::WordBoundary, &word_start, &word_end),
           QStringLiteral("3F"));
  // Edits through it are the user's: upper case, the limit.
  QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
  QVERIFY(editable != nullptr);
  editable->replaceText(9, 11, QStringLiteral("3f"));
  QCOMPARE(f->text(), QStringLiteral("00 00 80 3F"));
  editable->insertText(0, QStringLiteral("x"));
  QCOMPARE(f->text(), QStringLiteral("X00 00 80 3F"));
  editable->deleteText(0, 1);
  QCOMPARE(f->text(), QStringLiteral("00 00 80 3F"));
  QVERIFY(f->isUndoAvailable());
  // A read-only field offers its text, not its edits.
  f->setReadOnly(true);
  QVERIFY(accessible->editableTextInterface() == nullptr);
  QVERIFY(accessible->state().readOnly);
  QVERIFY(accessible->textInterface() != nullptr);
}

// A text the program writes is shown from its start with the caret there,
// whatever its length: the field shows the same pixels as with only the
// first characters.
void UpperEditTest::programWriteShowsTheStart() {
  FieldFixture short_field;
  FieldFixture long_field;
  QVERIFY(short_field.Show());
  QVERIFY(long_field.Show());
  const QString start = QStringLiteral("1.797693134862315708145274237317043567981E+308");
  short_field->SetText(start.left(12));
  long_field->SetText(start + QString(1 << 20, u'0'));
  QCOMPARE(long_field->cursorPosition(), 0);
  QCOMPARE(long_field->FirstVisible(), 0);
  // The twelve characters, compared where both show them.
  const QRect twelve = short_field->CharacterRect(0).united(short_field->CharacterRect(11));
  short_field->clearFocus();
  long_field->clearFocus();
  QCOMPARE(long_field->grab(twelve).toImage(), short_field->grab(twelve).toImage());
}

void UpperEditTest::longTextShowsTheCursor() {
  FieldFixture f;
  QVERIFY(f.Show());
  QString text;
  for (int i = 0; text.size() < (1 << 20); ++i) text += QString::number(i % 10);
  f->SetText(text);
  QTest::keyClick(f.edit(), Qt::Key_End);
  QVERIFY(f->FirstVisible() > text.size() - 100);
  QVERIFY(f->CharacterRect(text.size() - 1).isValid());  // the last character is in view
  QTest::keyClicks(f.edit(), QStringLiteral("12"));
  QVERIFY(f->CharacterRect(text.size() + 1).isValid());
  QTest::keyClick(f.edit(), Qt::Key_Home);
  QCOMPARE(f->FirstVisible(), 0);
  // Left past the first visible character scrolls back by a part of the
  // field, not to the start.
  QTest::keyClick(f.edit(), Qt::Key_End);
  const qsizetype first = f->FirstVisible();
  f->setCursorPosition(static_cast<int>(first));
  QTest::keyClick(f.edit(), Qt::Key_Left);
  QVERIFY(f->FirstVisible() < first);
  QVERIFY(f->FirstVisible() > first - 100);
  QVERIFY(f->CharacterRect(f->cursorPosition()).isValid());
  // Deleting at the end while characters are hidden on the left fills the
  // room with them.
  QTest::keyClick(f.edit(), Qt::Key_End);
  const qsizetype before = f->FirstVisible();
  for (int i = 0; i < 5; ++i) QTest::keyClick(f.edit(), Qt::Key_Backspace);
  QVERIFY(f->FirstVisible() < before);
}

// A text whose first strong character is right-to-left is laid out from the
// right edge, as the toolkit's line edit lays it out: its first character at
// the right, the next ones to its left, and the arrows go the other way
// through it. A long one is shown a window at a time, as a left-to-right one.
void UpperEditTest::rightToLeftParagraph() {
  FieldFixture f;
  QVERIFY(f.Show());
  const int middle = f->width() / 2;
  f->SetText(QStringLiteral("שלום"));
  const QRect first = f->CharacterRect(0);
  const QRect last = f->CharacterRect(3);
  QVERIFY(first.isValid() && last.isValid());
  QVERIFY(last.right() < first.left());
  QVERIFY(last.left() > middle);
  QVERIFY(first.right() < f->width());
  QTest::keyClick(f.edit(), Qt::Key_End);
  QTest::keyClick(f.edit(), Qt::Key_Right);
  QCOMPARE(f->cursorPosition(), 3);
  QTest::keyClick(f.edit(), Qt::Key_Left);
  QCOMPARE(f->cursorPosition(), 4);
  // A click on the left of the text puts the caret at its end.
  QTest::mouseClick(f.edit(), Qt::LeftButton, {}, QPoint(10, f->height() / 2));
  QCOMPARE(f->cursorPosition(), 4);
  // A Latin letter first: from the left again.
  f->SetText(QStringLiteral("A שלום"));
  QVERIFY(f->CharacterRect(0).right() < middle);

  QString text;
  for (int i = 0; text.size() < (1 << 20); ++i) {
    text += i % 6 == 5 ? QChar(u' ') : QChar(char16_t(0x05D0 + i % 27));
  }
  f->SetText(text);
  QCOMPARE(f->FirstVisible(), 0);
  QVERIFY(f->CharacterRect(0).right() > middle);
  QTest::keyClick(f.edit(), Qt::Key_End);
  QVERIFY(f->FirstVisible() > text.size() - 100);
  const QRect end = f->CharacterRect(text.size() - 1);
  QVERIFY(end.isValid());
  QVERIFY(end.left() >= 0 && end.right() < middle);
  // Right, towards the start, past the first visible character scrolls back
  // by a part of the field.
  const qsizetype shown = f->FirstVisible();
  f->setCursorPosition(static_cast<int>(shown));
  QTest::keyClick(f.edit(), Qt::Key_Right);
  QVERIFY(f->FirstVisible() < shown);
  QVERIFY(f->FirstVisible() > shown - 100);
  QVERIFY(f->CharacterRect(f->cursorPosition()).isValid());
  QTest::keyClick(f.edit(), Qt::Key_Home);
  QCOMPARE(f->FirstVisible(), 0);
}

// The keyboard path into the menu bar takes the focus for a while; the field
// keeps its selection meanwhile and shows it when the focus comes back.
void UpperEditTest::selectionKeptWhileAMenuHasTheFocus() {
  FieldFixture f;
  QWidget other(&f.window());
  other.setFocusPolicy(Qt::StrongFocus);
  other.setGeometry(0, 34, 10, 4);
  QVERIFY(f.Show());
  f->SetText(QStringLiteral("7.25"));
  f->setSelection(0, 4);
  other.setFocus(Qt::MenuBarFocusReason);
  QVERIFY(!f->hasFocus());
  QCOMPARE(f->selectedText(), QStringLiteral("7.25"));
  f->setFocus(Qt::OtherFocusReason);
  QCOMPARE(f->selectedText(), QStringLiteral("7.25"));
}

QTEST_MAIN(UpperEditTest)
#include "upper_edit_test.moc"
