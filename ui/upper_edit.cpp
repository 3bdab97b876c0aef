/*
 * Shows a single-line text field and turns keys, mouse, drag and drop, clipboard and input method
 * events into operations on a LineControl, which owns the text, the cursor and the selection. An
 * operation is started through Edit() and its record handed to Apply(), which scrolls, repaints,
 * tells the accessibility clients and emits the signals last. The view lays out just a slice of
 * the text, starting at first_visible_, and caches it. Whatever changes the text, the composition,
 * the font, the width or the first visible character must invalidate that cache before anything is
 * measured. Positions in the layout count from layout_start_, and an input method's composition is
 * laid out at the cursor without being part of the control's text.
 */
#include "upper_edit.h"

#include <algorithm>
#include <limits>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

#include "clipboard_reader.h"
#include "upper_edit_accessible.h"

using zembra::ui::LineChange;
using zembra::ui::LineControl;

namespace {

// The margins QLineEdit keeps between its frame and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
// How long the caret blinks after the last input.
constexpr int kBlinkingMs = 10000;
// How much text around the cursor the input method is shown.
constexpr qsizetype kSurroundingWindow = 256;
// While a drag is beyond an edge the view scrolls this often, by one
// character more for each this many pixels of distance.
constexpr int kDragScrollMs = 50;
constexpr int kDragScrollPixelsPerStep = 8;

// Whether a key event types its text: printable text without Ctrl (Ctrl+Alt,
// AltGr on some keyboards, still types).
bool IsTyping(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  // Tests for exactly Ctrl or Ctrl+Shift. Any other combination goes on to the character test,
  // which is how Ctrl+Alt still types.
  if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
    return false;
  }
  // isPrint() is false for format characters, private use characters and single surrogates, so the
  // first two are admitted by category, and a high surrogate when its low half follows.
  const QChar first = text.front();
  return first.isPrint() || first.category() == QChar::Other_Format ||
         first.category() == QChar::Other_PrivateUse ||
         (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// The keys of the field: one table, read by the shortcut override (which
// keys the field claims before the window's shortcuts see them) and by the
// key press (what they do).
enum class KeyCommand {
  none,
  cut,
  copy,
  paste,
  undo,
  redo,
  select_all,
  left,
  right,
  word_left,
  word_right,
  home,
  end,
  backspace,
  del,
  delete_word_back,
  delete_word_forward,
  delete_to_end,
  delete_line,
  type,
};

struct KeyAction {
  KeyCommand command = KeyCommand::none;
  bool mark = false;  // extends the selection
};

// The platform's standard keys, as its other fields know them.
struct StandardKeyRow {
  QKeySequence::StandardKey key;
  KeyCommand command;
};
// These rows are tried before kKeys, so where both tables know a key the platform's meaning wins.
// They carry no mark, because none of these commands extends a selection.
constexpr StandardKeyRow kStandardKeys[] = {
    {QKeySequence::Cut, KeyCommand::cut},
    {QKeySequence::Copy, KeyCommand::copy},
    {QKeySequence::Paste, KeyCommand::paste},
    {QKeySequence::Undo, KeyCommand::undo},
    {QKeySequence::Redo, KeyCommand::redo},
    {QKeySequence::SelectAll, KeyCommand::select_all},
    {QKeySequence::DeleteEndOfLine, KeyCommand::delete_to_end},
    {QKeySequence::DeleteCompleteLine, KeyCommand::delete_line},
};

struct KeyRow {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  KeyCommand command;
  bool mark;
};
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
// Modifiers are compared for equality, so each accepted combination needs its own row.
// Shift+Backspace has one and acts like Backspace; Shift+Delete has none and does something just
// where the platform lists it as a standard key.
const KeyRow kKeys[] = {
    {Qt::Key_Left, kNone, KeyCommand::left, false},
    {Qt::Key_Left, kShift, KeyCommand::left, true},
    {Qt::Key_Left, kCtrl, KeyCommand::word_left, false},
    {Qt::Key_Left, kCtrlShift, KeyCommand::word_left, true},
    {Qt::Key_Right, kNone, KeyCommand::right, false},
    {Qt::Key_Right, kShift, KeyCommand::right, true},
    {Qt::Key_Right, kCtrl, KeyCommand::word_right, false},
    {Qt::Key_Right, kCtrlShift, KeyCommand::word_right, true},
    {Qt::Key_Home, kNone, KeyCommand::home, false},
    {Qt::Key_Home, kShift, KeyCommand::home, true},
    {Qt::Key_Home, kCtrl, KeyCommand::home, false},
    {Qt::Key_Home, kCtrlShift, KeyCommand::home, true},
    {Qt::Key_End, kNone, KeyCommand::end, false},
    {Qt::Key_End, kShift, KeyCommand::end, true},
    {Qt::Key_End, kCtrl, KeyCommand::end, false},
    {Qt::Key_End, kCtrlShift, KeyCommand::end, true},
    {Qt::Key_Backspace, kNone, KeyCommand::backspace, false},
    {Qt::Key_Backspace, kShift, KeyCommand::backspace, false},
    {Qt::Key_Backspace, kCtrl, KeyCommand::delete_word_back, false},
    {Qt::Key_Delete, kNone, KeyCommand::del, false},
    {Qt::Key_Delete, kCtrl, KeyCommand::delete_word_forward, false},
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // As the fields of this platform's desktops take them, whatever the
    // toolkit's theme says.
    {Qt::Key_K, kCtrl, KeyCommand::delete_to_end, false},
    {Qt::Key_U, kCtrl, KeyCommand::delete_line, false},
#endif
};

// The first match wins: the platform's keys, then the fixed table, then plain typing. The shortcut
// override and the key press both ask here, so a key cannot be claimed for one meaning and carried
// out with another.
KeyAction LookUpKey(const QKeyEvent& event, bool read_only) {
  for (const StandardKeyRow& row : kStandardKeys) {
    if (event.matches(row.key)) return {row.command, false};
  }
  // Keys on the numeric pad carry KeypadModifier; with it left in, an arrow from the pad would
  // equal no row.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  for (const KeyRow& row : kKeys) {
    if (row.key == event.key() && row.modifiers == mods) return {row.command, row.mark};
  }
  // In a read-only field a printable key finds no command, so it is neither claimed nor accepted
  // and stays free for the window. Movement and copying still match above.
  if (!read_only && IsTyping(event)) return {KeyCommand::type, false};
  return {};
}

// Whether the field claims the key before the window's shortcuts: all of its
// keys, except typing with Alt or Ctrl+Alt, which may be a menu's access key.
bool ClaimsKey(const QKeyEvent& event, bool read_only) {
  const KeyAction action = LookUpKey(event, read_only);
  if (action.command == KeyCommand::type) {
    // A plain or shifted letter is claimed. Alt+F counts as typing too but is not claimed, so a
    // menu's access key gets the first chance and the letter is typed when no shortcut takes it.
    return (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
  }
  return action.command != KeyCommand::none;
}

// The characters a line shows in place of what it cannot show on one line.
void MakeShowable(QString& slice) {
  // Replaces character for character, so the length stays the same and a position in the slice
  // still matches one in the control's text. Callers pass a copy; the stored text keeps its
  // characters.
  for (QChar& c : slice) {
    const char16_t u = c.unicode();
    // A line separator would end the single line that LayOut() creates, and what follows it would
    // not be laid out. The tab is let through.
    if ((u < 0x20 && u != 0x09) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator ||
        u == QChar::ObjectReplacementCharacter) {
      c = QChar(u' ');
    }
  }
}

// One line laid out without wrapping, trailing blanks included, in the
// paragraph's direction, from x = 0 whatever that is.
void LayOut(QTextLayout& layout, const QFont& font, bool right_to_left) {
  layout.setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  // Plain AlignLeft is mirrored in right-to-left text and would push the text to the far end of
  // the very wide line below; the absolute flag keeps it at x = 0.
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  // Keeps the shaped text after endLayout(), since the same layout is measured and drawn many
  // times.
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // 2147483647 / 256 is 8388607 pixels, far wider than a slice needs, so the text does not reach
  // the end of the line.
  line.setLineWidth(std::numeric_limits<int>::max() / 256);
  layout.endLayout();
}

QString UpToNul(QString text) {
  // "AB", a NUL and "CD" become "AB"; a text without a NUL comes back whole.
  if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text.truncate(nul);
  return text;
}

}  // namespace

TUpperEdit::TUpperEdit(QWidget* parent) : QWidget(parent) {
  zembra::ui::InstallFieldAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Each key press arrives as its own event. Merged presses would reach Type() as one piece, which
  // is refused whole when it does not fit.
  setAttribute(Qt::WA_KeyCompression, false);
  setCursor(Qt::IBeamCursor);
  setBackgroundRole(QPalette::Base);
  // Text dragged from another program or field is dropped as if typed:
  // upper-cased, under the same limit.
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

TUpperEdit::~TUpperEdit() = default;

// ---------------------------------------------------------------------------
// The control's changes

LineControl& TUpperEdit::Edit() {
  // Set before each operation, because an accessibility client may appear or go while the field
  // exists. Without one, the record leaves the removed text out.
  control_.ReportRemoved(QAccessible::isActive());
  return control_;
}

// The order of the steps matters. The layout is dropped before scrolling measures it, and the view
// and the accessibility clients are brought up to date before the signals go out, so a slot that
// reads the field or writes to it finds it consistent. An empty record, as from an edit in a
// read-only field, ends here without a repaint or a signal.
void TUpperEdit::Apply(const LineChange& change) {
  if (!change.Any()) return;
  if (change.text) InvalidateLayout();
  if (change.rewritten) {
    // The program's write shows the start of its text.
    first_visible_ = 0;
  } else {
    // The caret is switched on with each change and its blinking starts afresh, so it stays
    // visible while the user types or moves.
    ScrollToCursor();
    caret_on_ = true;
    if (hasFocus()) StartBlinking();
  }
  update();
  // Makes the input method ask again for the caret's place and the text around it.
  if (hasFocus()) updateMicroFocus();
  if (QAccessible::isActive()) {
    if (change.text) {
      // The record holds the place and length of the new text, not the text itself, so that is
      // read back from the control. Replacing BC in ABCD by X gives at 1, removed "BC" and
      // inserted 1, and mid(1, 1) yields "X".
      QAccessibleTextUpdateEvent updated(this, static_cast<int>(change.at), change.removed,
                                         control_.Text().mid(change.at, change.inserted));
      QAccessible::updateAccessibility(&updated);
    }
    // A program write reports its text alone; the cursor and selection events are for changes made
    // in the field.
    if (!change.rewritten && change.cursor) {
      QAccessibleTextCursorEvent moved(this, static_cast<int>(control_.Cursor()));
      QAccessible::updateAccessibility(&moved);
    }
    if (!change.rewritten && change.selection) {
      QAccessibleTextSelectionEvent selected(this, static_cast<int>(control_.SelectionStart()),
                                             static_cast<int>(control_.SelectionEnd()));
      QAccessible::updateAccessibility(&selected);
    }
  }
  if (change.text) {
    // A slot may change the field again and come back into Apply(). textEdited reads the text
    // anew, so it then carries the newest text rather than the one this change produced.
    emit textChanged(control_.Text());
    if (change.edited) emit textEdited(control_.Text());
  }
}

// ---------------------------------------------------------------------------
// Text, edits, cursor and selection

void TUpperEdit::SetText(QString text) {
  Apply(Edit().SetText(std::move(text)));
}

void TUpperEdit::setReadOnly(bool read_only) {
  // Without this test, setting the same value again would throw away the layout and announce a
  // state change that did not happen.
  if (control_.ReadOnly() == read_only) return;
  control_.SetReadOnly(read_only);
  setAttribute(Qt::WA_InputMethodEnabled, !read_only);
  // inputMethodEvent() ignores events while the field is read-only, so a composition left here
  // could not be ended and would stay on show.
  if (read_only) preedit_.clear();
  InvalidateLayout();
  update();
  if (QAccessible::isActive()) {
    // The bits set here name the states that changed, not their new values, so the same event
    // serves both directions.
    QAccessible::State state;
    state.readOnly = true;
    state.editable = true;
    QAccessibleStateChangeEvent change(this, state);
    QAccessible::updateAccessibility(&change);
  }
}

int TUpperEdit::selectionStart() const {
  // -1 stands for no selection, since 0 is a valid start.
  return hasSelectedText() ? static_cast<int>(control_.SelectionStart()) : -1;
}

int TUpperEdit::selectionEnd() const {
  return hasSelectedText() ? static_cast<int>(control_.SelectionEnd()) : -1;
}

void TUpperEdit::setCursorPosition(int position) {
  Apply(Edit().MoveTo(position, false));
}

void TUpperEdit::setSelection(int start, int length) {
  // The anchor goes to start and the cursor to the other end, so a negative length selects
  // backwards: (5, -2) gives anchor 5 and cursor 3. Widening before the addition keeps large
  // values from overflowing int where qsizetype is wider.
  Apply(Edit().Select(start, qsizetype(start) + length));
}

void TUpperEdit::deselect() {
  Apply(Edit().Deselect());
}

void TUpperEdit::selectAll() {
  Apply(Edit().SelectAll());
}

void TUpperEdit::home(bool mark) {
  Apply(Edit().Home(mark));
}

void TUpperEdit::end(bool mark) {
  Apply(Edit().End(mark));
}

void TUpperEdit::cursorForward(bool mark, int steps) {
  // Steps through clusters in the text's order, whatever the paragraph's direction, unlike the
  // Left and Right keys. The target is worked out first and applied as one move, so listeners see
  // a single change. With steps of zero or less the cursor stays, but without mark a selection
  // still collapses.
  qsizetype position = control_.Cursor();
  for (int i = 0; i < steps; ++i) position = control_.NextPosition(position);
  Apply(Edit().MoveTo(position, mark));
}

void TUpperEdit::cursorBackward(bool mark, int steps) {
  qsizetype position = control_.Cursor();
  for (int i = 0; i < steps; ++i) position = control_.PreviousPosition(position);
  Apply(Edit().MoveTo(position, mark));
}

void TUpperEdit::cursorWordForward(bool mark) {
  Apply(Edit().WordRight(mark));
}

void TUpperEdit::cursorWordBackward(bool mark) {
  Apply(Edit().WordLeft(mark));
}

void TUpperEdit::backspace() {
  Apply(Edit().Backspace());
}

void TUpperEdit::del() {
  Apply(Edit().Delete());
}

void TUpperEdit::InsertTyped(QString text) {
  Apply(Edit().Insert(std::move(text)));
}

void TUpperEdit::DeleteSelection() {
  Apply(Edit().DeleteSelection());
}

void TUpperEdit::undo() {
  Apply(Edit().Undo());
}

void TUpperEdit::redo() {
  // Unless the last change stands undone, the control returns an empty record and Apply() drops
  // it.
  Apply(Edit().Redo());
}

void TUpperEdit::cut() {
  if (isReadOnly() || !hasSelectedText()) return;
  // Copied before the deletion, which takes away the text that selectedText() reads.
  CopyTo(QClipboard::Clipboard);
  Apply(Edit().DeleteSelection());
}

void TUpperEdit::copy() const {
  if (hasSelectedText()) CopyTo(QClipboard::Clipboard);
}

void TUpperEdit::CopyTo(QClipboard::Mode mode) const {
  QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void TUpperEdit::PasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  // The text comes through a callback and goes in at the cursor, or over the selection, as they
  // stand when the callback runs.
  zembra::ui::ClipboardReader::Instance().Read(mode, this,
                                               [this](const QString& text) { PasteText(text); });
}

void TUpperEdit::PasteText(QString clip) {
  // Needs no read-only test of its own: should the field have become read-only since the request,
  // Insert() changes nothing.
  Apply(Edit().Insert(std::move(clip)));
}

// ---------------------------------------------------------------------------
// The view

void TUpperEdit::InitStyleOption(QStyleOptionFrame* option) const {
  // Painting, the text rectangle and both size hints start from this option, so the style gives
  // them the same frame.
  option->initFrom(this);
  option->rect = contentsRect();
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
  option->midLineWidth = 0;
  option->state |= QStyle::State_Sunken;
  if (control_.ReadOnly()) option->state |= QStyle::State_ReadOnly;
  option->features = QStyleOptionFrame::None;
}

QRect TUpperEdit::TextRect() const {
  QStyleOptionFrame option;
  InitStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // Contents of 100 by 20 pixels leave 96 by 18 for the text. In a very small field the result can
  // have no width, which ScrollToCursor() allows for.
  return contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                           -kVerticalMargin);
}

const QTextLayout& TUpperEdit::VisibleLayout() const {
  // The cache is rebuilt on demand, even from const methods. The QTextLayout object is reused, so
  // a line taken from it must not be kept across an invalidation.
  if (layout_valid_ && layout_) return *layout_;
  if (!layout_) layout_ = std::make_unique<QTextLayout>();
  const qsizetype start = first_visible_;
  // Every character shown takes at least a pixel: a slice as long as the
  // text area is wide covers it.
  const qsizetype slice = std::max<qsizetype>(64, TextRect().width() + 32);
  // A text area 200 pixels wide gives a slice of up to 232 characters. A slice that would end
  // between the halves of a surrogate pair takes the low half as well.
  qsizetype count = std::min(control_.Text().size() - start, slice);
  if (start + count < control_.Text().size() && control_.Text().at(start + count).isLowSurrogate())
    ++count;
  QString shown = control_.Text().mid(start, count);
  MakeShowable(shown);
  layout_->clearLayout();
  layout_->setText(shown);
  if (!preedit_.isEmpty() && control_.Cursor() >= start && control_.Cursor() <= start + count) {
    const int at = static_cast<int>(control_.Cursor() - start);
    layout_->setPreeditArea(at, preedit_);
    QList<QTextLayout::FormatRange> formats = preedit_formats_;
    // The input method counts its formats from the start of the composition. With the cursor at 5
    // in the slice, a range starting at 2 moves to 7.
    for (QTextLayout::FormatRange& range : formats) range.start += at;
    layout_->setFormats(formats);
  } else {
    // Because the layout object is reused, a composition that has ended must be taken out
    // explicitly.
    layout_->setPreeditArea(-1, QString());
    layout_->clearFormats();
  }
  // Kept with the layout, so that measuring uses the direction the slice was really laid out in.
  layout_right_to_left_ = control_.RightToLeft();
  LayOut(*layout_, font(), layout_right_to_left_);
  // With these two a caller turns a text position into a layout position, by subtracting the
  // start, and sees whether the slice covers it. The length leaves the composition out.
  layout_start_ = start;
  layout_length_ = count;
  layout_valid_ = true;
  return *layout_;
}

QPointF TUpperEdit::LayoutOrigin() const {
  const QRect area = TextRect();
  const QFontMetrics metrics(font());
  // Centres the line and puts an odd pixel above it: an area 20 high with a font 15 high gives (5
  // + 1) / 2 = 3. CaretRect() and CharacterRect() repeat this sum and must stay in step with it.
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  const QTextLine line = VisibleLayout().lineAt(0);
  // The base line stays where the field's own font puts it, whatever fallback
  // fonts the characters in view bring. A right-to-left paragraph starts at
  // the right edge.
  const qreal x = layout_right_to_left_ && line.isValid()
                      ? area.x() + area.width() - line.naturalTextWidth()
                      : area.x();
  // A layout draws its line from the line's own ascent, which a fallback font can raise. With a
  // font ascent of 12 and a line ascent of 15 the origin moves up by 3, and the base line stays at
  // top + 12.
  return QPointF(x, top + metrics.ascent() - (line.isValid() ? line.ascent() : metrics.ascent()));
}

qreal TUpperEdit::Advance(const QTextLine& line, int at) const {
  const qreal x = line.cursorToX(at);
  return layout_right_to_left_ ? line.naturalTextWidth() - x : x;
}

qsizetype TUpperEdit::StartFor(qsizetype position, qreal offset) const {
  // Finds the first character to show so that position lies at most offset pixels from the
  // paragraph's starting edge. It measures backwards from position in a layout of its own and
  // leaves the cached one alone.
  if (position <= 0) return 0;
  // An offset of 100 pixels looks back 132 characters, which is enough on the same assumption of a
  // pixel or more for each character. A long text is therefore not laid out from its beginning.
  const qsizetype back = std::max<qsizetype>(64, static_cast<qsizetype>(offset) + 32);
  const qsizetype from = control_.Snap(position - back);
  QString shown = control_.Text().mid(from, position - from);
  MakeShowable(shown);
  QTextLayout layout(shown);
  const bool rtl = control_.RightToLeft();
  LayOut(layout, font(), rtl);
  const QTextLine line = layout.lineAt(0);
  const qreal end_x = line.cursorToX(static_cast<int>(position - from));
  // How far `at` lies before `position` in the paragraph's direction.
  const auto before = [&](int at) {
    const qreal d = end_x - line.cursorToX(at);
    return rtl ? -d : d;
  };
  // Everything laid out fits within the offset, so the start of the piece is the answer; for a
  // position near the beginning that is 0.
  if (before(0) <= offset) return from;
  // xToCursor() picks the nearest boundary, which may lie too far back. With characters 8 pixels
  // wide and an offset of 102 it picks the one 104 pixels away, and the loop moves on to the one
  // at 96.
  int at =
      line.xToCursor(rtl ? end_x + offset : end_x - offset, QTextLine::CursorBetweenCharacters);
  while (at < shown.size() && before(at) > offset) at = layout.nextCursorPosition(at);
  return control_.Snap(from + at);
}

void TUpperEdit::ScrollToCursor() {
  const qsizetype old_first = first_visible_;
  // The text may have changed under the old start, so that is first brought to a valid position.
  first_visible_ = control_.Snap(first_visible_);
  const qreal width = TextRect().width();
  // Before the field has a width nothing can be measured; resizeEvent() calls this again once it
  // has one.
  if (width > 0) {
    if (control_.Cursor() < first_visible_) {
      // Moving left out of view shows some of what lies before the cursor.
      first_visible_ = StartFor(control_.Cursor(), width / 3);
    } else {
      // The slice must begin at the current first character before the cursor is measured in it.
      if (first_visible_ != layout_start_) InvalidateLayout();
      const QTextLayout& layout = VisibleLayout();
      // A cursor behind the end of the slice has no x in this layout. It counts as standing at the
      // full width, which makes the test below scroll to it. During a composition the place
      // measured is the caret inside the composition.
      const qsizetype at = control_.Cursor() - layout_start_;
      const qreal x =
          at > layout_length_
              ? width
              : Advance(layout.lineAt(0),
                        static_cast<int>(at) + (preedit_.isEmpty() ? 0 : preedit_cursor_));
      // One pixel of the width is kept back, so that a caret at the very end is still inside the
      // clipped area.
      if (x > width - 1) first_visible_ = StartFor(control_.Cursor(), width - 1);
    }
    if (first_visible_ != layout_start_) InvalidateLayout();
    // Room at the right while characters are hidden at the left: show them.
    if (first_visible_ > 0 && preedit_.isEmpty()) {
      const QTextLayout& layout = VisibleLayout();
      // The free room can be judged just when the slice reaches the end of the text; otherwise a
      // short line would say nothing about what follows.
      if (layout_start_ + layout_length_ == control_.Text().size() &&
          layout.lineAt(0).naturalTextWidth() < width - 1) {
        // Taking the smaller start lets this step reveal hidden characters but not hide more of
        // them. It acts, for example, after a deletion at the end of a text that was scrolled.
        first_visible_ = std::min(first_visible_, StartFor(control_.Text().size(), width - 1));
      }
    }
  }
  // Catches the cases where the start moved after the last layout was built, so the next caller
  // gets a slice that begins at first_visible_.
  if (first_visible_ != old_first || first_visible_ != layout_start_) InvalidateLayout();
}

void TUpperEdit::ShowPosition(qsizetype position) {
  // Scrolls without moving the cursor; the next change in the field scrolls back to the cursor
  // through Apply().
  position = control_.Snap(position);
  const qreal width = TextRect().width();
  if (position < first_visible_) {
    // In a text area 300 pixels wide the position lands at most 100 pixels in, so some of what
    // precedes it is seen too.
    first_visible_ = StartFor(position, width / 3);
  } else {
    VisibleLayout();
    const QRect character = CharacterRect(position);
    if (position > layout_start_ + layout_length_ ||
        (layout_right_to_left_ ? character.left() < TextRect().left()
                               : character.right() > TextRect().right())) {
      first_visible_ = StartFor(position, width - 1);
    }
  }
  InvalidateLayout();
  update();
}

QRect TUpperEdit::CaretRect() const {
  const QTextLayout& layout = VisibleLayout();
  const qsizetype at = control_.Cursor() - layout_start_;
  // Outside the slice there is no caret to place. The empty rectangle makes the blink's repaint do
  // nothing and sends the input method query to its fallback.
  if (at < 0 || at > layout_length_) return QRect();
  const QPointF origin = LayoutOrigin();
  const QTextLine line = layout.lineAt(0);
  const qreal x = line.cursorToX(static_cast<int>(at) + (preedit_.isEmpty() ? 0 : preedit_cursor_));
  const QFontMetrics metrics(font());
  const QRect area = TextRect();
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  // Three pixels wide, beginning one pixel before the caret's place, so a blink repaints this
  // strip instead of the whole field.
  return QRect(static_cast<int>(origin.x() + x) - 1, top, 3, metrics.height());
}

QRect TUpperEdit::CharacterRect(qsizetype position) const {
  const QTextLayout& layout = VisibleLayout();
  const qsizetype at = position - layout_start_;
  // The end of the slice is excluded here, unlike in CaretRect(): a caret can stand behind the
  // last character, but no character does.
  if (at < 0 || at >= layout_length_) return QRect();
  const QTextLine line = layout.lineAt(0);
  const QPointF origin = LayoutOrigin();
  // In a right-to-left run the next position lies to the left.
  const qreal x0 = line.cursorToX(static_cast<int>(at));
  const qreal x1 = line.cursorToX(static_cast<int>(at + 1));
  const qreal left = std::min(x0, x1);
  const qreal right = std::max(x0, x1);
  const QFontMetrics metrics(font());
  const QRect area = TextRect();
  const int top = area.y() + (area.height() - metrics.height() + 1) / 2;
  // A QRect built from two points includes both corners, hence the - 1: edges at 10 and 18 give
  // the pixels 10 to 17, a width of 8.
  return QRect(QPoint(static_cast<int>(origin.x() + left), top),
               QPoint(static_cast<int>(origin.x() + right) - 1, top + metrics.height() - 1));
}

qsizetype TUpperEdit::PositionAt(const QPoint& point) const {
  const QTextLayout& layout = VisibleLayout();
  const QPointF origin = LayoutOrigin();
  // Just the x of the point counts, so a press above or below the line still finds the nearest
  // boundary.
  qsizetype at =
      layout.lineAt(0).xToCursor(point.x() - origin.x(), QTextLine::CursorBetweenCharacters);
  // Layout positions behind the cursor include the composition and text positions do not. With the
  // cursor at 3 in the slice and a composition of 4, layout position 9 becomes 5, while 5, inside
  // the composition, becomes 3.
  if (!preedit_.isEmpty()) {
    const qsizetype preedit_at = control_.Cursor() - layout_start_;
    if (at > preedit_at + preedit_.size()) {
      at -= preedit_.size();
    } else if (at > preedit_at) {
      at = preedit_at;
    }
  }
  return control_.Snap(layout_start_ + std::clamp<qsizetype>(at, 0, layout_length_));
}

bool TUpperEdit::ShowsSelection() const {
  // A menu opened from the keyboard takes the focus for a while; the
  // selection it acts on stays in sight.
  // While the window is inactive the field it will give the focus back to
  // keeps showing its selection, in the inactive colours.
  return hasFocus() || QApplication::activePopupWidget() != nullptr ||
         qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr ||
         (!isActiveWindow() && window()->focusWidget() == this);
}
void TUpperEdit::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QStyleOptionFrame option;
  InitStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect area = TextRect();
  // The slice is often wider than the area, and for a right-to-left paragraph the origin can lie
  // left of it; the clip keeps that text off the frame.
  painter.setClipRect(area);
  const QTextLayout& layout = VisibleLayout();
  const QPointF origin = LayoutOrigin();
  QList<QTextLayout::FormatRange> selections;
  // The ranges below do not count a composition's characters, so the selection is drawn just when
  // there is no composition.
  if (hasSelectedText() && preedit_.isEmpty() && ShowsSelection()) {
    // Cuts the selection to the slice and shifts it to layout positions. A selection from 10 to
    // 500 in a slice that starts at 100 and holds 232 characters gives 0 to 232; one wholly
    // outside gives an empty range and is left out.
    const qsizetype from =
        std::max(std::min(control_.Cursor(), control_.Anchor()), layout_start_) - layout_start_;
    const qsizetype to =
        std::min(std::max(control_.Cursor(), control_.Anchor()), layout_start_ + layout_length_) -
        layout_start_;
    if (to > from) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(from);
      range.length = static_cast<int>(to - from);
      const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
      range.format.setBackground(palette().brush(group, QPalette::Highlight));
      range.format.setForeground(palette().brush(group, QPalette::HighlightedText));
      selections.append(range);
    }
  }
  painter.setPen(palette().color(QPalette::Text));
  layout.draw(&painter, origin, selections, area);
  // The read-only field shows its caret too: a selection made from the
  // keyboard starts where it stands.
  const int caret_width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  // The cursor may have been scrolled out of the slice by ShowPosition(), so its place is tested
  // before it is drawn.
  const qsizetype at = control_.Cursor() - layout_start_;
  if (hasFocus() && caret_on_ && at >= 0 && at <= layout_length_) {
    layout.drawCursor(&painter, origin,
                      static_cast<int>(at) + (preedit_.isEmpty() ? 0 : preedit_cursor_),
                      caret_width);
  }
  // Where a drop would go.
  const qsizetype drop = drop_at_ - layout_start_;
  if (drop_at_ >= 0 && drop >= 0 && drop <= layout_length_) {
    layout.drawCursor(&painter, origin, static_cast<int>(drop), caret_width);
  }
}

void TUpperEdit::StartBlinking() {
  caret_on_ = true;
  blinks_left_ = 0;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // The platform gives 0 for a caret that does not blink. Half of anything below 2 would be a
  // timer of 0 ms, firing without pause, so the caret then simply stays on.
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
  // Three timers share this handler and are told apart by id; any other id belongs to the base
  // class.
  if (event->timerId() == blink_.timerId()) {
    caret_on_ = !caret_on_;
    // Left alone for a while, the caret stops blinking where it is seen, and
    // the idle window does nothing at all.
    if (caret_on_ && --blinks_left_ <= 0) blink_.stop();
    update(CaretRect());
  } else if (event->timerId() == triple_click_.timerId()) {
    // These timers repeat until stopped, so the first tick closes the time in which a further
    // press counts as a triple click.
    triple_click_.stop();
  } else if (event->timerId() == drag_scroll_.timerId()) {
    // A pointer held still beyond the edge sends no move events, so the timer repeats the last
    // point and the view keeps scrolling.
    DragTo(drag_point_);
  } else {
    QWidget::timerEvent(event);
  }
}

QSize TUpperEdit::sizeHint() const {
  // Applies a pending style first, as it may change the font measured here.
  ensurePolished();
  const QFontMetrics metrics(font());
  const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
  // Room for 17 letters x: at 8 pixels each, 17 * 8 + 2 * 2 = 140, before the style adds its
  // frame.
  const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize TUpperEdit::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(font());
  const int height = metrics.height() + 2 * kVerticalMargin;
  // The smallest field still holds the widest character of the font.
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
    // An accepted override makes Qt deliver the key as an ordinary key press instead of trying the
    // window's shortcuts with it. What is left unaccepted can still arrive as a key press when no
    // shortcut takes it.
    if (ClaimsKey(*key, isReadOnly())) key->accept();
  }
  return QWidget::event(event);
}

void TUpperEdit::keyPressEvent(QKeyEvent* event) {
  // Compared after the key has acted, so a key that leaves the selection as it was, such as copy,
  // does not take over the X11 selection again.
  const qsizetype old_cursor = control_.Cursor();
  const qsizetype old_anchor = control_.Anchor();
  KeyPress(event);
  // A selection made from the keyboard is the X11 selection, as one made
  // with the mouse.
  if ((control_.Cursor() != old_cursor || control_.Anchor() != old_anchor) && hasSelectedText() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    CopyTo(QClipboard::Selection);
  }
}

void TUpperEdit::KeyPress(QKeyEvent* event) {
  const KeyAction action = LookUpKey(*event, isReadOnly());
  const bool mark = action.mark;
  switch (action.command) {
    case KeyCommand::none:
      // An ignored key press goes on to the parent widget.
      event->ignore();
      return;
    case KeyCommand::cut:
      cut();
      break;
    case KeyCommand::copy:
      copy();
      break;
    case KeyCommand::paste:
      PasteFrom(QClipboard::Clipboard);
      break;
    case KeyCommand::undo:
      undo();
      break;
    case KeyCommand::redo:
      redo();
      break;
    case KeyCommand::select_all:
      selectAll();
      break;
    case KeyCommand::left:
      Apply(Edit().Left(mark));
      break;
    case KeyCommand::right:
      Apply(Edit().Right(mark));
      break;
    case KeyCommand::word_left:
      Apply(Edit().WordLeft(mark));
      break;
    case KeyCommand::word_right:
      Apply(Edit().WordRight(mark));
      break;
    case KeyCommand::home:
      Apply(Edit().Home(mark));
      break;
    case KeyCommand::end:
      Apply(Edit().End(mark));
      break;
    case KeyCommand::backspace:
      Apply(Edit().Backspace());
      break;
    case KeyCommand::del:
      Apply(Edit().Delete());
      break;
    case KeyCommand::delete_word_back:
      Apply(Edit().DeleteWordBack());
      break;
    case KeyCommand::delete_word_forward:
      Apply(Edit().DeleteWordForward());
      break;
    case KeyCommand::delete_to_end:
    case KeyCommand::delete_line:
      // What these keys remove goes to the clipboard, as in the platform's
      // other fields.
      if (!isReadOnly()) {
        const qsizetype from = action.command == KeyCommand::delete_line ? 0
                               : hasSelectedText()                       ? control_.SelectionStart()
                                                                         : control_.Cursor();
        // With nothing behind the start there is nothing to take, and the clipboard keeps what it
        // holds. The text is read here because the deletion follows.
        if (from < control_.Text().size()) {
          QGuiApplication::clipboard()->setText(control_.Text().mid(from));
        }
        Apply(action.command == KeyCommand::delete_line ? Edit().DeleteLine()
                                                        : Edit().DeleteToEnd());
      }
      break;
    case KeyCommand::type:
      Apply(Edit().Type(event->text()));
      break;
  }
  // Accepted even when the command changed nothing, as with a letter beyond the limit or Delete at
  // the end of the text, so the key does not reach the parent and act there.
  event->accept();
}

void TUpperEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  // The commit goes first, because its replacement is counted from the cursor and the new
  // composition is then placed at the cursor it leaves behind. An event without a commit passes
  // through here as well.
  Apply(
      Edit().Commit(event->commitString(), event->replacementStart(), event->replacementLength()));
  preedit_ = event->preeditString();
  // Without a cursor attribute the caret stands at the end of the composition; an attribute is
  // held within the composition's length.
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
      // The input method counts from the start of the surrounding text it was given, so the
      // window's start is added: a window from 100 and a start of 5 select from 105.
      const qsizetype base = SurroundingWindow().first;
      setSelection(static_cast<int>(base + attribute.start), attribute.length);
    }
  }
  // The commit was applied while the former composition was still set, so the layout is dropped
  // and the scrolling done again with the new one.
  InvalidateLayout();
  ScrollToCursor();
  if (hasFocus()) StartBlinking();
  update();
  updateMicroFocus();
  event->accept();
}

std::pair<qsizetype, qsizetype> TUpperEdit::SurroundingWindow() const {
  // With cursor and anchor both at 1000 in a long text the window runs from 744 to 1256. Near the
  // ends of the text it is shorter.
  const qsizetype from =
      control_.Snap(std::min(control_.Cursor(), control_.Anchor()) - kSurroundingWindow);
  const qsizetype to =
      control_.Snap(std::max(control_.Cursor(), control_.Anchor()) + kSurroundingWindow);
  // A selection longer than the window is shown from its cursor end.
  if (to - from > 4 * kSurroundingWindow) {
    // With the anchor at 0 and the cursor at 5000 the span exceeds 4 * 256 = 1024, so the window
    // becomes 4744 to 5256 and the anchor falls outside it.
    return {control_.Snap(control_.Cursor() - kSurroundingWindow),
            control_.Snap(control_.Cursor() + kSurroundingWindow)};
  }
  return {from, to};
}

QVariant TUpperEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Positions and texts answered below refer to this one window, so the input method can use them
  // together. ImAbsolutePosition alone counts from the start of the whole text.
  const auto [from, to] = SurroundingWindow();
  const auto within = [from, to](qsizetype position) {
    // An anchor outside the window is reported at the window's edge: for a window from 4744 to
    // 5256, anchor 0 becomes 0 and cursor 5000 becomes 256.
    return static_cast<int>(std::clamp(position, from, to) - from);
  };
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled() && !control_.ReadOnly();
    case Qt::ImCursorRectangle: {
      const QRect caret = CaretRect();
      // When the caret is outside the slice, a thin rectangle at the left of the text area gives
      // the input method a place for its window.
      return caret.isValid() ? caret : QRect(TextRect().topLeft(), QSize(1, TextRect().height()));
    }
    case Qt::ImAnchorRectangle: {
      const QRect anchor = CharacterRect(control_.Anchor());
      return anchor.isValid() ? anchor : CaretRect();
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return within(control_.Cursor());
    case Qt::ImAnchorPosition:
      return within(control_.Anchor());
    case Qt::ImSurroundingText:
      return control_.Text().mid(from, to - from);
    case Qt::ImCurrentSelection: {
      // Clipped to the window, so the text returned agrees with the positions given for cursor and
      // anchor.
      const qsizetype start = std::clamp(std::min(control_.Cursor(), control_.Anchor()), from, to);
      const qsizetype stop = std::clamp(std::max(control_.Cursor(), control_.Anchor()), from, to);
      return control_.Text().mid(start, stop - start);
    }
    case Qt::ImTextBeforeCursor:
      return control_.Text().mid(from, control_.Cursor() - from);
    case Qt::ImTextAfterCursor:
      return control_.Text().mid(control_.Cursor(), to - control_.Cursor());
    case Qt::ImAbsolutePosition:
      return static_cast<qlonglong>(control_.Cursor());
    case Qt::ImMaximumTextLength:
      // An empty variant says that there is no limit; a plain 0 could be read as a field that
      // takes nothing.
      return control_.Limit() > 0 ? QVariant(control_.Limit()) : QVariant();
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhPreferUppercase);
    case Qt::ImReadOnly:
      return control_.ReadOnly();
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void TUpperEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Ends the composition before the point is turned into a position, so the press is meant for
  // text that is really in the control.
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
  const QPoint point = event->position().toPoint();
  dragging_words_ = false;
  // Qt delivers the second press as a double click, which starts this timer. A further press close
  // by and in time is the third one and selects the whole text.
  if (triple_click_.isActive() &&
      (point - triple_click_point_).manhattanLength() < QApplication::startDragDistance()) {
    triple_click_.stop();
    selectAll();
    // Moving the pointer with the button still down must not shrink the selection just made.
    dragging_ = false;
    return;
  }
  Apply(Edit().MoveTo(PositionAt(point), event->modifiers().testFlag(Qt::ShiftModifier)));
  dragging_ = true;
}

void TUpperEdit::DragTo(const QPoint& point) {
  const QRect area = TextRect();
  qsizetype position = 0;
  // Beyond the edges the view scrolls, the faster the farther the pointer:
  // beyond the edge where the text starts (the right one in a right-to-left
  // paragraph) towards its start, beyond the other towards its end.
  VisibleLayout();
  // The direction is taken from the layout, which the call above has brought up to date.
  const bool rtl = layout_right_to_left_;
  const int beyond_start = rtl ? point.x() - area.right() : area.left() - point.x();
  const int beyond_end = rtl ? area.left() - point.x() : point.x() - area.right();
  if (beyond_start > 0) {
    position = first_visible_;
    // 20 pixels beyond the edge give 1 + 20 / 8 = 3 clusters for each call. The count starts from
    // the first visible character, so the cursor lands outside the view and Apply() scrolls to it.
    const int steps = 1 + beyond_start / kDragScrollPixelsPerStep;
    for (int i = 0; i < steps; ++i) position = control_.PreviousPosition(position);
  } else if (beyond_end > 0) {
    // Starts from the last position in view and goes on from there, which again puts the cursor
    // out of view.
    position = PositionAt(QPoint(rtl ? area.left() : area.right(), point.y()));
    const int steps = 1 + beyond_end / kDragScrollPixelsPerStep;
    for (int i = 0; i < steps; ++i) position = control_.NextPosition(position);
  } else {
    position = PositionAt(point);
  }
  if (dragging_words_) {
    // After a double click the selection grows by whole words.
    const auto [start, end] = control_.WordAt(position);
    // The anchor changes sides so that the double-clicked word stays selected. With that word at 4
    // to 7, dragging to a word at 0 to 3 gives anchor 7 and cursor 0; dragging to one at 8 to 11
    // gives anchor 4 and cursor 11.
    if (position < drag_word_.first) {
      Apply(Edit().Select(drag_word_.second, start));
    } else {
      Apply(Edit().Select(drag_word_.first, std::max(end, drag_word_.second)));
    }
  } else {
    Apply(Edit().MoveTo(position, true));
  }
}

void TUpperEdit::mouseMoveEvent(QMouseEvent* event) {
  // A move counts just after a press that this field took as the start of a drag.
  if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  drag_point_ = event->position().toPoint();
  DragTo(drag_point_);
  const QRect area = TextRect();
  if (drag_point_.x() < area.left() || drag_point_.x() > area.right()) {
    // Not started again while it runs, since each move would otherwise put off the next tick.
    if (!drag_scroll_.isActive()) drag_scroll_.start(kDragScrollMs, this);
  } else {
    drag_scroll_.stop();
  }
}

void TUpperEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    dragging_words_ = false;
    drag_scroll_.stop();
    // Covers what a drag, a Shift press or a triple click selected; without a selection the X11
    // selection is left as it is.
    if (hasSelectedText() && QGuiApplication::clipboard()->supportsSelection()) {
      CopyTo(QClipboard::Selection);
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    // The context menu opens when the right button is released.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, event->position().toPoint(),
                           event->globalPosition().toPoint(), event->modifiers());
    // sendEvent() returns after the delivery, so an event on the stack is enough.
    // contextMenuEvent() ignores it, and it goes on to the parent.
    QCoreApplication::sendEvent(this, &menu);
    return;
  }
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    // The X11 selection goes in where the button was pressed, once it has
    // come.
    if (!isReadOnly()) {
      // Worked out now and carried by value, because the view may have scrolled before the text
      // arrives.
      const qsizetype at = PositionAt(event->position().toPoint());
      zembra::ui::ClipboardReader::Instance().Read(QClipboard::Selection, this,
                                                   [this, at](const QString& text) {
                                                     // Asked again, as the field may have become
                                                     // read-only between the request and the text.
                                                     if (isReadOnly()) return;
                                                     // Moving without mark drops the selection first, so
                                                     // the text goes in at the point instead of replacing
                                                     // what was selected.
                                                     Apply(Edit().MoveTo(at, false));
                                                     Apply(Edit().Insert(text));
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
  const auto [start, end] = control_.WordAt(PositionAt(event->position().toPoint()));
  Apply(Edit().Select(start, end));
  dragging_ = true;
  dragging_words_ = true;
  // Remembered for DragTo(), which keeps this word selected while the drag goes either way.
  drag_word_ = {start, end};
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
    // A click brings the focus for another reason and leaves the selection to mousePressEvent().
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
  // Called on the control directly: with mark set, cursor and anchor stay where they are, so the
  // record has nothing for Apply().
  control_.MoveTo(control_.Cursor(), true);  // ends a run of typing
  dragging_ = false;
  dragging_words_ = false;
  // The release may go elsewhere once the focus is gone; a timer left running would go on moving
  // the selection.
  drag_scroll_.stop();
  QWidget::focusOutEvent(event);
  update();
}

void TUpperEdit::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
      // A new font or style changes the character widths and the text area, so the old
      // measurements no longer hold. The size hints depend on them as well, hence
      // updateGeometry().
      InvalidateLayout();
      ScrollToCursor();
      updateGeometry();
      update();
      break;
    case QEvent::ActivationChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
      // These change colours and not measurements, so the layout can stay.
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

void TUpperEdit::resizeEvent(QResizeEvent* event) {
  // The length of the slice follows the width of the text area, so a wider field may need more
  // characters than the cached layout holds.
  InvalidateLayout();
  ScrollToCursor();
  QWidget::resizeEvent(event);
}

// The field has no menu of its own: the event goes on to its window.
void TUpperEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->ignore();
}

void TUpperEdit::dragEnterEvent(QDragEnterEvent* event) {
  // When this event is not accepted, Qt sends no move events for the drag, so no drop mark appears
  // either.
  if (!isReadOnly() && event->mimeData()->hasText()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TUpperEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (isReadOnly() || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  const qsizetype at = PositionAt(event->position().toPoint());
  // paintEvent() draws the drop mark here. The callback below takes the position by value, and
  // each move registers it anew with the latest one.
  drop_at_ = at;
  update();
  event->acceptProposedAction();
  // A drop from another program comes this way, once its text has come.
  zembra::ui::ClipboardReader::Instance().SetDropTarget(
      this, window()->windowHandle(), [this, at](const QString& text) { DropText(at, text); });
}

void TUpperEdit::dragLeaveEvent(QDragLeaveEvent* event) {
  zembra::ui::ClipboardReader::Instance().ClearDropTarget(this);
  // -1 means that no drag is over the field and takes the mark away.
  drop_at_ = -1;
  update();
  QWidget::dragLeaveEvent(event);
}

void TUpperEdit::dropEvent(QDropEvent* event) {
  // The callback set by dragMoveEvent() is withdrawn first, whether the drop is then taken or
  // refused.
  zembra::ui::ClipboardReader::Instance().ClearDropTarget(this);
  // Worked out before DropText() takes the focus and moves the cursor, either of which may scroll
  // the view under the point.
  const qsizetype at = PositionAt(event->position().toPoint());
  drop_at_ = -1;
  update();
  if (isReadOnly() || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  DropText(at, UpToNul(event->mimeData()->text()));
}

void TUpperEdit::DropText(qsizetype at, const QString& text) {
  // Both ways of dropping end here, and the callback may run after the field has become read-only.
  if (isReadOnly()) return;
  // The drop is the user's input into this field: it takes the focus, so the
  // field's change converts, and goes in as typing would.
  setFocus(Qt::MouseFocusReason);
  // The mouse reason above keeps focusInEvent() from selecting the whole text, and this move drops
  // an older selection, so the insertion replaces nothing.
  Apply(Edit().MoveTo(at, false));
  Apply(Edit().Insert(text));
}
