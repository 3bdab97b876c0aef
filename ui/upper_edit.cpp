#include "upper_edit.h"

#include <limits>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace {

// Whether QLineEdit would insert the text of this key event: printable text
// without Ctrl (Ctrl+Alt, AltGr on some keyboards, still types).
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

}  // namespace

TUpperEdit::TUpperEdit(QWidget* parent) : QLineEdit(parent) {
  // Out of reach, so that setText() never cuts; the limit lives in typing_limit_.
  QLineEdit::setMaxLength(std::numeric_limits<int>::max());
  setAcceptDrops(false);
}

QString TUpperEdit::Upper(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      // A letter beyond the first plane; its upper case lies beyond it too,
      // so the pair stays a pair.
      const char32_t point = QChar::surrogateToUcs4(c, text.at(i + 1));
      const char32_t upper = QChar::isLower(point) ? QChar::toUpper(point) : point;
      if (upper != point && QChar::requiresSurrogates(upper)) {
        text[i] = QChar(QChar::highSurrogate(upper));
        text[i + 1] = QChar(QChar::lowSurrogate(upper));
      }
      ++i;
    } else if (c.isLower()) {
      text[i] = c.toUpper();
    }
  }
  return text;
}

void TUpperEdit::SetText(const QString& text) {
  const QString upper = Upper(text);
  if (upper == this->text()) return;
  setText(upper);
  // setText leaves the caret at the end, scrolled into view; a long value
  // would show only its last digits.
  setCursorPosition(0);
}

QString TUpperEdit::ClipboardText(QClipboard::Mode mode) {
  QString text = QGuiApplication::clipboard()->text(mode);
  const qsizetype end = text.indexOf(QChar(u'\0'));
  if (end >= 0) text.truncate(end);
  return text;
}

void TUpperEdit::DeleteSelection() {
  // del() would remove the character after the caret.
  if (hasSelectedText()) del();
}

qsizetype TUpperEdit::Room() const {
  if (typing_limit_ == 0) return std::numeric_limits<qsizetype>::max();
  const qsizetype kept = text().size() - selectedText().size();
  return kept >= typing_limit_ ? 0 : typing_limit_ - kept;
}

void TUpperEdit::InsertTyped(const QString& text) {
  if (isReadOnly()) return;
  const QString piece = Upper(text).left(Room());
  // Nothing fits and nothing is replaced: the text stays, and no change is
  // announced (the line edit would announce one all the same).
  if (piece.isEmpty() && !hasSelectedText()) return;
  insert(piece);
}

void TUpperEdit::PasteFrom(QClipboard::Mode mode) {
  const QString clip = ClipboardText(mode);
  if (!clip.isEmpty() || hasSelectedText()) InsertTyped(clip);
}

void TUpperEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (!isReadOnly()) PasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  if (!isReadOnly() && IsTyping(*event)) {
    const QString typed = event->text();
    const QString upper = Upper(typed);
    if (Room() < upper.size()) {
      event->accept();  // refused, as a full field refuses a key
      return;
    }
    if (upper != typed) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                     event->nativeVirtualKey(), event->nativeModifiers(), upper,
                     event->isAutoRepeat(), static_cast<quint16>(event->count()));
      QLineEdit::keyPressEvent(&copy);
      event->setAccepted(copy.isAccepted());
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TUpperEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (isReadOnly() || commit.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  const QString fitted = Upper(commit).left(Room());
  if (fitted == commit) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent copy(event->preeditString(), event->attributes());
  copy.setCommitString(fitted, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&copy);
  event->setAccepted(copy.isAccepted());
}

void TUpperEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    if (!isReadOnly()) {
      deselect();
      InsertTyped(ClipboardText(QClipboard::Selection));
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}
