#include "upper_edit.h"

#include <algorithm>
#include <limits>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>

#include "clipboard_reader.h"
#include "upper_edit_accessible.h"

namespace {

// The margins QLineEdit keeps between its frame and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
// How far around a position clusters are looked for.
constexpr qsizetype kClusterWindow = 32;
// How long the caret blinks after the last input.
constexpr int kBlinkingMs = 10000;
// How much text around the cursor the input method is shown.
constexpr qsizetype kSurroundingWindow = 256;

// Whether a key event types its text: printable text without Ctrl (Ctrl+Alt,
// AltGr on some keyboards, still types).
bool IsTyping(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
    return false;
  }
  const QChar first = text.front();
  return first.isPrint() || first.category() == QChar::Other_Format ||
         first.category() == QChar::Other_PrivateUse ||
         (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// The class of a character for word moves: 0 blank, 1 punctuation, 2 word.
// Surrogates count as word characters, so that a pair is never split.
int WordClass(QChar c) {
  if (c.isSpace()) return 0;
  if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_') return 2;
  return 1;
}

// The characters a line shows in place of what it cannot show on one line.
void MakeShowable(QString& slice) {
  for (QChar& c : slice) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x09) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator ||
        u == QChar::ObjectReplacementCharacter) {
      c = QChar(u' ');
    }
  }
}

// One line laid out without wrapping, trailing blanks included.
void LayOut(QTextLayout& layout, const QFont& font) {
  layout.setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(std::numeric_limits<int>::max() / 256);
  layout.endLayout();
}

}  // namespace

TUpperEdit::TUpperEdit(QWidget* parent) : QWidget(parent) {
  zembra::ui::InstallFieldAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  setCursor(Qt::IBeamCursor);
  setBackgroundRole(QPalette::Base);
  setAcceptDrops(false);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

TUpperEdit::~TUpperEdit() = default;

QString TUpperEdit::Upper(QString text) {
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

// ---------------------------------------------------------------------------
// Text and edits

void TUpperEdit::SetText(QString text) {
  QString upper = Upper(std::move(text));
  if (upper == text_) return;
  // A long text still shared with where it came from (the clipboard, for a
  // reversed paste) would be copied by the first key typed into it; copy it
  // now, while the write is paid for anyway.
  if (!upper.isEmpty() && !upper.isDetached()) upper = QString(upper.constData(), upper.size());
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  QString old;
  if (QAccessible::isActive()) old = text_;
  text_ = std::move(upper);
  undo_ = UndoRecord();
  run_ = Run::none;
  cursor_ = 0;
  anchor_ = 0;
  first_visible_ = 0;
  InvalidateLayout();
  update();
  if (hasFocus()) updateMicroFocus();
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent change(this, 0, old, text_);
    QAccessible::updateAccessibility(&change);
  }
  if (old_cursor != 0) emit cursorPositionChanged(static_cast<int>(old_cursor), 0);
  if (had_selection) emit selectionChanged();
  emit textChanged(text_);
}

void TUpperEdit::setReadOnly(bool read_only) {
  if (read_only_ == read_only) return;
  read_only_ = read_only;
  setAttribute(Qt::WA_InputMethodEnabled, !read_only);
  if (read_only) preedit_.clear();
  InvalidateLayout();
  update();
  if (QAccessible::isActive()) {
    QAccessible::State state;
    state.readOnly = true;
    state.editable = true;
    QAccessibleStateChangeEvent change(this, state);
    QAccessible::updateAccessibility(&change);
  }
}

qsizetype TUpperEdit::Room() const {
  if (typing_limit_ == 0) return std::numeric_limits<qsizetype>::max();
  const qsizetype kept = text_.size() - selectionLength();
  return kept >= typing_limit_ ? 0 : typing_limit_ - kept;
}

void TUpperEdit::Splice(qsizetype at, qsizetype length, const QString& piece) {
  // In place: QString::replace builds a new string whenever the piece is
  // longer than what it replaces, which for a long text is a copy of all of
  // it at every key. Removing and inserting move only the tail, and the
  // string grows by reallocation.
  if (length > 0) text_.remove(at, length);
  if (!piece.isEmpty()) text_.insert(at, piece);
}

void TUpperEdit::Replace(qsizetype at, qsizetype length, QString piece, Run run) {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  const qsizetype piece_length = piece.size();
  const bool whole = at == 0 && length == text_.size();
  // A run of typing, of Backspace or of Delete at the same place is one step
  // of the undo; anything else starts a new one.
  const bool joins =
      run != Run::none && run == run_ && undo_.valid && !undo_.undone &&
      ((run == Run::typing && length == 0 && at == undo_.at + undo_.inserted) ||
       (run == Run::backspace && piece_length == 0 && undo_.inserted == 0 &&
        at + length == undo_.at) ||
       (run == Run::del && piece_length == 0 && undo_.inserted == 0 && at == undo_.at));
  QString removed;
  if (whole) {
    // The old text is handed to the undo, not copied.
    removed = std::move(text_);
    text_ = std::move(piece);
  } else {
    removed = text_.mid(at, length);
    Splice(at, length, piece);
  }
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent change(this, static_cast<int>(at), removed,
                                      text_.mid(at, piece_length));
    QAccessible::updateAccessibility(&change);
  }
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
    undo_.at = at;
    undo_.inserted = piece_length;
    undo_.removed = std::move(removed);
  }
  run_ = run;
  cursor_ = anchor_ = at + piece_length;
  InvalidateLayout();
  CursorMoved(old_cursor, had_selection);
  emit textChanged(text_);
  emit textEdited(text_);
}

void TUpperEdit::undo() {
  if (!undo_.valid || read_only_) return;
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  QString back = std::move(undo_.removed);
  const qsizetype back_length = back.size();
  QString taken;
  if (undo_.at == 0 && undo_.inserted == text_.size()) {
    taken = std::move(text_);
    text_ = std::move(back);
  } else {
    taken = text_.mid(undo_.at, undo_.inserted);
    Splice(undo_.at, undo_.inserted, back);
  }
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent change(this, static_cast<int>(undo_.at), taken,
                                      text_.mid(undo_.at, back_length));
    QAccessible::updateAccessibility(&change);
  }
  undo_.inserted = back_length;
  undo_.removed = std::move(taken);
  undo_.undone = !undo_.undone;
  run_ = Run::none;
  cursor_ = anchor_ = undo_.at + back_length;
  InvalidateLayout();
  CursorMoved(old_cursor, had_selection);
  emit textChanged(text_);
  emit textEdited(text_);
}

void TUpperEdit::redo() {
  if (isRedoAvailable()) undo();
}

void TUpperEdit::InsertTyped(QString text) {
  if (read_only_) return;
  QString piece = Upper(std::move(text));
  const qsizetype room = Room();
  if (piece.size() > room) {
    piece.truncate(room);
  }
  // Nothing fits and nothing is replaced: the text stays, and no change is
  // announced.
  if (piece.isEmpty() && !hasSelectedText()) return;
  const qsizetype at = std::min(cursor_, anchor_);
  Replace(at, selectionLength(), std::move(piece), hasSelectedText() ? Run::none : Run::typing);
  run_ = Run::typing;
}

void TUpperEdit::PasteFrom(QClipboard::Mode mode) {
  if (read_only_) return;
  zembra::ui::ClipboardReader::Instance().Read(mode, this,
                                               [this](const QString& text) { PasteText(text); });
}

void TUpperEdit::PasteText(QString clip) {
  if (read_only_) return;
  if (clip.isEmpty() && !hasSelectedText()) return;
  QString piece = Upper(std::move(clip));
  const qsizetype room = Room();
  if (piece.size() > room) {
    piece.truncate(room);
  }
  if (piece.isEmpty() && !hasSelectedText()) return;
  // A text still shared with the clipboard would be copied by the first key
  // typed after the paste; copy it now, while the paste is paid for anyway.
  if (!piece.isDetached()) piece = QString(piece.constData(), piece.size());
  Replace(std::min(cursor_, anchor_), selectionLength(), std::move(piece), Run::none);
}

void TUpperEdit::DeleteSelection() {
  if (!read_only_ && hasSelectedText()) {
    Replace(std::min(cursor_, anchor_), selectionLength(), QString(), Run::none);
  }
}

void TUpperEdit::backspace() {
  if (read_only_) return;
  if (hasSelectedText()) {
    Replace(std::min(cursor_, anchor_), selectionLength(), QString(), Run::none);
  } else if (cursor_ > 0) {
    qsizetype at = cursor_ - 1;
    if (at > 0 && text_.at(at).isLowSurrogate() && text_.at(at - 1).isHighSurrogate()) --at;
    Replace(at, cursor_ - at, QString(), Run::backspace);
  }
}

void TUpperEdit::del() {
  if (read_only_) return;
  if (hasSelectedText()) {
    Replace(std::min(cursor_, anchor_), selectionLength(), QString(), Run::none);
  } else if (cursor_ < text_.size()) {
    Replace(cursor_, NextPosition(cursor_) - cursor_, QString(), Run::del);
  }
}

void TUpperEdit::cut() {
  if (read_only_ || !hasSelectedText()) return;
  CopyTo(QClipboard::Clipboard);
  Replace(std::min(cursor_, anchor_), selectionLength(), QString(), Run::none);
}

void TUpperEdit::copy() const {
  if (hasSelectedText()) CopyTo(QClipboard::Clipboard);
}

void TUpperEdit::CopyTo(QClipboard::Mode mode) const {
  QGuiApplication::clipboard()->setText(selectedText(), mode);
}

// ---------------------------------------------------------------------------
// Cursor and selection

QString TUpperEdit::selectedText() const {
  return hasSelectedText() ? text_.mid(std::min(cursor_, anchor_), selectionLength()) : QString();
}

int TUpperEdit::selectionStart() const {
  return hasSelectedText() ? static_cast<int>(std::min(cursor_, anchor_)) : -1;
}

int TUpperEdit::selectionEnd() const {
  return hasSelectedText() ? static_cast<int>(std::max(cursor_, anchor_)) : -1;
}

int TUpperEdit::selectionLength() const {
  return static_cast<int>(cursor_ > anchor_ ? cursor_ - anchor_ : anchor_ - cursor_);
}

qsizetype TUpperEdit::Snap(qsizetype position) const {
  position = std::clamp<qsizetype>(position, 0, text_.size());
  if (position > 0 && position < text_.size() && text_.at(position).isLowSurrogate() &&
      text_.at(position - 1).isHighSurrogate()) {
    --position;
  }
  return position;
}

void TUpperEdit::setCursorPosition(int position) {
  MoveCursor(Snap(position), false);
}

void TUpperEdit::setSelection(int start, int length) {
  const qsizetype from = Snap(start);
  const qsizetype to = Snap(qsizetype(start) + length);
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  anchor_ = from;
  cursor_ = to;
  run_ = Run::none;
  CursorMoved(old_cursor, had_selection || hasSelectedText());
}

void TUpperEdit::deselect() {
  if (!hasSelectedText()) return;
  anchor_ = cursor_;
  CursorMoved(cursor_, true);
}

void TUpperEdit::selectAll() {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  anchor_ = 0;
  cursor_ = text_.size();
  run_ = Run::none;
  CursorMoved(old_cursor, had_selection || hasSelectedText());
}

void TUpperEdit::MoveCursor(qsizetype position, bool mark) {
  const qsizetype old_cursor = cursor_;
  const bool had_selection = hasSelectedText();
  cursor_ = position;
  if (!mark) anchor_ = position;
  run_ = Run::none;
  CursorMoved(old_cursor, had_selection || hasSelectedText());
}

void TUpperEdit::home(bool mark) {
  MoveCursor(0, mark);
}
void TUpperEdit::end(bool mark) {
  MoveCursor(text_.size(), mark);
}

void TUpperEdit::cursorForward(bool mark, int steps) {
  qsizetype position = cursor_;
  for (int i = 0; i < steps; ++i) position = NextPosition(position);
  MoveCursor(position, mark);
}

void TUpperEdit::cursorBackward(bool mark, int steps) {
  qsizetype position = cursor_;
  for (int i = 0; i < steps; ++i) position = PreviousPosition(position);
  MoveCursor(position, mark);
}

void TUpperEdit::cursorWordForward(bool mark) {
  MoveCursor(NextWord(cursor_), mark);
}
void TUpperEdit::cursorWordBackward(bool mark) {
  MoveCursor(PreviousWord(cursor_), mark);
}

void TUpperEdit::CursorMoved(qsizetype old_cursor, bool selection_changed) {
  ScrollToCursor();
  caret_on_ = true;
  if (hasFocus()) StartBlinking();
  update();
  if (hasFocus()) updateMicroFocus();
  if (QAccessible::isActive()) {
    if (old_cursor != cursor_) {
      QAccessibleTextCursorEvent moved(this, static_cast<int>(cursor_));
      QAccessible::updateAccessibility(&moved);
    }
    if (selection_changed) {
      QAccessibleTextSelectionEvent selected(this, static_cast<int>(std::min(cursor_, anchor_)),
                                             static_cast<int>(std::max(cursor_, anchor_)));
      QAccessible::updateAccessibility(&selected);
    }
  }
  if (old_cursor != cursor_) {
    emit cursorPositionChanged(static_cast<int>(old_cursor), static_cast<int>(cursor_));
  }
  if (selection_changed) emit selectionChanged();
}

qsizetype TUpperEdit::NextPosition(qsizetype position) const {
  const qsizetype size = text_.size();
  if (position >= size) return size;
  qsizetype to = std::min(size, position + kClusterWindow);
  if (to < size && text_.at(to).isLowSurrogate()) ++to;
  const QString window = text_.mid(position, to - position);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
  finder.setPosition(0);
  const qsizetype next = finder.toNextBoundary();
  return next <= 0 ? Snap(position + 2) : position + next;
}

qsizetype TUpperEdit::PreviousPosition(qsizetype position) const {
  if (position <= 0) return 0;
  const qsizetype from = Snap(position - kClusterWindow);
  const QString window = text_.mid(from, position - from);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
  finder.setPosition(window.size());
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? Snap(position - 1) : from + previous;
}

qsizetype TUpperEdit::NextWord(qsizetype position) const {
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

qsizetype TUpperEdit::PreviousWord(qsizetype position) const {
  while (position > 0 && WordClass(text_.at(position - 1)) == 0) --position;
  if (position > 0) {
    const int kind = WordClass(text_.at(position - 1));
    while (position > 0 && WordClass(text_.at(position - 1)) == kind) --position;
  }
  return position;
}

std::pair<qsizetype, qsizetype> TUpperEdit::WordAt(qsizetype position) const {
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
// The view

void TUpperEdit::InitStyleOption(QStyleOptionFrame* option) const {
  option->initFrom(this);
  option->rect = contentsRect();
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
  option->midLineWidth = 0;
  option->state |= QStyle::State_Sunken;
  if (read_only_) option->state |= QStyle::State_ReadOnly;
  option->features = QStyleOptionFrame::None;
}

QRect TUpperEdit::TextRect() const {
  QStyleOptionFrame option;
  InitStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  return contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                           -kVerticalMargin);
}

const QTextLayout& TUpperEdit::VisibleLayout() const {
  if (layout_valid_ && layout_) return *layout_;
  if (!layout_) layout_ = std::make_unique<QTextLayout>();
  const qsizetype start = first_visible_;
  // Every character shown takes at least a pixel: a slice as long as the
  // text area is wide covers it.
  const qsizetype slice = std::max<qsizetype>(64, TextRect().width() + 32);
  qsizetype count = std::min(text_.size() - start, slice);
  if (start + count < text_.size() && text_.at(start + count).isLowSurrogate()) ++count;
  QString shown = text_.mid(start, count);
  MakeShowable(shown);
  layout_->clearLayout();
  layout_->setText(shown);
  if (!preedit_.isEmpty() && cursor_ >= start && cursor_ <= start + count) {
    const int at = static_cast<int>(cursor_ - start);
    layout_->setPreeditArea(at, preedit_);
    QList<QTextLayout::FormatRange> formats = preedit_formats_;
    for (QTextLayout::FormatRange& range : formats) range.start += at;
    layout_->setFormats(formats);
  } else {
    layout_->setPreeditArea(-1, QString());
    layout_->clearFormats();
  }
  LayOut(*layout_, font());
  layout_start_ = start;
  layout_length_ = count;
  layout_valid_ = true;
  return *layout_;
}

QPointF TUpperEdit::LayoutOrigin() const {
  const QRect area = TextRect();
  const QFontMetrics metrics(font());
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  const QTextLine line = VisibleLayout().lineAt(0);
  // The base line stays where the field's own font puts it, whatever fallback
  // fonts the characters in view bring.
  return QPointF(area.x(),
                 top + metrics.ascent() - (line.isValid() ? line.ascent() : metrics.ascent()));
}

qsizetype TUpperEdit::StartFor(qsizetype position, qreal offset) const {
  if (position <= 0) return 0;
  const qsizetype back = std::max<qsizetype>(64, static_cast<qsizetype>(offset) + 32);
  const qsizetype from = Snap(position - back);
  QString shown = text_.mid(from, position - from);
  MakeShowable(shown);
  QTextLayout layout(shown);
  LayOut(layout, font());
  const QTextLine line = layout.lineAt(0);
  const qreal end_x = line.cursorToX(static_cast<int>(position - from));
  if (end_x <= offset) return from;
  int at = line.xToCursor(end_x - offset, QTextLine::CursorBetweenCharacters);
  while (at < shown.size() && end_x - line.cursorToX(at) > offset) {
    at = layout.nextCursorPosition(at);
  }
  return Snap(from + at);
}

void TUpperEdit::ScrollToCursor() {
  const qsizetype old_first = first_visible_;
  first_visible_ = Snap(first_visible_);
  const qreal width = TextRect().width();
  if (width > 0) {
    if (cursor_ < first_visible_) {
      // Moving left out of view shows some of what lies before the cursor.
      first_visible_ = StartFor(cursor_, width / 3);
    } else {
      if (first_visible_ != layout_start_) InvalidateLayout();
      const QTextLayout& layout = VisibleLayout();
      const qsizetype at = cursor_ - layout_start_;
      const qreal x = at > layout_length_
                          ? width
                          : layout.lineAt(0).cursorToX(static_cast<int>(at) +
                                                       (preedit_.isEmpty() ? 0 : preedit_cursor_));
      if (x > width - 1) first_visible_ = StartFor(cursor_, width - 1);
    }
    if (first_visible_ != layout_start_) InvalidateLayout();
    // Room at the right while characters are hidden at the left: show them.
    if (first_visible_ > 0 && preedit_.isEmpty()) {
      const QTextLayout& layout = VisibleLayout();
      if (layout_start_ + layout_length_ == text_.size() &&
          layout.lineAt(0).naturalTextWidth() < width - 1) {
        first_visible_ = std::min(first_visible_, StartFor(text_.size(), width - 1));
      }
    }
  }
  if (first_visible_ != old_first || first_visible_ != layout_start_) InvalidateLayout();
}

void TUpperEdit::ShowPosition(qsizetype position) {
  position = Snap(position);
  const qreal width = TextRect().width();
  if (position < first_visible_) {
    first_visible_ = StartFor(position, width / 3);
  } else {
    VisibleLayout();
    if (position > layout_start_ + layout_length_ ||
        CharacterRect(position).right() > TextRect().right()) {
      first_visible_ = StartFor(position, width - 1);
    }
  }
  InvalidateLayout();
  update();
}

QRect TUpperEdit::CaretRect() const {
  const QTextLayout& layout = VisibleLayout();
  const qsizetype at = cursor_ - layout_start_;
  if (at < 0 || at > layout_length_) return QRect();
  const QPointF origin = LayoutOrigin();
  const QTextLine line = layout.lineAt(0);
  const qreal x = line.cursorToX(static_cast<int>(at) + (preedit_.isEmpty() ? 0 : preedit_cursor_));
  const QFontMetrics metrics(font());
  const QRect area = TextRect();
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  return QRect(static_cast<int>(origin.x() + x) - 1, top, 3, metrics.height());
}

QRect TUpperEdit::CharacterRect(qsizetype position) const {
  const QTextLayout& layout = VisibleLayout();
  const qsizetype at = position - layout_start_;
  if (at < 0 || at >= layout_length_) return QRect();
  const QTextLine line = layout.lineAt(0);
  const QPointF origin = LayoutOrigin();
  const qreal left = line.cursorToX(static_cast<int>(at));
  const qreal right = line.cursorToX(static_cast<int>(at + 1));
  const QFontMetrics metrics(font());
  const QRect area = TextRect();
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  return QRect(QPoint(static_cast<int>(origin.x() + left), top),
               QPoint(static_cast<int>(origin.x() + right) - 1, top + metrics.height() - 1));
}

qsizetype TUpperEdit::PositionAt(const QPoint& point) const {
  const QTextLayout& layout = VisibleLayout();
  const QPointF origin = LayoutOrigin();
  qsizetype at =
      layout.lineAt(0).xToCursor(point.x() - origin.x(), QTextLine::CursorBetweenCharacters);
  if (!preedit_.isEmpty()) {
    const qsizetype preedit_at = cursor_ - layout_start_;
    if (at > preedit_at + preedit_.size()) {
      at -= preedit_.size();
    } else if (at > preedit_at) {
      at = preedit_at;
    }
  }
  return Snap(layout_start_ + std::clamp<qsizetype>(at, 0, layout_length_));
}

bool TUpperEdit::ShowsSelection() const {
  // A menu opened from the keyboard takes the focus for a while; the
  // selection it acts on stays in sight.
  return hasFocus() || QApplication::activePopupWidget() != nullptr ||
         qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

void TUpperEdit::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QStyleOptionFrame option;
  InitStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect area = TextRect();
  painter.setClipRect(area);
  const QTextLayout& layout = VisibleLayout();
  const QPointF origin = LayoutOrigin();
  QList<QTextLayout::FormatRange> selections;
  if (hasSelectedText() && preedit_.isEmpty() && ShowsSelection()) {
    const qsizetype from = std::max(std::min(cursor_, anchor_), layout_start_) - layout_start_;
    const qsizetype to =
        std::min(std::max(cursor_, anchor_), layout_start_ + layout_length_) - layout_start_;
    if (to > from) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(from);
      range.length = static_cast<int>(to - from);
      range.format.setBackground(palette().brush(QPalette::Highlight));
      range.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections.append(range);
    }
  }
  painter.setPen(palette().color(QPalette::Text));
  layout.draw(&painter, origin, selections, area);
  const qsizetype at = cursor_ - layout_start_;
  if (hasFocus() && caret_on_ && !read_only_ && at >= 0 && at <= layout_length_) {
    layout.drawCursor(&painter, origin,
                      static_cast<int>(at) + (preedit_.isEmpty() ? 0 : preedit_cursor_),
                      style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
  }
}

void TUpperEdit::StartBlinking() {
  caret_on_ = true;
  blinks_left_ = 0;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash >= 2) {
    blinks_left_ = 2 * kBlinkingMs / flash;
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

void TUpperEdit::StopBlinking() {
  blink_.stop();
}

void TUpperEdit::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caret_on_ = !caret_on_;
    // Left alone for a while, the caret stops blinking where it is seen, and
    // the idle window does nothing at all.
    if (caret_on_ && --blinks_left_ <= 0) blink_.stop();
    update(CaretRect());
  } else if (event->timerId() == triple_click_.timerId()) {
    triple_click_.stop();
  } else {
    QWidget::timerEvent(event);
  }
}

QSize TUpperEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(font());
  const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
  const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize TUpperEdit::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(font());
  const int height = metrics.height() + 2 * kVerticalMargin;
  const int width = metrics.maxWidth() + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

// ---------------------------------------------------------------------------
// Events

bool TUpperEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The keys the field acts on itself are not shortcuts of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll) ||
        (ctrl && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                  key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                  key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) ||
        (!read_only_ && IsTyping(*key) &&
         (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier)) {
      key->accept();
    }
  }
  return QWidget::event(event);
}

void TUpperEdit::keyPressEvent(QKeyEvent* event) {
  const qsizetype old_cursor = cursor_;
  const qsizetype old_anchor = anchor_;
  KeyPress(event);
  // A selection made from the keyboard is the X11 selection, as one made
  // with the mouse.
  if ((cursor_ != old_cursor || anchor_ != old_anchor) && hasSelectedText() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    CopyTo(QClipboard::Selection);
  }
}

void TUpperEdit::KeyPress(QKeyEvent* event) {
  event->accept();
  if (event->matches(QKeySequence::Cut)) {
    cut();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteFrom(QClipboard::Clipboard);
    return;
  }
  if (event->matches(QKeySequence::Undo)) {
    undo();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    redo();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  const bool alt = mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
  if (!alt) {
    switch (event->key()) {
      case Qt::Key_Left:
        if (ctrl) {
          cursorWordBackward(shift);
        } else if (!shift && hasSelectedText()) {
          MoveCursor(std::min(cursor_, anchor_), false);
        } else {
          cursorBackward(shift);
        }
        return;
      case Qt::Key_Right:
        if (ctrl) {
          cursorWordForward(shift);
        } else if (!shift && hasSelectedText()) {
          MoveCursor(std::max(cursor_, anchor_), false);
        } else {
          cursorForward(shift);
        }
        return;
      case Qt::Key_Home:
        home(shift);
        return;
      case Qt::Key_End:
        end(shift);
        return;
      case Qt::Key_Backspace:
        if (ctrl && !hasSelectedText() && !read_only_) {
          const qsizetype from = PreviousWord(cursor_);
          if (from < cursor_) Replace(from, cursor_ - from, QString(), Run::none);
        } else {
          backspace();
        }
        return;
      case Qt::Key_Delete:
        if (ctrl && !hasSelectedText() && !read_only_) {
          const qsizetype to = NextWord(cursor_);
          if (to > cursor_) Replace(cursor_, to - cursor_, QString(), Run::none);
        } else {
          del();
        }
        return;
      default:
        break;
    }
  }
  if (!read_only_ && IsTyping(*event)) {
    const QString typed = Upper(event->text());
    // A key that does not fit is refused, as a full field refuses it.
    if (Room() >= typed.size()) InsertTyped(typed);
    return;
  }
  event->ignore();
}

void TUpperEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (read_only_) {
    event->ignore();
    return;
  }
  const QString commit = event->commitString();
  if (!commit.isEmpty() || event->replacementLength() > 0) {
    qsizetype at = std::min(cursor_, anchor_);
    qsizetype length = selectionLength();
    if (length == 0) {
      at = std::clamp<qsizetype>(cursor_ + event->replacementStart(), 0, text_.size());
      length = std::clamp<qsizetype>(event->replacementLength(), 0, text_.size() - at);
    }
    QString piece = Upper(commit);
    if (typing_limit_ > 0) {
      const qsizetype kept = text_.size() - length;
      const qsizetype room = kept >= typing_limit_ ? 0 : typing_limit_ - kept;
      if (piece.size() > room) {
        piece.truncate(room);
      }
    }
    // A commit cut to nothing that replaces nothing of its own leaves the
    // field as it was.
    if (!piece.isEmpty() || event->replacementLength() > 0) {
      Replace(Snap(at), length, std::move(piece), length == 0 ? Run::typing : Run::none);
    }
  }
  preedit_ = event->preeditString();
  preedit_cursor_ = static_cast<int>(preedit_.size());
  preedit_formats_.clear();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) {
      preedit_cursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
    } else if (attribute.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
      if (format.isValid()) {
        QTextLayout::FormatRange range;
        range.start = attribute.start;
        range.length = attribute.length;
        range.format = format;
        preedit_formats_.append(range);
      }
    } else if (attribute.type == QInputMethodEvent::Selection && preedit_.isEmpty()) {
      const qsizetype base = SurroundingWindow().first;
      setSelection(static_cast<int>(base + attribute.start), attribute.length);
    }
  }
  InvalidateLayout();
  ScrollToCursor();
  if (hasFocus()) StartBlinking();
  update();
  updateMicroFocus();
  event->accept();
}

std::pair<qsizetype, qsizetype> TUpperEdit::SurroundingWindow() const {
  const qsizetype from = Snap(std::min(cursor_, anchor_) - kSurroundingWindow);
  const qsizetype to = Snap(std::max(cursor_, anchor_) + kSurroundingWindow);
  // A selection longer than the window is shown from its cursor end.
  if (to - from > 4 * kSurroundingWindow) {
    return {Snap(cursor_ - kSurroundingWindow), Snap(cursor_ + kSurroundingWindow)};
  }
  return {from, to};
}

QVariant TUpperEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  const auto [from, to] = SurroundingWindow();
  const auto within = [from, to](qsizetype position) {
    return static_cast<int>(std::clamp(position, from, to) - from);
  };
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled() && !read_only_;
    case Qt::ImCursorRectangle: {
      const QRect caret = CaretRect();
      return caret.isValid() ? caret : QRect(TextRect().topLeft(), QSize(1, TextRect().height()));
    }
    case Qt::ImAnchorRectangle: {
      const QRect anchor = CharacterRect(anchor_);
      return anchor.isValid() ? anchor : CaretRect();
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return within(cursor_);
    case Qt::ImAnchorPosition:
      return within(anchor_);
    case Qt::ImSurroundingText:
      return text_.mid(from, to - from);
    case Qt::ImCurrentSelection: {
      const qsizetype start = std::clamp(std::min(cursor_, anchor_), from, to);
      const qsizetype stop = std::clamp(std::max(cursor_, anchor_), from, to);
      return text_.mid(start, stop - start);
    }
    case Qt::ImTextBeforeCursor:
      return text_.mid(from, cursor_ - from);
    case Qt::ImTextAfterCursor:
      return text_.mid(cursor_, to - cursor_);
    case Qt::ImAbsolutePosition:
      return static_cast<qlonglong>(cursor_);
    case Qt::ImMaximumTextLength:
      return typing_limit_ > 0 ? QVariant(typing_limit_) : QVariant();
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhPreferUppercase);
    case Qt::ImReadOnly:
      return read_only_;
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void TUpperEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
  const QPoint point = event->position().toPoint();
  if (triple_click_.isActive() &&
      (point - triple_click_point_).manhattanLength() < QApplication::startDragDistance()) {
    triple_click_.stop();
    selectAll();
    dragging_ = false;
    return;
  }
  MoveCursor(PositionAt(point), event->modifiers().testFlag(Qt::ShiftModifier));
  dragging_ = true;
}

void TUpperEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  const QRect area = TextRect();
  qsizetype position = PositionAt(point);
  // Beyond the edges the view scrolls one character a move.
  if (point.x() < area.left()) {
    position = PreviousPosition(first_visible_);
  } else if (point.x() > area.right()) {
    position = NextPosition(PositionAt(QPoint(area.right(), point.y())));
  }
  MoveCursor(position, true);
}

void TUpperEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection()) {
      CopyTo(QClipboard::Selection);
    }
    return;
  }
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    // The X11 selection goes in where the button was pressed, once it has
    // come.
    if (!read_only_) {
      const qsizetype at = PositionAt(event->position().toPoint());
      zembra::ui::ClipboardReader::Instance().Read(QClipboard::Selection, this,
                                                   [this, at](const QString& text) {
                                                     if (read_only_) return;
                                                     MoveCursor(Snap(at), false);
                                                     InsertTyped(text);
                                                   });
    }
    return;
  }
  event->ignore();
}

void TUpperEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const auto [start, end] = WordAt(PositionAt(event->position().toPoint()));
  const qsizetype old_cursor = cursor_;
  anchor_ = start;
  cursor_ = end;
  run_ = Run::none;
  CursorMoved(old_cursor, true);
  dragging_ = false;
  triple_click_point_ = event->position().toPoint();
  triple_click_.start(QApplication::doubleClickInterval(), this);
  if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection()) {
    CopyTo(QClipboard::Selection);
  }
}

void TUpperEdit::focusInEvent(QFocusEvent* event) {
  // Entering the field from the keyboard selects its whole text.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
      event->reason() == Qt::ShortcutFocusReason) {
    selectAll();
  }
  StartBlinking();
  updateMicroFocus();
  QWidget::focusInEvent(event);
  update();
}

void TUpperEdit::focusOutEvent(QFocusEvent* event) {
  // The selection is kept: a menu opened from the keyboard acts on it, and
  // it shows again when the field has the focus again.
  StopBlinking();
  run_ = Run::none;
  dragging_ = false;
  QWidget::focusOutEvent(event);
  update();
}

void TUpperEdit::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
      InvalidateLayout();
      ScrollToCursor();
      updateGeometry();
      update();
      break;
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

void TUpperEdit::resizeEvent(QResizeEvent* event) {
  InvalidateLayout();
  ScrollToCursor();
  QWidget::resizeEvent(event);
}

QMenu* TUpperEdit::CreateStandardContextMenu() {
  auto* menu = new QMenu(this);
  const bool selected = hasSelectedText();
  const auto add = [menu, this](const QString& caption, bool enabled, auto slot) {
    QAction* action = menu->addAction(caption);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, slot);
  };
  add(tr("&Undo"), isUndoAvailable() && !read_only_, [this] { undo(); });
  menu->addSeparator();
  add(tr("Cu&t"), selected && !read_only_, [this] { cut(); });
  add(tr("&Copy"), selected, [this] { copy(); });
  add(tr("&Paste"), !read_only_, [this] { paste(); });
  add(tr("Delete"), selected && !read_only_, [this] { del(); });
  menu->addSeparator();
  add(tr("Select All"), !text_.isEmpty(), [this] { selectAll(); });
  return menu;
}

void TUpperEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}
