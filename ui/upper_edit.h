// The single-line field of the window: the view of a LineControl
// (line_control.h), which holds the text, the cursor, the selection, the
// limit, read-only and the undo. The widget lays out and paints only the
// characters in view: a keystroke, a repaint, a caret blink or a selection
// change cost the same whether the field holds ten characters or sixty
// million. It scrolls, blinks the caret, takes the mouse, the keys (one key
// table decides which keys it claims and what they do), the input method's
// preedit, drops, the clipboard and the X11 selection, and tells the
// accessibility clients; every change the control reports is applied in one
// place (Apply).
//
// The view is kept as the index of its first visible character, not as a
// pixel offset, so no width is ever measured beyond a window of characters
// around what is shown. A right-to-left paragraph (line_control.h) is laid
// out from the right edge, that first character at the right.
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

#include "line_control.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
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

  const QString& text() const { return control_.Text(); }

  // The program's write: the whole text, upper-cased, never cut. When it
  // differs from the current text it replaces it, the cursor goes to the
  // start, the view shows the first characters, the undo is forgotten and
  // textChanged is emitted before this returns; the same text changes nothing.
  void SetText(QString text);
  void setText(const QString& text) { SetText(text); }
  void clear() { SetText(QString()); }

  // The most characters the user may bring into the field; 0 means no limit.
  // Changing it never touches the text and emits nothing.
  int typingLimit() const { return control_.Limit(); }
  void setTypingLimit(int limit) { control_.SetLimit(limit); }

  bool isReadOnly() const { return control_.ReadOnly(); }
  void setReadOnly(bool read_only);

  int cursorPosition() const { return static_cast<int>(control_.Cursor()); }
  void setCursorPosition(int position);
  bool hasSelectedText() const { return control_.HasSelection(); }
  QString selectedText() const { return control_.SelectedText(); }
  // -1 without a selection, as QLineEdit gives it.
  int selectionStart() const;
  int selectionEnd() const;
  int selectionLength() const { return static_cast<int>(control_.SelectionLength()); }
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
  // leaves (never inside a grapheme cluster), replacing the selection.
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

  bool isUndoAvailable() const { return control_.CanUndo(); }
  bool isRedoAvailable() const { return control_.CanRedo(); }
  void undo();
  void redo();

  static QString Upper(QString text) { return zembra::ui::LineControl::Upper(std::move(text)); }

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The control, ready for an operation: its records carry the removed text
  // while accessibility clients listen.
  zembra::ui::LineControl& Edit();
  // Applies what an operation changed: the view, the caret, the input
  // method, the accessibility clients and the signals.
  void Apply(const zembra::ui::LineChange& change);
  // The keys the field acts on; keyPressEvent adds the X11 selection.
  void KeyPress(QKeyEvent* event);
  void CopyTo(QClipboard::Mode mode) const;
  // A drop's text, at `at`.
  void DropText(qsizetype at, const QString& text);
  // While dragging: the selection from the drag's start to `point`, by
  // characters or (after a double click) by words; beyond the edges the
  // view scrolls faster the farther the pointer is.
  void DragTo(const QPoint& point);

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
  // How far the cursor position `at` of the visible layout lies from the
  // edge where the text starts (the left, or the right in a right-to-left
  // paragraph).
  qreal Advance(const QTextLine& line, int at) const;
  QRect CaretRect() const;
  bool ShowsSelection() const;
  void StartBlinking();
  void StopBlinking();
  // The surrounding text window handed to the input method.
  std::pair<qsizetype, qsizetype> SurroundingWindow() const;

  zembra::ui::LineControl control_;
  qsizetype first_visible_ = 0;

  // The input method's text being composed, shown at the cursor.
  QString preedit_;
  int preedit_cursor_ = 0;
  QList<QTextLayout::FormatRange> preedit_formats_;

  mutable std::unique_ptr<QTextLayout> layout_;
  mutable bool layout_valid_ = false;
  mutable qsizetype layout_start_ = 0;
  mutable qsizetype layout_length_ = 0;
  mutable bool layout_right_to_left_ = false;

  QBasicTimer blink_;
  bool caret_on_ = true;
  int blinks_left_ = 0;
  bool dragging_ = false;
  // A drag after a double click selects whole words from this one.
  bool dragging_words_ = false;
  std::pair<qsizetype, qsizetype> drag_word_;
  QPoint drag_point_;        // where the pointer last was while dragging
  QBasicTimer drag_scroll_;  // scrolls while the pointer is beyond an edge
  QBasicTimer triple_click_;
  QPoint triple_click_point_;
  // Where the drop of a drag would go, shown as a caret while it hovers.
  qsizetype drop_at_ = -1;
};
