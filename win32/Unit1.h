// The main window on Windows: three linked fields, the options menu, the
// edit menu and the context menu, as native Win32 controls. The window is
// glue: it reads fields and check marks, asks the form logic (form/) and
// writes fields. It keeps no state of its own besides the field texts and
// the check marks; every handler reads them afresh.
//
// The road of one keystroke: with Edit1 focused in 32-bit mode the user types
// the last character of 1.5.
//  1. The edit control changes its text and sends EN_CHANGE; the window runs
//     Edit1Change, whose focus guard lets it go on because Edit1 has the
//     focus.
//  2. It reads the width from the check marks of modefl and modedo (32-bit),
//     space1 and the locale's decimal separator.
//  3. The form logic (form/field_entry.h) reads "1.5" and gives the texts the
//     two other fields follow with: "3FC00000" and "0000C03F".
//  4. "3FC00000" is written into Edit2; Edit2's EN_CHANGE runs Edit2Change
//     inside that write, which stops at its focus guard. Then "0000C03F" is
//     written into Edit3.
// Typing into Edit2 takes the mirror road into Edit1 and Edit3. A text that
// does not convert leaves the two other fields empty, silently.
//
// The handlers are in Unit1.cpp; how the window is built, laid out at the
// monitor's resolution and placed is in form_build.cpp.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "close_rule.h"
#include "edit_commands.h"
#include "field_entry.h"
#include "options_menu.h"
#include "pattern_width.h"

class TForm1 {
 public:
  // Builds the window (hidden) with the options read from the settings file
  // applied: the check marks, Edit2's typing limit, and last whether the
  // window stays on top. Throws std::runtime_error when the window cannot be
  // made.
  explicit TForm1(HINSTANCE instance);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return window_; }
  // Shows the window centred on the primary screen, Edit1 focused.
  void Show(int show_command);

  // Handlers. Each reads the fields and check marks.
  void FormClose();  // throws std::exception when the options cannot be saved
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

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR form);
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  void Command(WORD id, WORD code, HWND control);

  void BuildMenus();
  void BuildControls();
  void LayOut(int dpi);  // places the controls and makes the fonts at `dpi`
  void FitClientArea();  // the client area's designed size, the top-left kept
  void CentreOnPrimaryScreen();

  // Runs a handler; an exception that escapes it is shown in the error box
  // and the program goes on. Returns whether the handler ran to its end.
  bool RunGuarded(const std::function<void()>& handler);
  void ShowError(const char* utf8_message);

  bool Checked(UINT item) const;
  zembra::form::CheckMarks Marks() const;
  zembra::TPatternWidth CurrentWidth() const;
  HWND EditOf(zembra::form::Field field) const;
  // The focused field, looked for in the order Edit1, Edit2, Edit3; null
  // when none has the focus.
  HWND FocusedField() const;
  bool Focused(HWND field) const { return field != nullptr && GetFocus() == field; }
  void Follow(zembra::form::Field entered, HWND field);
  void SetWidth(zembra::TPatternWidth width);
  void RunEditCommand(zembra::form::EditCommand command);
  // Ctrl+Z, X, C or V: the menu state is refreshed, then the command runs if
  // its context-menu item is enabled; either way the field never gets the key.
  void TakeShortcut(char key);
  void ShowContextMenu(HWND field, LPARAM where);
  void ReadDecimalSeparator();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Edit1 = nullptr;
  HWND Edit2 = nullptr;
  HWND Edit3 = nullptr;
  HMENU MainMenu1 = nullptr;
  HMENU N1 = nullptr;  // the options menu
  HMENU N7 = nullptr;  // the edit menu
  HMENU PopupMenu1 = nullptr;
  HFONT field_font_ = nullptr;
  HBRUSH navy_ = nullptr;
  int dpi_ = 96;
  HWND last_focus_ = nullptr;  // the field to focus again when the window is activated
  char decimal_separator_ = '.';
  std::string bytes_;                   // the entered field's single bytes, its room kept
  zembra::form::CloseRule close_rule_;  // what a close does when the save fails
};
