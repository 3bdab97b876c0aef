// What a single-line field holds and how each edit changes it, without any
// window: the text, the cursor and the anchor of the selection, the limit on
// what the user brings in, read-only, the one-level undo, upper-casing, the
// steps by grapheme cluster and by word, and the input method's commit.
//
// Every operation returns a LineChange telling what it changed; the field
// widget (upper_edit.h) applies that record to its view, its accessibility
// clients and its signals in one place.
//
// The rules:
// - every letter that enters is stored in upper case, whatever road it takes;
// - the limit binds only what the user brings in (typing, paste, input
//   method, drop); a key that does not fit is refused whole, a longer text is
//   cut to the room, never inside a grapheme cluster; the program's write
//   (SetText) is never cut;
// - undo is one level, as in the native single-line edit: undo swaps the last
//   change with what it replaced, and a second undo redoes it; a run of typed
//   keys (or of Backspace, or of Delete) at one place is one change; a program
//   write forgets it. Undoing a deletion made in one step (a selection, a word,
//   to the end of the line) selects the text it brings back;
// - a text whose first strong character is right-to-left (Hebrew, Arabic) is
//   a right-to-left paragraph: the arrow keys then move the other way through
//   it (Left goes on towards its end), as they do in the toolkit's own line
//   edit; Home, End, Backspace and Delete keep to the text's order.
#pragma once

#include <algorithm>
#include <utility>

#include <QString>

namespace zembra::ui {

// What one operation changed.
struct LineChange {
  bool text = false;         // the text changed
  bool edited = false;       // ... by the user (not a program write)
  bool rewritten = false;    // a program write: the whole text replaced
  qsizetype at = 0;          // where the text changed
  qsizetype inserted = 0;    // how many characters are there now
  QString removed;           // what was there (only while ReportRemoved is set)
  qsizetype old_cursor = 0;  // the cursor before the operation
  bool cursor = false;       // the cursor moved
  bool selection = false;    // the selection changed (or there was one and the text changed)

  bool Any() const { return text || cursor || selection; }
};

class LineControl {
 public:
  const QString& Text() const { return text_; }
  qsizetype Cursor() const { return cursor_; }
  qsizetype Anchor() const { return anchor_; }
  bool HasSelection() const { return anchor_ != cursor_; }
  qsizetype SelectionStart() const { return std::min(cursor_, anchor_); }
  qsizetype SelectionEnd() const { return std::max(cursor_, anchor_); }
  qsizetype SelectionLength() const { return SelectionEnd() - SelectionStart(); }
  QString SelectedText() const;
  // Whether the text is a right-to-left paragraph: its first strong
  // character is right-to-left. Known without a scan of the text: each
  // change looks only at what it brought in, and beyond it only when it
  // took away the first strong character.
  bool RightToLeft() const { return right_to_left_; }

  // The most characters the user may bring in; 0 means no limit. Changing
  // it never touches the text.
  int Limit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit < 0 ? 0 : limit; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  // Whether the records carry the text each change removed (for the
  // accessibility clients); off, a change of a long text copies nothing.
  void ReportRemoved(bool report) { report_removed_ = report; }

  bool CanUndo() const { return undo_.valid; }
  bool CanRedo() const { return undo_.valid && undo_.undone; }

  // The program's write: the whole text, upper-cased, never cut; the cursor
  // goes to the start and the undo is forgotten. The same text changes
  // nothing.
  LineChange SetText(QString text);

  // Cursor and selection. `mark` keeps the anchor (extends the selection).
  LineChange MoveTo(qsizetype position, bool mark);
  LineChange Select(qsizetype anchor, qsizetype cursor);
  LineChange SelectAll() { return Select(0, text_.size()); }
  LineChange Deselect() { return Select(cursor_, cursor_); }
  LineChange Home(bool mark) { return MoveTo(0, mark); }
  LineChange End(bool mark) { return MoveTo(text_.size(), mark); }
  // Left and Right move by grapheme cluster, towards the start and the end
  // of the text, or the other way round in a right-to-left paragraph; without
  // `mark` a selection collapses to its start (left) or its end (right).
  LineChange Left(bool mark);
  LineChange Right(bool mark);
  LineChange WordLeft(bool mark) {
    return MoveTo(right_to_left_ ? NextWord(cursor_) : PreviousWord(cursor_), mark);
  }
  LineChange WordRight(bool mark) {
    return MoveTo(right_to_left_ ? PreviousWord(cursor_) : NextWord(cursor_), mark);
  }

  // Edits as the user makes them. Each does nothing in a read-only field.
  // Backspace and Delete remove the selection, else one character before
  // (one code point) or one grapheme cluster after the cursor.
  LineChange Backspace();
  LineChange Delete();
  // Without a selection the word before or after the cursor; with one, the
  // selection.
  LineChange DeleteWordBack();
  LineChange DeleteWordForward();
  // From the cursor to the end of the text (or the selection), and the whole
  // line.
  LineChange DeleteToEnd();
  LineChange DeleteLine();
  LineChange DeleteSelection();
  // A typed key: refused whole when it does not fit.
  LineChange Type(const QString& text);
  // Text brought in otherwise (paste, drop, the accessibility clients): cut
  // to the room, replacing the selection. An empty text without a selection
  // changes nothing.
  LineChange Insert(QString text);
  // The input method's commit, replacing the selection, or else
  // `replace_length` characters from `replace_start` relative to the cursor.
  LineChange Commit(const QString& commit, qsizetype replace_start, qsizetype replace_length);
  LineChange Undo();
  LineChange Redo() { return CanRedo() ? Undo() : LineChange{}; }

  // How many characters may still come in, replacing the selection.
  qsizetype Room() const;

  // Positions: never inside a surrogate pair; clusters of any length.
  qsizetype Snap(qsizetype position) const;
  qsizetype NextPosition(qsizetype position) const;
  qsizetype PreviousPosition(qsizetype position) const;
  qsizetype NextWord(qsizetype position) const;
  qsizetype PreviousWord(qsizetype position) const;
  // The run of word characters, blanks or punctuation at `position`.
  std::pair<qsizetype, qsizetype> WordAt(qsizetype position) const;

  // Every letter of `text` in upper case, character for character (the
  // length never changes). A text without a lower-case letter is returned
  // as it came, without a copy.
  static QString Upper(QString text);
  // `text` cut to at most `room` characters, at a grapheme cluster boundary.
  static QString CutToRoom(QString text, qsizetype room);

 private:
  // What the last edit was, so that a run of typed keys (or of Backspace,
  // or of Delete) at the same place is one step of the undo.
  enum class Run { none, typing, backspace, del };
  // The last change: `inserted` characters at `at` replaced `removed`.
  // Undoing swaps them, so the record then describes the undo.
  struct UndoRecord {
    bool valid = false;
    bool undone = false;
    bool reselect = false;  // the change removed text in one step
    qsizetype at = 0;
    qsizetype inserted = 0;
    QString removed;
  };

  // Replaces `length` characters at `at` with `piece` as the user's edit:
  // records the undo and puts the cursor behind the piece.
  LineChange Replace(qsizetype at, qsizetype length, QString piece, Run run);
  LineChange Moved(qsizetype old_cursor, bool had_selection);
  // After `removed` characters at `at` became `inserted` ones: where the
  // first strong character now is, and its direction.
  void FindDirection(qsizetype at, qsizetype removed, qsizetype inserted);

  QString text_;
  qsizetype cursor_ = 0;
  qsizetype anchor_ = 0;
  int limit_ = 0;
  bool read_only_ = false;
  bool report_removed_ = false;
  UndoRecord undo_;
  Run run_ = Run::none;
  qsizetype first_strong_ = -1;  // -1: the text has none
  bool right_to_left_ = false;
};

}  // namespace zembra::ui
