// The single-line field of the window. It keeps its text in one QString, a
// cursor and a selection, and lays out and paints only the characters in view:
// a keystroke, a repaint, a caret blink or a selection change cost the same
// whether the field holds ten characters or sixty million. Every letter that
// enters it is stored in upper case, and an optional limit caps what the user
// types or pastes without ever cutting what the program writes.
//
// The view is kept as the index of its first visible character, not as a
// pixel offset, so no width is ever measured beyond a window of characters
// around what is shown. Undo is one level, as in the native single-line edit:
// undo swaps the last change with what it replaced, and a second undo
// redoes it; a program write (SetText) forgets it.
//
// The API follows QLineEdit's names where the window and its tests use them.
#pragma once

#include <memory>

#include <QBasicTimer>
#include <QClipboard>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QWidget>

class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QStyleOptionFrame;

class TUpperEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
  Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
  Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition)

 public:
  explicit TUpperEdit(QWidget* parent = nullptr);
  ~TUpperEdit() override;

  const QString& text() const { return text_; }

  // The program's write: the whole text, upper-cased, never cut. When it
  // differs from the current text it replaces it, the cursor goes to the
  // start, the view shows the first characters, the undo is forgotten and
  // textChanged is emitted before this returns; the same text changes nothing.
  void SetText(QString text);
  void setText(const QString& text) { SetText(text); }
  void clear() { SetText(QString()); }

  // The most characters the user may bring into the field; 0 means no limit.
  // Changing it never touches the text and emits nothing.
  int typingLimit() const { return typing_limit_; }
  void setTypingLimit(int limit) { typing_limit_ = limit < 0 ? 0 : limit; }

  bool isReadOnly() const { return read_only_; }
  void setReadOnly(bool read_only);

  int cursorPosition() const { return static_cast<int>(cursor_); }
  void setCursorPosition(int position);
  bool hasSelectedText() const { return anchor_ != cursor_; }
  QString selectedText() const;
  // -1 without a selection, as QLineEdit gives it.
  int selectionStart() const;
  int selectionEnd() const;
  int selectionLength() const;
  // `length` may be negative: the cursor then stands at the start.
  void setSelection(int start, int length);
  void deselect();
  void selectAll();

  // Cursor moves; `mark` extends the selection.
  void home(bool mark);
  void end(bool mark);
  void cursorForward(bool mark, int steps = 1);
  void cursorBackward(bool mark, int steps = 1);
  void cursorWordForward(bool mark);
  void cursorWordBackward(bool mark);

  // Edits as the user makes them (each is one step of the undo).
  void backspace();
  // Removes the selection, or the character after the cursor without one.
  void del();
  // Brings text in as the user would: upper-cased, cut to the room the limit
  // leaves, replacing the selection.
  void InsertTyped(QString text);
  void insert(const QString& text) { InsertTyped(text); }
  // Removes the selected text; nothing when nothing is selected. The
  // clipboard is untouched.
  void DeleteSelection();
  void cut();
  void copy() const;
  void paste() { PasteFrom(QClipboard::Clipboard); }
  // The field's own paste from the clipboard (or the X11 selection): the
  // text is asked for and pasted once it has come (see ClipboardReader).
  void PasteFrom(QClipboard::Mode mode);
  // Pastes a clipboard text that has come: upper-cased, cut to the room the
  // limit leaves, replacing the selection.
  void PasteText(QString clip);

  bool isUndoAvailable() const { return undo_.valid; }
  bool isRedoAvailable() const { return undo_.valid && undo_.undone; }
  void undo();
  void redo();

  // Every letter of `text` in upper case, character for character (the
  // length never changes). A text without a lower-case letter is returned
  // as it came, without a copy.
  static QString Upper(QString text);

  // Where characters are, in widget coordinates, for the input method and
  // the accessible interface: the rectangle of the character at `position`
  // (empty when it is out of view) and the position nearest to `point`.
  QRect CharacterRect(qsizetype position) const;
  qsizetype PositionAt(const QPoint& point) const;
  // Scrolls the view so that `position` is in it.
  void ShowPosition(qsizetype position);
  // The index of the first character in view.
  qsizetype FirstVisible() const { return first_visible_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 Q_SIGNALS:
  // Any change of the text, by the user or the program; emitted inside the
  // change, once the field is in its new state.
  void textChanged(const QString& text);
  // A change made by the user (typing, an edit command, undo), after
  // textChanged.
  void textEdited(const QString& text);
  void cursorPositionChanged(int old_position, int new_position);
  void selectionChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The last change, as the native edit keeps it: `inserted` characters at
  // `at` replaced `removed`. Undoing swaps them, so the record then describes
  // the undo, and undoing again redoes the change.
  struct UndoRecord {
    bool valid = false;
    bool undone = false;
    qsizetype at = 0;
    qsizetype inserted = 0;
    QString removed;
  };
  // What the last edit was, so that a run of typed keys (or of Backspace, or
  // of Delete) at the same place is one step of the undo.
  enum class Run { none, typing, backspace, del };

  // Replaces `length` characters at `at` with `piece` as the user's edit:
  // records the undo, moves the cursor behind the piece, scrolls it into
  // view and emits the change signals. `run` tells whether the edit may join
  // the previous step of the undo.
  void Replace(qsizetype at, qsizetype length, QString piece, Run run);
  // The keys the field acts on; keyPressEvent adds the X11 selection.
  void KeyPress(QKeyEvent* event);
  // Replaces `length` characters at `at` with `piece` in the text, in place.
  void Splice(qsizetype at, qsizetype length, const QString& piece);
  // Moves the cursor; `mark` keeps the anchor (extends the selection).
  void MoveCursor(qsizetype position, bool mark);
  // After any change of the cursor, the anchor or the text: scroll the cursor
  // into view, repaint, tell the input method and the accessibility clients.
  void CursorMoved(qsizetype old_cursor, bool selection_changed);
  // How many characters may still come in, replacing the selection.
  qsizetype Room() const;
  void CopyTo(QClipboard::Mode mode) const;

  // Positions: never inside a surrogate pair; grapheme clusters and words
  // are found in a small window around the position.
  qsizetype Snap(qsizetype position) const;
  qsizetype NextPosition(qsizetype position) const;
  qsizetype PreviousPosition(qsizetype position) const;
  qsizetype NextWord(qsizetype position) const;
  qsizetype PreviousWord(qsizetype position) const;
  std::pair<qsizetype, qsizetype> WordAt(qsizetype position) const;

  // The view.
  QRect TextRect() const;
  void InitStyleOption(QStyleOptionFrame* option) const;
  // The layout of the characters in view (from first_visible_), built when
  // needed; the preedit of the input method is laid out in it.
  const QTextLayout& VisibleLayout() const;
  void InvalidateLayout() { layout_valid_ = false; }
  // The first visible index that puts `position` `offset` pixels from the
  // left edge of the text area (or as near as the characters allow).
  qsizetype StartFor(qsizetype position, qreal offset) const;
  void ScrollToCursor();
  // The layout's origin in widget coordinates.
  QPointF LayoutOrigin() const;
  QRect CaretRect() const;
  bool ShowsSelection() const;
  void StartBlinking();
  void StopBlinking();
  // The surrounding text window handed to the input method.
  std::pair<qsizetype, qsizetype> SurroundingWindow() const;

  QMenu* CreateStandardContextMenu();

  QString text_;
  qsizetype cursor_ = 0;
  qsizetype anchor_ = 0;
  qsizetype first_visible_ = 0;
  int typing_limit_ = 0;
  bool read_only_ = false;
  UndoRecord undo_;
  Run run_ = Run::none;

  // The input method's text being composed, shown at the cursor.
  QString preedit_;
  int preedit_cursor_ = 0;
  QList<QTextLayout::FormatRange> preedit_formats_;

  mutable std::unique_ptr<QTextLayout> layout_;
  mutable bool layout_valid_ = false;
  mutable qsizetype layout_start_ = 0;
  mutable qsizetype layout_length_ = 0;

  QBasicTimer blink_;
  bool caret_on_ = true;
  int blinks_left_ = 0;
  bool dragging_ = false;
  QBasicTimer triple_click_;
  QPoint triple_click_point_;
};
