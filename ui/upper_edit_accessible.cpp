/*
 * Gives TUpperEdit widgets an accessible interface for Qt. A factory recognises the widget by its
 * class name and wraps it in an adapter that keeps no copy of the text, cursor or selection, so
 * each query reads the widget afresh. Edits first set the selection or the cursor and then let the
 * widget insert or delete there, so their two steps must stay in that order. Qt uses the adapter
 * only after the install function has registered the factory.
 */
#include "upper_edit_accessible.h"

#include <QAccessibleWidget>

#include "upper_edit.h"

namespace {

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit FieldAccessible(QWidget* widget)
      : QAccessibleWidget(widget, QAccessible::EditableText) {}

  // Qt receives a bare void pointer, so each cast must name the exact base: the bases of this
  // object lie at different addresses, and an uncast pointer would be read as the wrong interface.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    // A read-only field still answers as text, but the editing interface is withheld from it.
    if (type == QAccessible::EditableTextInterface && !field()->isReadOnly()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return field()->text();
    return QAccessibleWidget::text(kind);
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind != QAccessible::Value || field()->isReadOnly()) return;
    // Selecting everything first makes the insertion replace the old text instead of adding at the
    // cursor.
    field()->selectAll();
    field()->InsertTyped(text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    return state;
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // There is one selection at most, with index 0; any other index, or no selection, reports 0 to
    // 0.
    if (index == 0 && field()->hasSelectedText()) {
      *start = field()->selectionStart();
      *end = field()->selectionEnd();
    }
  }
  int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
  // The end is exclusive and the field wants a length: 2 to 5 becomes start 2, length 3. With only
  // one selection, adding one replaces the current one.
  void addSelection(int start, int end) override { field()->setSelection(start, end - start); }
  void removeSelection(int index) override {
    if (index == 0) field()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) field()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return field()->cursorPosition(); }
  void setCursorPosition(int position) override { field()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    return field()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(field()->text().size()); }
  QRect characterRect(int offset) const override {
    // The field answers in its own coordinates, while accessibility works in screen coordinates.
    // An invalid rectangle is not mapped, so it stays recognisable as empty.
    const QRect rect = field()->CharacterRect(offset);
    return rect.isValid() ? QRect(field()->mapToGlobal(rect.topLeft()), rect.size()) : QRect();
  }
  int offsetAtPoint(const QPoint& point) const override {
    return static_cast<int>(field()->PositionAt(field()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int /*end*/) override { field()->ShowPosition(start); }
  // The whole text counts as one run, whatever the offset.
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override {
    field()->setSelection(start, end - start);
    field()->del();
  }
  void insertText(int offset, const QString& text) override {
    field()->setCursorPosition(offset);
    field()->InsertTyped(text);
  }
  void replaceText(int start, int end, const QString& text) override {
    field()->setSelection(start, end - start);
    field()->InsertTyped(text);
  }

 private:
  // The cast is unchecked; it relies on the factory wrapping nothing but widgets that match the
  // class name.
  TUpperEdit* field() const { return static_cast<TUpperEdit*>(widget()); }
};

QAccessibleInterface* FieldFactory(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("TUpperEdit") && object != nullptr && object->isWidgetType()) {
    return new FieldAccessible(static_cast<QWidget*>(object));
  }
  // Null lets Qt go on to its other factories.
  return nullptr;
}

}  // namespace

namespace zembra::ui {

void InstallFieldAccessibility() {
  // The static's initialiser runs at the first call only, so repeated calls do not register the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(FieldFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace zembra::ui
