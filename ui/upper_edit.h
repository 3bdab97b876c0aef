// The single-line field of the window: every letter that enters it is stored
// in upper case, and an optional limit caps what the user types or pastes
// without ever cutting what the program writes.
//
// QLineEdit's own maxLength cannot serve as that limit: setText() cuts the
// text to it, and lowering it rewrites the text and emits textChanged. So
// maxLength is set out of reach and the limit is applied here, on the paths
// by which the user brings text in: typed keys, input-method commits, the
// field's own paste keys (Shift+Insert) and the X11 middle-button paste.
// Drops are not accepted.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

class TUpperEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)

 public:
  explicit TUpperEdit(QWidget* parent = nullptr);

  // The most characters the user may bring into the field; 0 means no limit.
  // Changing it never touches the text and emits nothing.
  int typingLimit() const { return typing_limit_; }
  void setTypingLimit(int limit) { typing_limit_ = limit < 0 ? 0 : limit; }

  // The program's write: the whole text, upper-cased, never cut. When it
  // differs from the current text, textChanged is emitted before this
  // returns, and then the caret stands at the start with nothing selected,
  // so the field shows the text's first characters; the same text changes
  // nothing (caret, selection and undo stay).
  void SetText(const QString& text);

  // Removes the selected text; nothing when nothing is selected. The
  // clipboard is untouched.
  void DeleteSelection();

  // Brings text in as the user would: upper-cased, cut to the room the limit
  // leaves, replacing the selection, as one step of the field's undo.
  void InsertTyped(const QString& text);

  // The field's own paste from the clipboard (or the X11 selection).
  void PasteFrom(QClipboard::Mode mode);

  // The clipboard's (or the X11 selection's) text as paste takes it: its
  // characters up to the first NUL.
  static QString ClipboardText(QClipboard::Mode mode);

  // Every letter of `text` in upper case, character for character (the
  // length never changes).
  static QString Upper(QString text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // How many characters may still come in, replacing the selection.
  qsizetype Room() const;

  int typing_limit_ = 0;
};
