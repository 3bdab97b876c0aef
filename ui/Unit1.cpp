#include "Unit1.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QWindow>

#include "anatomy_tips.h"
#include "clipboard_reader.h"
#include "close_rule.h"
#include "edit_commands.h"
#include "error_box.h"
#include "field_entry.h"
#include "field_text.h"
#include "options_menu.h"
#include "settings_file.h"
#include "window_frame.h"

namespace form = zembra::form;
using form::EditCommand;
using form::Field;
using zembra::TPatternWidth;
using zembra::ui::ClipboardReader;
using zembra::ui::TextOffer;

namespace {

std::u16string_view Utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromUtf16(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The items of one row of the edit menu: in the edit menu (from the form
// file) and its twin in the context menu (made from the item), in the rows'
// order.
struct EditItems {
  QAction* TForm1::*item;
  QAction* TForm1::*twin;
};
constexpr EditItems kEditItems[] = {
    {&TForm1::Undo1, &TForm1::Undo2},
    {&TForm1::N8, &TForm1::N10},
    {&TForm1::Cut1, &TForm1::Cut2},
    {&TForm1::Copy1, &TForm1::Copy2},
    {&TForm1::Paste1, &TForm1::Paste2},
    {&TForm1::PasteSpecial1, &TForm1::PasteSpecial2},
    {&TForm1::Delete1, &TForm1::Delete2},
    {&TForm1::N9, &TForm1::N11},
    {&TForm1::SelectAll1, &TForm1::SelectAll2},
};
static_assert(std::size(kEditItems) == form::kEditMenu.size());

// The handler behind a command.
void (TForm1::*HandlerOf(EditCommand command))() {
  switch (command) {
    case EditCommand::undo:
      return &TForm1::Undo1Click;
    case EditCommand::cut:
      return &TForm1::Cut1Click;
    case EditCommand::copy:
      return &TForm1::Copy1Click;
    case EditCommand::paste:
      return &TForm1::Paste1Click;
    case EditCommand::reversed_paste:
      return &TForm1::PasteSpecial1Click;
    case EditCommand::erase:
      return &TForm1::Delete1Click;
    case EditCommand::select_all:
      return &TForm1::SelectAll1Click;
  }
  return nullptr;
}

}  // namespace

void TForm1::BuildEditMenus() {
  for (std::size_t i = 0; i < form::kEditMenu.size(); ++i) {
    const form::EditMenuRow& row = form::kEditMenu[i];
    QAction* item = this->*kEditItems[i].item;
    auto* twin = new QAction(this);
    twin->setObjectName(
        QString::fromLatin1(row.twin.data(), static_cast<qsizetype>(row.twin.size())));
    twin->setSeparator(item->isSeparator());
    twin->setText(item->text());
    twin->setShortcut(item->shortcut());
    twin->setShortcutVisibleInContextMenu(item->isShortcutVisibleInContextMenu());
    this->*kEditItems[i].twin = twin;
    N7->addAction(item);
    PopupMenu1->addAction(twin);
    if (row.command) {
      connect(item, &QAction::triggered, this, Guarded(HandlerOf(*row.command)));
      connect(twin, &QAction::triggered, this, Guarded(HandlerOf(*row.command)));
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

  connect(Edit1, &TUpperEdit::textChanged, this, Guarded(&TForm1::Edit1Change));
  connect(Edit2, &TUpperEdit::textChanged, this, Guarded(&TForm1::Edit2Change));
  connect(ontop1, &QAction::triggered, this, Guarded(&TForm1::ontop1Click));
  connect(space1, &QAction::triggered, this, Guarded(&TForm1::space1Click));
  connect(modefl, &QAction::triggered, this, Guarded(&TForm1::modeflClick));
  connect(modedo, &QAction::triggered, this, Guarded(&TForm1::modedoClick));
  connect(N7, &QMenu::aboutToShow, this, Guarded(&TForm1::N7Click));
  connect(PopupMenu1, &QMenu::aboutToShow, this, Guarded(&TForm1::N7Click));

  // Whether the clipboard holds text is learnt when its owner changes, and
  // the answer may come while a menu is open: the menu follows it.
  connect(&ClipboardReader::Instance(), &ClipboardReader::offerChanged, this, [this] {
    if (N7->isVisible() || PopupMenu1->isVisible()) RunGuarded([this] { N7Click(); });
  });

  ReadDecimalSeparator();

  // The options, applied before the native window exists.
  const form::CheckMarks marks = form::CheckMarksOf(
      settings_path_.isEmpty() ? zembra::LoadOptions() : zembra::LoadOptions(SettingsPath()));
  ontop1->setChecked(marks.ontop1);
  space1->setChecked(marks.space1);
  modefl->setChecked(marks.modefl);
  modedo->setChecked(marks.modedo);
  Edit2->setTypingLimit(form::TypingLimitOf(form::WidthOf(marks)));
  zembra::ui::SetStayOnTop(this, ontop1->isChecked());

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

form::CheckMarks TForm1::Marks() const {
  return {ontop1->isChecked(), space1->isChecked(), modefl->isChecked(), modedo->isChecked()};
}

TPatternWidth TForm1::CurrentWidth() const {
  return form::WidthOf(Marks());
}

void TForm1::Edit1Change() {
  if (Focused(Edit1)) Follow(Field::decimal, Edit1->text());
}

void TForm1::Edit2Change() {
  if (Focused(Edit2)) Follow(Field::hex, Edit2->text());
}

void TForm1::Follow(Field entered, const QString& text) {
  const zembra::FollowingTexts following = form::FollowEntry(
      entered, Utf16(text), CurrentWidth(), space1->isChecked(), decimal_separator_, bytes_);
  if (entered != Field::decimal) Edit1->SetText(zembra::ui::FieldText(following.decimal()));
  if (entered != Field::hex) Edit2->SetText(zembra::ui::FieldText(following.hex()));
  Edit3->SetText(zembra::ui::FieldText(following.memory()));
  ShowAnatomy();
}

void TForm1::ShowAnatomy() {
  // Only a text of the pattern's length can be read; a long paste is not
  // copied again at every keystroke.
  const QString& text = Edit2->text();
  const auto hex = text.size() == zembra::DigitCount(CurrentWidth())
                       ? zembra::ui::SingleByteText(text)
                       : std::nullopt;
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
  zembra::ui::SetStayOnTop(this, ontop1->isChecked());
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
  const bool changed = form::SwitchWidth(
      Edit2->typingLimit(), width, [this](int limit) { Edit2->setTypingLimit(limit); },
      [this](Field field) { EditOf(field)->SetText({}); });
  if (changed) ShowAnatomy();
}

void TForm1::FormClose() {
  const auto options = form::OptionsOf<zembra::TOptions>(Marks());
  if (settings_path_.isEmpty()) {
    zembra::SaveOptions(options);  // makes the configuration folder when needed
  } else {
    zembra::SaveOptions(options, SettingsPath());
  }
}

std::filesystem::path TForm1::SettingsPath() const {
  if (settings_path_.isEmpty()) return zembra::SettingsFilePath();
#if defined(Q_OS_WIN)
  return std::filesystem::path(settings_path_.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(settings_path_).toStdString());
#endif
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A failed save abandons the first close: the window stays as it was.
  const zembra::form::CloseResult result = close_rule_.Close([this] { FormClose(); });
  if (result.box_text) error_display_(QString::fromStdString(*result.box_text));
  event->setAccepted(result.closes);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) centring_.Shown(*this);
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) centring_.Activated(*this);
  return QMainWindow::event(event);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
  QMainWindow::changeEvent(event);
}

void TForm1::ReadDecimalSeparator() {
  decimal_separator_ = zembra::ui::DecimalSeparatorOf(QLocale());
}

TUpperEdit* TForm1::EditOf(Field field) const {
  switch (field) {
    case Field::decimal:
      return Edit1;
    case Field::hex:
      return Edit2;
    case Field::memory:
      return Edit3;
  }
  return nullptr;
}

TUpperEdit* TForm1::FocusedField() const {
  for (TUpperEdit* field : {Edit1, Edit2, Edit3}) {
    if (Focused(field)) return field;
  }
  return nullptr;
}

void TForm1::N7Click() {
  if (const TUpperEdit* field = FocusedField()) {
    const form::FieldState state{field == Edit1   ? Field::decimal
                                 : field == Edit2 ? Field::hex
                                                  : Field::memory,
                                 field->isUndoAvailable(), field->hasSelectedText(),
                                 !field->text().isEmpty(), ClipboardHasText()};
    for (std::size_t i = 0; i < form::kEditMenu.size(); ++i) {
      if (const auto command = form::kEditMenu[i].command) {
        (this->*kEditItems[i].item)->setEnabled(form::CommandEnabled(*command, state));
      }
    }
  }
  // Without a focused field the items keep their flags; the twins follow them.
  for (const EditItems& items : kEditItems) {
    (this->*items.twin)->setEnabled((this->*items.item)->isEnabled());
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

// The clipboard's text replaces the whole text, not only the selection, once
// it has come; a text that does not come leaves the field as it was.
void TForm1::Paste1Click() {
  if (TUpperEdit* field = FocusedField()) {
    const QPointer<TUpperEdit> target(field);
    ClipboardReader::Instance().Read(QClipboard::Clipboard, this,
                                     [this, target](const QString& text) {
                                       if (target.isNull()) return;
                                       target->selectAll();
                                       target->PasteText(text);
                                       Pasted(target);
                                     });
  }
}

// "Maybe" counts as text: an owner that has not said what it holds may still
// give text when asked.
bool TForm1::ClipboardHasText() {
  return ClipboardReader::Instance().Offer() != TextOffer::none;
}

void TForm1::PasteSpecial1Click() {
  if (!ClipboardHasText()) return;
  // Edit2 converts what it is given only if it had the focus when asked.
  const bool converts = Focused(Edit2);
  ClipboardReader::Instance().Read(
      QClipboard::Clipboard, this, [this, converts](const QString& text) {
        RunGuarded([this, &text, converts] {
          const auto reversed = form::ReversedPaste(Utf16(text), CurrentWidth());
          Edit2->SetText(reversed ? FromUtf16(*reversed) : text);
          if (converts) Pasted(Edit2);
        });
      });
}

// A paste lands in the field it was meant for also when the focus has moved
// on while the text was coming; the other fields follow that field then as
// they would have followed it at once. Called only for a field that had the
// focus when the paste was asked for.
void TForm1::Pasted(const TUpperEdit* field) {
  if (Focused(field)) return;  // its change handler has converted
  // The field that has the focus now is written too, and must not convert.
  const QSignalBlocker block1(Edit1);
  const QSignalBlocker block2(Edit2);
  RunGuarded([this, field] {
    if (field == Edit1) Follow(Field::decimal, Edit1->text());
    if (field == Edit2) Follow(Field::hex, Edit2->text());
  });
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
  // F10 goes to the menu bar as on the native platform: the first menu's
  // title is highlighted, no menu opens, the arrows, Enter and the access
  // keys go on from there and Escape goes back to the field. That is the
  // toolkit's own navigation after a tap of Alt, which the menu bar learns
  // from the key events it watches: it is given them. A style without that
  // navigation gets the first menu open instead.
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this;
  // (A key event of a modifier key carries the modifiers from before it:
  // the press says Alt is down, the release that it is up.)
  QKeyEvent alt_down(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
  alt_down.ignore();
  QCoreApplication::sendEvent(focus, &alt_down);
  QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(focus, &alt_up);
  if (MainMenu1->activeAction() == nullptr) MainMenu1->setActiveAction(N1->menuAction());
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
    case QEvent::ContextMenu: {
      // The fields share the context menu in place of their own. The mouse
      // opens it when the right button is released (the field sends that
      // event); the one the platform may send at the press is dropped.
      const auto* menu = static_cast<QContextMenuEvent*>(event);
      if (menu->reason() != QContextMenuEvent::Mouse || !menu->spontaneous()) {
        PopupMenu1->exec(menu->globalPos());
      }
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
