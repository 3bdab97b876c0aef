#include "line_control.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>

#include <QTextBoundaryFinder>

namespace zembra::ui {

namespace {

// How far around a position clusters are looked for at first; the window
// grows while a cluster goes on beyond it.
constexpr qsizetype kClusterWindow = 32;

// How many characters of room a long text that becomes the field's whole
// text is given after it.
constexpr qsizetype kTypingRoom = 4096;

// `text` in a buffer of its own with room after it. A long text kept in a
// buffer it fills exactly, or still shared with where it came from (the
// clipboard), is copied whole by the first key typed into it: a tenth of a
// second for 50 MiB. Taking it in is paid for anyway; the keys are not.
QString WithRoom(QString text) {
  if (text.size() < kTypingRoom ||
      (text.isDetached() && text.capacity() - text.size() >= kTypingRoom)) {
    return text;
  }
  QString copy;
  copy.reserve(text.size() + kTypingRoom);
  copy.append(text.constData(), text.size());
  return copy;
}

// The class of a character for word moves: 0 blank, 1 punctuation, 2 word.
// Surrogates count as word characters, so that a pair is never split.
int WordClass(QChar c) {
  if (c.isSpace()) return 0;
  if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_') return 2;
  return 1;
}

// The first character of text[from, to) with a strong direction, and
// whether it is right-to-left; -1 when there is none.
std::pair<qsizetype, bool> FirstStrong(const QString& text, qsizetype from, qsizetype to) {
  const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
  for (qsizetype i = from; i < to; ++i) {
    // Runs of digits, blanks and signs (all below U+0040) are passed over
    // four characters at a time: a long number has no strong character.
    while (i + 4 <= to) {
      std::uint64_t four;
      std::memcpy(&four, data + i, sizeof four);
      if ((four & 0xffc0ffc0ffc0ffc0u) != 0) break;
      i += 4;
    }
    if (i >= to) break;
    const char16_t u = data[i];
    if (u < 0x80) {
      // Digits, blanks and signs are weak or neutral; letters are strong.
      if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return {i, false};
      continue;
    }
    char32_t point = u;
    if (QChar::isHighSurrogate(u) && i + 1 < to && QChar::isLowSurrogate(data[i + 1])) {
      point = QChar::surrogateToUcs4(u, data[i + 1]);
    }
    switch (QChar::direction(point)) {
      case QChar::DirL:
        return {i, false};
      case QChar::DirR:
      case QChar::DirAL:
        return {i, true};
      default:
        break;
    }
    if (point > 0xffff) ++i;
  }
  return {-1, false};
}

}  // namespace

void LineControl::FindDirection(qsizetype at, qsizetype removed, qsizetype inserted) {
  // Before the change nothing strong came before first_strong_.
  if (first_strong_ >= 0 && first_strong_ < at) return;
  const auto [found, rtl] = FirstStrong(text_, at, at + inserted);
  if (found >= 0) {
    first_strong_ = found;
    right_to_left_ = rtl;
  } else if (first_strong_ >= at + removed) {
    first_strong_ += inserted - removed;
  } else if (first_strong_ >= 0) {
    // The first strong character was taken away: look beyond.
    std::tie(first_strong_, right_to_left_) = FirstStrong(text_, at + inserted, text_.size());
  } else {
    right_to_left_ = false;
  }
}

QString LineControl::Upper(QString text) {
  // Most texts hold no lower-case letter: find the first one without a copy.
  const qsizetype size = text.size();
  const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
  qsizetype i = 0;
  for (; i < size; ++i) {
    const char16_t u = data[i];
    if (u < 0x80) {
      if (u >= u'a' && u <= u'z') break;
    } else if (QChar::isLower(u) || QChar::isHighSurrogate(u)) {
      break;
    }
  }
  // A long text changes in a buffer of its own with room after it; a short
  // one is copied on the first change, as usual.
  if (i < size && !text.isDetached()) text = WithRoom(std::move(text));
  for (; i < size; ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
      // A letter beyond the first plane; its upper case lies beyond it too,
      // so the pair stays a pair.
      const char32_t point = QChar::surrogateToUcs4(c, text.at(i + 1));
      const char32_t upper = QChar::isLower(point) ? QChar::toUpper(point) : point;
      if (upper != point && QChar::requiresSurrogates(upper)) {
        text[i] = QChar(QChar::highSurrogate(upper));
        text[i + 1] = QChar(QChar::lowSurrogate(upper));
      }
      ++i;
    } else if (c.unicode() < 0x80 ? (c >= u'a' && c <= u'z') : c.isLower()) {
      text[i] = c.toUpper();
    }
  }
  return text;
}

QString LineControl::CutToRoom(QString text, qsizetype room) {
  const qsizetype size = text.size();
  if (size <= room) return text;
  if (room <= 0) return QString();
  qsizetype cut = room;
  for (qsizetype window = kClusterWindow;; window *= 4) {
    const qsizetype from = std::max<qsizetype>(0, room - window);
    const qsizetype to = std::min(size, room + window);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(room - from);
    if (finder.isAtBoundary()) break;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0 || from == 0) {
      cut = from + std::max<qsizetype>(previous, 0);
      break;
    }
  }
  text.truncate(cut);
  return text;
}

QString LineControl::SelectedText() const {
  return HasSelection() ? text_.mid(SelectionStart(), SelectionLength()) : QString();
}

qsizetype LineControl::Room() const {
  if (limit_ == 0) return std::numeric_limits<qsizetype>::max();
  const qsizetype kept = text_.size() - SelectionLength();
  return kept >= limit_ ? 0 : limit_ - kept;
}

// ---------------------------------------------------------------------------
// Positions

qsizetype LineControl::Snap(qsizetype position) const {
  position = std::clamp<qsizetype>(position, 0, text_.size());
  if (position > 0 && position < text_.size() && text_.at(position).isLowSurrogate() &&
      text_.at(position - 1).isHighSurrogate()) {
    --position;
  }
  return position;
}

qsizetype LineControl::NextPosition(qsizetype position) const {
  const qsizetype size = text_.size();
  if (position >= size) return size;
  for (qsizetype window = kClusterWindow;; window *= 4) {
    qsizetype to = std::min(size, position + window);
    if (to < size && text_.at(to).isLowSurrogate()) ++to;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + position,
                               to - position);
    finder.setPosition(0);
    const qsizetype next = finder.toNextBoundary();
    if (next <= 0) return Snap(position + 2);
    // The end of the window is a boundary only of the window.
    if (position + next < to || to == size) return position + next;
  }
}

qsizetype LineControl::PreviousPosition(qsizetype position) const {
  if (position <= 0) return 0;
  for (qsizetype window = kClusterWindow;; window *= 4) {
    const qsizetype from = Snap(position - window);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + from,
                               position - from);
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous < 0) return Snap(position - 1);
    // The start of the window is a boundary only of the window.
    if (previous > 0 || from == 0) return from + previous;
  }
}

qsizetype LineControl::NextWord(qsizetype position) const {
  const qsizetype size = text_.size();
  if (position < size) {
    const int kind = WordClass(text_.at(position));
    if (kind != 0) {
      while (position < size && WordClass(text_.at(position)) == kind) ++position;
    }
  }
  while (position < size && WordClass(text_.at(position)) == 0) ++position;
  return position;
}

qsizetype LineControl::PreviousWord(qsizetype position) const {
  while (position > 0 && WordClass(text_.at(position - 1)) == 0) --position;
  if (position > 0) {
    const int kind = WordClass(text_.at(position - 1));
    while (position > 0 && WordClass(text_.at(position - 1)) == kind) --position;
  }
  return position;
}

std::pair<qsizetype, qsizetype> LineControl::WordAt(qsizetype position) const {
  const qsizetype size = text_.size();
  if (size == 0) return {0, 0};
  const qsizetype at = position < size ? position : size - 1;
  const int kind = WordClass(text_.at(at));
  qsizetype start = at;
  while (start > 0 && WordClass(text_.at(start - 1)) == kind) --start;
  qsizetype end = at + 1;
  while (end < size && WordClass(text_.at(end)) == kind) ++end;
  return {start, end};
}

// ---------------------------------------------------------------------------
// Cursor and selection

LineChange LineControl::Moved(qsizetype old_cursor, bool had_selection) {
  LineChange change;
  change.old_cursor = old_cursor;
  change.cursor = old_cursor != cursor_;
  change.selection = had_selection || HasSelection();
  return change;
}

LineChange LineControl::MoveTo(qsizetype position, bool mark) {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = HasSelection();
  cursor_ = Snap(position);
  if (!mark) anchor_ = cursor_;
  run_ = Run::none;
  return Moved(old_cursor, had_selection);
}

LineChange LineControl::Select(qsizetype anchor, qsizetype cursor) {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = HasSelection();
  anchor_ = Snap(anchor);
  cursor_ = Snap(cursor);
  run_ = Run::none;
  return Moved(old_cursor, had_selection);
}

LineChange LineControl::Left(bool mark) {
  if (!mark && HasSelection()) return MoveTo(SelectionStart(), false);
  return MoveTo(right_to_left_ ? NextPosition(cursor_) : PreviousPosition(cursor_), mark);
}

LineChange LineControl::Right(bool mark) {
  if (!mark && HasSelection()) return MoveTo(SelectionEnd(), false);
  return MoveTo(right_to_left_ ? PreviousPosition(cursor_) : NextPosition(cursor_), mark);
}

// ---------------------------------------------------------------------------
// Edits

LineChange LineControl::SetText(QString text) {
  QString upper = Upper(std::move(text));
  if (upper == text_) return {};
  // A long text still shared with where it came from (the clipboard, for a
  // reversed paste) would be copied by the first key typed into it; copy it
  // now, with room for typing, while the write is paid for anyway.
  if (!upper.isDetached()) upper = WithRoom(std::move(upper));
  LineChange change;
  change.text = true;
  change.rewritten = true;
  change.old_cursor = cursor_;
  change.cursor = cursor_ != 0;
  change.selection = HasSelection();
  if (report_removed_) change.removed = text_;
  text_ = std::move(upper);
  change.inserted = text_.size();
  first_strong_ = -1;
  FindDirection(0, 0, text_.size());
  undo_ = UndoRecord();
  run_ = Run::none;
  cursor_ = 0;
  anchor_ = 0;
  return change;
}

LineChange LineControl::Replace(qsizetype at, qsizetype length, QString piece, Run run) {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = HasSelection();
  const qsizetype piece_length = piece.size();
  // A run of typing, of Backspace or of Delete at the same place is one step
  // of the undo; anything else starts a new one.
  const bool joins =
      run != Run::none && run == run_ && undo_.valid && !undo_.undone &&
      ((run == Run::typing && length == 0 && at == undo_.at + undo_.inserted) ||
       (run == Run::backspace && piece_length == 0 && undo_.inserted == 0 &&
        at + length == undo_.at) ||
       (run == Run::del && piece_length == 0 && undo_.inserted == 0 && at == undo_.at));
  QString removed;
  if (at == 0 && length == text_.size()) {
    // The old text is handed to the undo, not copied.
    removed = std::move(text_);
    text_ = std::move(piece);
  } else {
    removed = text_.mid(at, length);
    // In place: QString::replace builds a new string whenever the piece is
    // longer than what it replaces, which for a long text is a copy of all
    // of it at every key. Removing and inserting move only the tail.
    if (length > 0) text_.remove(at, length);
    if (!piece.isEmpty()) text_.insert(at, piece);
  }
  FindDirection(at, length, piece_length);
  LineChange change;
  change.text = true;
  change.edited = true;
  change.at = at;
  change.inserted = piece_length;
  if (report_removed_) change.removed = removed;
  if (joins && run == Run::typing) {
    undo_.inserted += piece_length;
  } else if (joins && run == Run::backspace) {
    undo_.removed.prepend(removed);
    undo_.at = at;
  } else if (joins) {
    undo_.removed.append(removed);
  } else {
    undo_.valid = true;
    undo_.undone = false;
    undo_.reselect = run == Run::none && length > 0;
    undo_.at = at;
    undo_.inserted = piece_length;
    undo_.removed = std::move(removed);
  }
  run_ = run;
  cursor_ = anchor_ = at + piece_length;
  change.old_cursor = old_cursor;
  change.cursor = old_cursor != cursor_;
  change.selection = had_selection;
  return change;
}

LineChange LineControl::Undo() {
  if (!undo_.valid || read_only_) return {};
  const qsizetype old_cursor = cursor_;
  const bool had_selection = HasSelection();
  QString back = std::move(undo_.removed);
  const qsizetype back_length = back.size();
  QString taken;
  if (undo_.at == 0 && undo_.inserted == text_.size()) {
    taken = std::move(text_);
    text_ = std::move(back);
  } else {
    taken = text_.mid(undo_.at, undo_.inserted);
    if (undo_.inserted > 0) text_.remove(undo_.at, undo_.inserted);
    if (!back.isEmpty()) text_.insert(undo_.at, back);
  }
  FindDirection(undo_.at, undo_.inserted, back_length);
  LineChange change;
  change.text = true;
  change.edited = true;
  change.at = undo_.at;
  change.inserted = back_length;
  if (report_removed_) change.removed = taken;
  // Undoing a deletion made in one step selects what it brings back; the
  // redo does not.
  const bool reselect = undo_.reselect && !undo_.undone && back_length > 0;
  undo_.inserted = back_length;
  undo_.removed = std::move(taken);
  undo_.undone = !undo_.undone;
  run_ = Run::none;
  anchor_ = reselect ? undo_.at : undo_.at + back_length;
  cursor_ = undo_.at + back_length;
  change.old_cursor = old_cursor;
  change.cursor = old_cursor != cursor_;
  change.selection = had_selection || HasSelection();
  return change;
}

LineChange LineControl::Backspace() {
  if (read_only_) return {};
  if (HasSelection()) return DeleteSelection();
  if (cursor_ == 0) return {};
  qsizetype at = cursor_ - 1;
  if (at > 0 && text_.at(at).isLowSurrogate() && text_.at(at - 1).isHighSurrogate()) --at;
  return Replace(at, cursor_ - at, QString(), Run::backspace);
}

LineChange LineControl::Delete() {
  if (read_only_) return {};
  if (HasSelection()) return DeleteSelection();
  if (cursor_ >= text_.size()) return {};
  return Replace(cursor_, NextPosition(cursor_) - cursor_, QString(), Run::del);
}

LineChange LineControl::DeleteWordBack() {
  if (read_only_) return {};
  if (HasSelection()) return DeleteSelection();
  const qsizetype from = PreviousWord(cursor_);
  if (from == cursor_) return {};
  return Replace(from, cursor_ - from, QString(), Run::none);
}

LineChange LineControl::DeleteWordForward() {
  if (read_only_) return {};
  if (HasSelection()) return DeleteSelection();
  const qsizetype to = NextWord(cursor_);
  if (to == cursor_) return {};
  return Replace(cursor_, to - cursor_, QString(), Run::none);
}

LineChange LineControl::DeleteToEnd() {
  if (read_only_) return {};
  const qsizetype from = HasSelection() ? SelectionStart() : cursor_;
  if (from == text_.size()) return {};
  return Replace(from, text_.size() - from, QString(), Run::none);
}

LineChange LineControl::DeleteLine() {
  if (read_only_ || text_.isEmpty()) return {};
  return Replace(0, text_.size(), QString(), Run::none);
}

LineChange LineControl::DeleteSelection() {
  if (read_only_ || !HasSelection()) return {};
  return Replace(SelectionStart(), SelectionLength(), QString(), Run::none);
}

LineChange LineControl::Type(const QString& text) {
  if (read_only_ || text.isEmpty()) return {};
  QString piece = Upper(text);
  // A key that does not fit is refused, as a full field refuses it.
  if (piece.size() > Room()) return {};
  const bool replaces = HasSelection();
  LineChange change = Replace(SelectionStart(), SelectionLength(), std::move(piece),
                              replaces ? Run::none : Run::typing);
  run_ = Run::typing;
  return change;
}

LineChange LineControl::Insert(QString text) {
  if (read_only_) return {};
  if (text.isEmpty() && !HasSelection()) return {};
  QString piece = CutToRoom(Upper(std::move(text)), Room());
  // Nothing fits and nothing is replaced: the text stays.
  if (piece.isEmpty() && !HasSelection()) return {};
  // A text that becomes the whole text is taken into a buffer of its own
  // with room for typing; a piece that goes inside the text is copied there.
  if (SelectionLength() == text_.size()) piece = WithRoom(std::move(piece));
  return Replace(SelectionStart(), SelectionLength(), std::move(piece), Run::none);
}

LineChange LineControl::Commit(const QString& commit, qsizetype replace_start,
                               qsizetype replace_length) {
  if (read_only_ || (commit.isEmpty() && replace_length <= 0)) return {};
  qsizetype at = SelectionStart();
  qsizetype length = SelectionLength();
  if (length == 0) {
    at = std::clamp<qsizetype>(cursor_ + replace_start, 0, text_.size());
    length = std::clamp<qsizetype>(replace_length, 0, text_.size() - at);
  }
  QString piece = Upper(commit);
  if (limit_ > 0) {
    const qsizetype kept = text_.size() - length;
    piece = CutToRoom(std::move(piece), kept >= limit_ ? 0 : limit_ - kept);
  }
  // A commit cut to nothing that replaces nothing of its own leaves the text
  // as it was.
  if (piece.isEmpty() && replace_length <= 0) return {};
  return Replace(Snap(at), length, std::move(piece), length == 0 ? Run::typing : Run::none);
}

}  // namespace zembra::ui
