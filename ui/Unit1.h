// The main window: three linked fields, the options menu, the edit menu and
// the context menu. The window is glue: it reads fields and check marks, calls
// the conversions and writes fields. It keeps no state of its own besides the
// field texts and the check marks; every handler reads them afresh.
//
// The road of one keystroke: with Edit1 focused in 32-bit mode the user types
// the last character of 1.5.
//  1. Edit1's text changes; textChanged runs Edit1Change, whose focus guard
//     lets it go on because Edit1 has the focus.
//  2. It reads the width from the check marks of modefl and modedo (32-bit),
//     space1 and the locale's decimal separator.
//  3. The form logic (form/field_entry.h, over core/include/field_model.h)
//     reads "1.5" and gives the texts the two other fields follow with:
//     "3FC00000" and "0000C03F" ("00 00 C0 3F" while space1 is checked).
//  4. "3FC00000" is written into Edit2. Edit2Change runs inside that write
//     and stops at its focus guard. Then "0000C03F" is written into Edit3.
//  5. Each field's tooltip is written from the anatomy of the pattern Edit2
//     now holds (anatomy_tips.h); none while Edit2 holds no whole pattern.
// Typing into Edit2 takes the mirror road into Edit1 and Edit3. A text that
// does not convert leaves the two other fields empty, silently.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QSize>
#include <QString>

#include "close_rule.h"
#include "field_entry.h"
#include "options_menu.h"
#include "pattern_width.h"
#include "ui_Unit1.h"
#include "window_frame.h"

class QAction;
class QCloseEvent;
class QEvent;
class QKeySequence;
class QShowEvent;

class TForm1 : public QMainWindow, public Ui::TForm1 {
  Q_OBJECT

 public:
  // How an error that escapes a handler is shown; it gets the box's text.
  using ErrorDisplay = std::function<void(const QString& text)>;

  // Builds the window and applies the options read from `settings_path`
  // (zembra::SettingsFilePath() when empty). The native window is not
  // created here: it is created on the first show, with the options in force.
  explicit TForm1(QWidget* owner = nullptr, const QString& settings_path = {});

  void SetErrorDisplay(ErrorDisplay display) { error_display_ = std::move(display); }
  // The settings file: the one given to the constructor, else
  // zembra::SettingsFilePath(), worked out afresh at each call, so a save
  // after the program's folder was moved goes where the program now lies.
  std::filesystem::path SettingsPath() const;
  // The session is ending: a close from now on ends without saving and
  // without an error box.
  void EndSession() noexcept { close_rule_.SessionEnding(); }

  // The context menu's items: the twins of the edit menu's items (from the
  // form file), made by the constructor from the edit commands' table. A twin
  // has its item's caption and shortcut, runs the same handler and is enabled
  // exactly when its item is.
  QAction* Undo2 = nullptr;
  QAction* N10 = nullptr;
  QAction* Cut2 = nullptr;
  QAction* Copy2 = nullptr;
  QAction* Paste2 = nullptr;
  QAction* PasteSpecial2 = nullptr;
  QAction* Delete2 = nullptr;
  QAction* N11 = nullptr;
  QAction* SelectAll2 = nullptr;

  // Handlers. None uses a sender; each reads the fields and check marks.
  void FormClose();  // throws zembra::Exception when the options cannot be saved
  void Edit1Change();
  void Edit2Change();
  void ontop1Click();
  void space1Click();
  void modeflClick();
  void modedoClick();
  void N7Click();
  void Undo1Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void PasteSpecial1Click();
  void Delete1Click();
  void SelectAll1Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The field that has the keyboard focus within this window. While the menu
  // bar holds the focus for keyboard navigation, the field it came from.
  bool Focused(const QWidget* field) const;
  // The focused field, looked for in the order Edit1, Edit2, Edit3.
  TUpperEdit* FocusedField() const;
  TUpperEdit* EditOf(zembra::form::Field field) const;
  // The item whose shortcut is `keys`: the context menu's first, then the
  // main menu's; null when neither has one.
  QAction* ShortcutItem(const QKeySequence& keys) const;
  // Ctrl+Z, Ctrl+X, Ctrl+C and Ctrl+V pressed in a field: refresh the menu
  // state, run the command if its item is enabled; the field never gets the key.
  bool TakeShortcut(QEvent* event);
  // F10 pressed in a field: the menu bar's keyboard navigation, as on the
  // native platform.
  bool TakeMenuBarKey(QEvent* event);
  zembra::form::CheckMarks Marks() const;
  zembra::TPatternWidth CurrentWidth() const;
  // The width items' handler: a change of width limits Edit2 to the new
  // number of digits and empties the three fields.
  void SetWidth(zembra::TPatternWidth width);
  // Both edit menus from the edit commands' table.
  void BuildEditMenus();
  // The change of the field `entered` to `text` (as it holds it): the other
  // fields take what the form logic gives, in field order.
  void Follow(zembra::form::Field entered, const QString& text);
  // Whether the clipboard may hold text, as last learnt (ClipboardReader).
  bool ClipboardHasText();
  // After a paste into `field` has come: the other fields follow it also when
  // the focus has left it meanwhile.
  void Pasted(const TUpperEdit* field);
  // The fields' tooltips after a write: the anatomy of the pattern Edit2
  // holds, on each field that is not empty; none while Edit2 holds no whole
  // pattern.
  void ShowAnatomy();
  void ReadDecimalSeparator();

  // Runs a handler; an exception that escapes it is shown in the error box
  // and the program goes on. Returns whether the handler ran to its end.
  bool RunGuarded(const std::function<void()>& handler);
  // A slot that runs `handler` guarded.
  auto Guarded(void (TForm1::*handler)()) {
    return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
  }

  QString settings_path_;  // empty: zembra::SettingsFilePath()
  zembra::form::CloseRule close_rule_;
  ErrorDisplay error_display_;
  char decimal_separator_ = '.';
  // The entered field's text as single bytes, its room kept from change to
  // change, so that a key typed into a long text allocates nothing.
  std::string bytes_;
  QWidget* last_field_ = nullptr;  // the field that last took the focus
  zembra::ui::ScreenCentring centring_;
};
