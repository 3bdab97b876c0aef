#include "Unit1.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "anatomy_tips.h"
#include "error_box.h"
#include "field_model.h"
#include "field_text.h"
#include "settings_file.h"
#include "window_frame.h"

using zembra::FieldSource;
using zembra::TPatternWidth;
using zembra::ui::FieldText;
using zembra::ui::SingleByteText;

namespace {

// The clipboard holds something the system offers as plain text. Asks the
// clipboard's owner, so it may wait for another program.
bool AskClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  return data != nullptr && data->hasText();
}

// The reversed paste of a clipboard text. A text with a character that has no
// single byte cannot be a memory dump; it is pasted as it is.
QString ReversedPaste(const QString& text, TPatternWidth width) {
  // Only a text of exactly the pattern's digits, blanks aside, is reversed;
  // any other is pasted as it is, without a copy.
  qsizetype kept = 0;
  for (const QChar c : text) kept += c != u' ' ? 1 : 0;
  if (kept != zembra::DigitCount(width)) return text;
  const auto bytes = SingleByteText(text);
  return bytes ? FieldText(zembra::ReversedPasteText(*bytes, width)) : text;
}

// What the edit commands' enable rules look at: the focused field and the
// clipboard.
struct FieldState {
  bool editable;   // not the read-only memory-order field
  bool hex_field;  // the field the reversed paste writes
  bool can_undo;
  bool selected;
  bool has_text;
  bool clipboard_text;
};

// One row of the edit menu and its twin in the context menu.
struct EditCommand {
  QAction* TForm1::*item;  // in the edit menu, from the form file
  QAction* TForm1::*twin;  // in the context menu, made from the item
  const char* twin_name;
  void (TForm1::*handler)();             // null for a separator
  bool (*enabled)(const FieldState& f);  // null for a separator
};

// The edit menu and the context menu, top to bottom.
constexpr EditCommand kEditCommands[] = {
    {&TForm1::Undo1, &TForm1::Undo2, "Undo2", &TForm1::Undo1Click,
     [](const FieldState& f) { return f.editable && f.can_undo; }},
    {&TForm1::N8, &TForm1::N10, "N10", nullptr, nullptr},
    {&TForm1::Cut1, &TForm1::Cut2, "Cut2", &TForm1::Cut1Click,
     [](const FieldState& f) { return f.editable && f.selected; }},
    {&TForm1::Copy1, &TForm1::Copy2, "Copy2", &TForm1::Copy1Click,
     [](const FieldState& f) { return f.selected; }},
    {&TForm1::Paste1, &TForm1::Paste2, "Paste2", &TForm1::Paste1Click,
     [](const FieldState& f) { return f.editable && f.clipboard_text; }},
    {&TForm1::PasteSpecial1, &TForm1::PasteSpecial2, "PasteSpecial2", &TForm1::PasteSpecial1Click,
     [](const FieldState& f) { return f.hex_field && f.clipboard_text; }},
    {&TForm1::Delete1, &TForm1::Delete2, "Delete2", &TForm1::Delete1Click,
     [](const FieldState& f) { return f.editable && f.selected; }},
    {&TForm1::N9, &TForm1::N11, "N11", nullptr, nullptr},
    {&TForm1::SelectAll1, &TForm1::SelectAll2, "SelectAll2", &TForm1::SelectAll1Click,
     [](const FieldState& f) { return f.has_text; }},
};

}  // namespace

void TForm1::BuildEditMenus() {
  for (const EditCommand& command : kEditCommands) {
    QAction* item = this->*command.item;
    auto* twin = new QAction(this);
    twin->setObjectName(QString::fromLatin1(command.twin_name));
    twin->setSeparator(item->isSeparator());
    twin->setText(item->text());
    twin->setShortcut(item->shortcut());
    twin->setShortcutVisibleInContextMenu(item->isShortcutVisibleInContextMenu());
    this->*command.twin = twin;
    N7->addAction(item);
    PopupMenu1->addAction(twin);
    if (command.handler != nullptr) {
      connect(item, &QAction::triggered, this, Guarded(command.handler));
      connect(twin, &QAction::triggered, this, Guarded(command.handler));
    }
  }
}

TForm1::TForm1(QWidget* owner, const QString& settings_path)
    : QMainWindow(owner),
      settings_path_(settings_path),
      error_display_([this](const QString& text) { zembra::ui::ShowErrorBox(this, text); }) {
  zembra::ui::InstallFontSubstitutes();
  setupUi(this);
  setWindowFlags(zembra::ui::kFrameFlags);

  // The client area below the menu bar has a fixed size.
  ClientArea->setFixedSize(zembra::ui::kClientSize);
  setFixedSize(zembra::ui::kClientSize + QSize(0, MainMenu1->sizeHint().height()));

  // The read-only field shows the system's button face.
  QPalette read_only = Edit3->palette();
  read_only.setColor(QPalette::Base, read_only.color(QPalette::Button));
  Edit3->setPalette(read_only);

  BuildEditMenus();

  for (TUpperEdit* field : {Edit1, Edit2, Edit3}) field->installEventFilter(this);

  // Screen readers name each field by its label's caption.
  Edit1->setAccessibleName(Label1->text());
  Edit1->setAccessibleDescription(QStringLiteral("値を10進数で表した文字列"));
  Edit2->setAccessibleName(Label2->text());
  Edit2->setAccessibleDescription(
      QStringLiteral("IEEE 754 のビットパターン、16進数で上位の桁から"));
  Edit3->setAccessibleName(Label3->text());
  Edit3->setAccessibleDescription(
      QStringLiteral("パターンのバイト列、リトルエンディアンのメモリ上の順序、読み取り専用"));

  connect(Edit1, &TUpperEdit::textChanged, this, Guarded(&TForm1::Edit1Change));
  connect(Edit2, &TUpperEdit::textChanged, this, Guarded(&TForm1::Edit2Change));
  connect(ontop1, &QAction::triggered, this, Guarded(&TForm1::ontop1Click));
  connect(space1, &QAction::triggered, this, Guarded(&TForm1::space1Click));
  connect(modefl, &QAction::triggered, this, Guarded(&TForm1::modeflClick));
  connect(modedo, &QAction::triggered, this, Guarded(&TForm1::modedoClick));
  connect(N7, &QMenu::aboutToShow, this, Guarded(&TForm1::N7Click));
  connect(PopupMenu1, &QMenu::aboutToShow, this, Guarded(&TForm1::N7Click));

  // Whether the clipboard holds text is asked when it changes, not when a
  // menu or a shortcut needs it: a program that owns the clipboard and does
  // not answer then holds up no command but the paste itself.
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) clipboard_has_text_ = AskClipboardHasText();
  });

  ReadDecimalSeparator();

  // The options, applied before the native window exists.
  const zembra::TOptions options = zembra::LoadOptions(SettingsPath());
  ontop1->setChecked(options.OnTop);
  space1->setChecked(options.SpaceSeparated);
  modefl->setChecked(options.Width == TPatternWidth::pw32);
  modedo->setChecked(!modefl->isChecked());
  if (modedo->isChecked()) Edit2->setTypingLimit(zembra::DigitCount(TPatternWidth::pw64));
  ApplyStayOnTop(ontop1->isChecked());

  Edit1->setFocus(Qt::OtherFocusReason);
}

bool TForm1::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    error_display_(zembra::ui::ErrorBoxText(error.what()));
    return false;
  }
}

bool TForm1::Focused(const QWidget* field) const {
  const QWidget* focus = focusWidget();
  if (focus == MainMenu1) focus = last_field_;
  return focus == field;
}

TPatternWidth TForm1::CurrentWidth() const {
  return modefl->isChecked() ? TPatternWidth::pw32 : TPatternWidth::pw64;
}

void TForm1::Edit1Change() {
  if (Focused(Edit1)) Follow(FieldSource::decimal, Edit1->text());
}

void TForm1::Edit2Change() {
  if (Focused(Edit2)) Follow(FieldSource::hex, Edit2->text());
}

void TForm1::Follow(FieldSource entered, const QString& text) {
  const TPatternWidth width = CurrentWidth();
  const bool spaced = space1->isChecked();
  // Only what can convert is copied as single bytes: a decimal text is
  // refused at its first character no number holds, a hexadecimal text of
  // the wrong length at once; a character that has no single byte belongs to
  // no number and no pattern.
  bool readable = false;
  zembra::ConvertError refusal = zembra::ConvertError::not_a_number;
  if (entered == FieldSource::decimal) {
    readable = zembra::ui::DecimalBytesInto(text, decimal_separator_, bytes_);
  } else if (text.size() == zembra::DigitCount(width)) {
    if (auto hex = SingleByteText(text)) {
      bytes_ = std::move(*hex);
      readable = true;
    }
  } else {
    refusal = zembra::ConvertError::wrong_length;
  }
  const zembra::FollowingTexts following =
      readable ? zembra::FollowFieldText(entered, bytes_, width, spaced, decimal_separator_)
               : zembra::FollowReading(entered, {0, refusal}, width, spaced);
  if (entered != FieldSource::decimal) Edit1->SetText(FieldText(following.decimal()));
  if (entered != FieldSource::hex) Edit2->SetText(FieldText(following.hex()));
  Edit3->SetText(FieldText(following.memory()));
  ShowAnatomy();
}

void TForm1::ShowAnatomy() {
  // Only a text of the pattern's length can be read; a long paste is not
  // copied again at every keystroke.
  const QString& text = Edit2->text();
  const auto hex =
      text.size() == zembra::DigitCount(CurrentWidth()) ? SingleByteText(text) : std::nullopt;
  const auto tips = hex ? zembra::ui::ExplainHexText(*hex, CurrentWidth()) : std::nullopt;
  const auto show = [&tips](TUpperEdit* field, std::string zembra::ui::AnatomyTips::*tip) {
    field->setToolTip(tips && !field->text().isEmpty() ? QString::fromStdString((*tips).*tip)
                                                       : QString());
  };
  show(Edit1, &zembra::ui::AnatomyTips::decimal);
  show(Edit2, &zembra::ui::AnatomyTips::hex);
  show(Edit3, &zembra::ui::AnatomyTips::memory);
}

// The menu has already turned the check mark over when these run.
void TForm1::ontop1Click() {
  ApplyStayOnTop(ontop1->isChecked());
}

// The check mark is the option; the next memory-order text follows it.
void TForm1::space1Click() {}

void TForm1::modeflClick() {
  SetWidth(TPatternWidth::pw32);
}

void TForm1::modedoClick() {
  SetWidth(TPatternWidth::pw64);
}

// Edit2's limit tells the width in force before the click: the check marks
// already show the new one.
void TForm1::SetWidth(TPatternWidth width) {
  const int digits = zembra::DigitCount(width);
  if (Edit2->typingLimit() == digits) return;
  Edit2->setTypingLimit(digits);
  Edit1->SetText({});
  Edit2->SetText({});
  Edit3->SetText({});
  ShowAnatomy();
}

void TForm1::FormClose() {
  zembra::TOptions options;
  options.OnTop = ontop1->isChecked();
  options.SpaceSeparated = space1->isChecked();
  options.Width = modefl->isChecked() ? TPatternWidth::pw32 : TPatternWidth::pw64;
  zembra::SaveOptions(options, SettingsPath());
}

QString TForm1::SettingsPath() const {
  return settings_path_.isEmpty() ? zembra::SettingsFilePath() : settings_path_;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A failed save abandons the close: the window stays as it was.
  event->setAccepted(RunGuarded([this] { FormClose(); }));
}

void TForm1::ApplyStayOnTop(bool on_top) {
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
  if (flags == windowFlags()) return;
  if (QWindow* native = windowHandle()) {
    // In place: QWidget::setWindowFlags would hide and re-create the window.
    overrideWindowFlags(flags);
    native->setFlags(flags);
  } else {
    setWindowFlags(flags);
  }
}

void TForm1::CentreOnPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  centred_outer_size_ = frameGeometry().size();
  move(zembra::ui::CentredTopLeft(screen->geometry(), centred_outer_size_));
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!centred_ && !event->spontaneous()) {
    centred_ = true;
    CentreOnPrimaryScreen();
  }
}

bool TForm1::event(QEvent* event) {
  // The frame is known only once the window manager has framed the window;
  // if it changed the outer size the first centring assumed, centre again.
  if (event->type() == QEvent::WindowActivate && centred_ && centred_outer_size_.isValid() &&
      frameGeometry().size() != centred_outer_size_) {
    CentreOnPrimaryScreen();
    centred_outer_size_ = QSize();  // once
  } else if (event->type() == QEvent::WindowActivate) {
    centred_outer_size_ = QSize();
  }
  return QMainWindow::event(event);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
  QMainWindow::changeEvent(event);
}

void TForm1::ReadDecimalSeparator() {
  decimal_separator_ = zembra::ui::DecimalSeparatorOf(QLocale());
}

TUpperEdit* TForm1::FocusedField() const {
  for (TUpperEdit* field : {Edit1, Edit2, Edit3}) {
    if (Focused(field)) return field;
  }
  return nullptr;
}

void TForm1::N7Click() {
  if (const TUpperEdit* field = FocusedField()) {
    const FieldState state{field != Edit3,           field == Edit2,
                           field->isUndoAvailable(), field->hasSelectedText(),
                           !field->text().isEmpty(), ClipboardHasText()};
    for (const EditCommand& command : kEditCommands) {
      if (command.enabled != nullptr) (this->*command.item)->setEnabled(command.enabled(state));
    }
  }
  // Without a focused field the items keep their flags; the twins follow them.
  for (const EditCommand& command : kEditCommands) {
    (this->*command.twin)->setEnabled((this->*command.item)->isEnabled());
  }
}

void TForm1::Undo1Click() {
  if (TUpperEdit* field = FocusedField()) field->undo();
}

void TForm1::Cut1Click() {
  if (TUpperEdit* field = FocusedField()) field->cut();
}

void TForm1::Copy1Click() {
  if (TUpperEdit* field = FocusedField()) field->copy();
}

// The clipboard's text replaces the whole text, not only the selection.
void TForm1::Paste1Click() {
  if (TUpperEdit* field = FocusedField()) {
    field->selectAll();
    field->PasteFrom(QClipboard::Clipboard);
  }
}

bool TForm1::ClipboardHasText() {
  if (!clipboard_has_text_) clipboard_has_text_ = AskClipboardHasText();
  return *clipboard_has_text_;
}

void TForm1::PasteSpecial1Click() {
  if (!ClipboardHasText()) return;
  const QString text = TUpperEdit::ClipboardText(QClipboard::Clipboard);
  Edit2->SetText(ReversedPaste(text, CurrentWidth()));
}

void TForm1::Delete1Click() {
  if (TUpperEdit* field = FocusedField()) field->DeleteSelection();
}

void TForm1::SelectAll1Click() {
  if (TUpperEdit* field = FocusedField()) field->selectAll();
}

QAction* TForm1::ShortcutItem(const QKeySequence& keys) const {
  for (QAction* item : PopupMenu1->actions()) {
    if (!item->shortcut().isEmpty() && item->shortcut() == keys) return item;
  }
  for (const QMenu* menu : {N1, N7}) {
    for (QAction* item : menu->actions()) {
      if (!item->shortcut().isEmpty() && item->shortcut() == keys) return item;
    }
  }
  return nullptr;
}

bool TForm1::TakeShortcut(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  const QKeySequence keys(
      QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key->key())));
  QAction* item = ShortcutItem(keys);
  if (item == nullptr) return false;
  // The field claims these keys for itself through the override; claiming them
  // here keeps the menu's shortcuts from firing and brings the key press to
  // this filter, which uses it up.
  event->accept();
  if (event->type() == QEvent::KeyPress) {
    RunGuarded([this] { N7Click(); });
    if (item->isEnabled()) item->trigger();
  }
  return true;
}

bool TForm1::TakeMenuBarKey(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    return false;
  }
  // F10 goes to the menu bar, as on the native platform: its first menu
  // opens, and the keyboard moves through the menus from there.
  MainMenu1->setActiveAction(N1->menuAction());
  return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      last_field_ = qobject_cast<QWidget*>(watched);
      break;
    case QEvent::FocusOut:
      // The menu bar takes the focus when it is driven from the keyboard (Alt,
      // Alt+E, Escape out of a menu). The field stays the one the commands
      // act on (Focused) and keeps its selection, as it does for a menu
      // opened with the mouse.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
        QFocusEvent kept(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(watched, &kept);
        return true;
      }
      break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      if (TakeShortcut(event)) return true;
      if (event->type() == QEvent::KeyPress && TakeMenuBarKey(event)) return true;
      break;
    case QEvent::ContextMenu:
      // The fields share the context menu in place of their own.
      PopupMenu1->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
