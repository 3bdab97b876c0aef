#include "Unit1.h"

#include <commctrl.h>

#include <cwchar>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "error_text.h"
#include "form_layout.h"
#include "form_metrics.h"
#include "options_glue.h"
#include "resource.h"
#include "win_text.h"

namespace form = zembra::form;
using form::EditCommand;
using form::Field;
using zembra::TPatternWidth;
using zembra::win32::SetFieldText;
using zembra::win32::Utf16;
using zembra::win32::Wide;
using zembra::win32::WideView;

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Menu items of the options menu; an edit command's item is kEditBase plus
// the command, the same in the edit menu and in the context menu.
constexpr UINT ontop1 = 0x7001;
constexpr UINT space1 = 0x7002;
constexpr UINT modefl = 0x7003;
constexpr UINT modedo = 0x7004;
constexpr UINT kEditBase = 0x7010;
// The accelerator table's commands (zembra.rc), Ctrl+Z, X, C, V in order.
constexpr UINT kShortcutBase = 0x7101;
constexpr char kShortcutKeys[] = "ZXCV";

constexpr int kFieldIds[] = {101, 102, 103};
constexpr int kLabelIds[] = {201, 202, 203};

UINT ItemOf(EditCommand command) {
  return kEditBase + static_cast<UINT>(command);
}

UINT ItemOf(form::OptionsItem item) {
  switch (item) {
    case form::OptionsItem::ontop1:
      return ontop1;
    case form::OptionsItem::space1:
      return space1;
    case form::OptionsItem::modefl:
      return modefl;
    case form::OptionsItem::modedo:
      return modedo;
    case form::OptionsItem::separator:
      break;
  }
  return 0;
}

// An edit menu (the menu bar's or the context menu) from the rows.
HMENU BuildEditMenu() {
  HMENU menu = CreatePopupMenu();
  for (const form::EditMenuRow& row : form::kEditMenu) {
    if (!row.command) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::wstring caption = Wide(row.caption);
    if (row.shortcut != 0) caption += std::wstring(L"\tCtrl+") + static_cast<wchar_t>(row.shortcut);
    AppendMenuW(menu, MF_STRING, ItemOf(*row.command), caption.c_str());
  }
  return menu;
}

bool ClipboardHasText() {
  return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

// The clipboard's text up to its first NUL; empty when no text can be had.
// Another program may hold the clipboard open for a moment.
std::wstring ClipboardText(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!OpenClipboard(owner)) {
      Sleep(10);
      continue;
    }
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
        text.assign(chars, wcsnlen(chars, room));
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }
  return {};
}

}  // namespace

TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
  navy_ = CreateSolidBrush(RGB(0, 0, 0x80));
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_ZEMBRA),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                     GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_ZEMBRA), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = navy_;
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0) throw std::runtime_error("RegisterClassExW failed");

  // The options decide the check marks, Edit2's limit and, last, whether the
  // window stays on top; it is made with that style, so it is never on top
  // for a moment when it should not be.
  const form::CheckMarks marks = form::CheckMarksOf(zembra::win32::LoadWindowOptions());
  BuildMenus();
  CheckMenuItem(N1, ontop1, MF_BYCOMMAND | (marks.ontop1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(N1, space1, MF_BYCOMMAND | (marks.space1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuRadioItem(N1, modefl, modedo, marks.modefl ? modefl : modedo, MF_BYCOMMAND);

  // At the primary screen's corner, so that it is laid out for that screen's
  // resolution; it is centred there before it is shown.
  window_ =
      CreateWindowExW(marks.ontop1 ? WS_EX_TOPMOST : 0, kClassName, Wide(form::kTitle).c_str(),
                      kStyle, 0, 0, 100, 100, nullptr, MainMenu1, instance, this);
  if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
  BuildControls();
  SendMessageW(Edit2, EM_LIMITTEXT, static_cast<WPARAM>(form::TypingLimitOf(form::WidthOf(marks))),
               0);
  ReadDecimalSeparator();
  LayOut(zembra::win32::WindowDpi(window_));
  FitClientArea();
}

TForm1::~TForm1() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (PopupMenu1 != nullptr) DestroyMenu(PopupMenu1);
  if (field_font_ != nullptr) DeleteObject(field_font_);
  UnregisterClassW(kClassName, instance_);
  if (navy_ != nullptr) DeleteObject(navy_);
}

void TForm1::BuildMenus() {
  MainMenu1 = CreateMenu();
  N1 = CreatePopupMenu();
  for (const form::OptionsMenuRow& row : form::kOptionsMenu) {
    if (row.kind == form::OptionsItem::separator) {
      AppendMenuW(N1, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.fType = MFT_STRING | (row.radio ? MFT_RADIOCHECK : 0);
    item.wID = ItemOf(row.kind);
    std::wstring caption = Wide(row.caption);
    item.dwTypeData = caption.data();
    InsertMenuItemW(N1, GetMenuItemCount(N1), TRUE, &item);
  }
  N7 = BuildEditMenu();
  PopupMenu1 = BuildEditMenu();
  AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(N1),
              Wide(form::kOptionsMenuCaption).c_str());
  AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(N7),
              Wide(form::kEditMenuCaption).c_str());
}

void TForm1::BuildControls() {
  // Each label comes just before its field, so that screen readers name the
  // field by the label's caption; the fields take the focus in this order.
  HWND* labels[] = {&Label1, &Label2, &Label3};
  HWND* fields[] = {&Edit1, &Edit2, &Edit3};
  for (std::size_t i = 0; i < form::kFields.size(); ++i) {
    *labels[i] = CreateWindowExW(0, L"STATIC", Wide(form::kLabels[i].caption).c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelIds[i])),
                                 instance_, nullptr);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_UPPERCASE;
    if (form::kFields[i].field == Field::memory) style |= ES_READONLY;
    *fields[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFieldIds[i])),
                                 instance_, nullptr);
    if (*labels[i] == nullptr || *fields[i] == nullptr) {
      throw std::runtime_error("CreateWindowExW failed for a control");
    }
    // The fields share the context menu in place of their own.
    SetWindowSubclass(*fields[i], FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  // No limit but Edit2's (set from the width).
  SendMessageW(Edit1, EM_LIMITTEXT, 0, 0);
  SendMessageW(Edit3, EM_LIMITTEXT, 0, 0);
  last_focus_ = Edit1;
}

void TForm1::LayOut(int dpi) {
  dpi_ = dpi;
  HFONT font = zembra::win32::CreateFieldFont(dpi);
  HWND labels[] = {Label1, Label2, Label3};
  HWND fields[] = {Edit1, Edit2, Edit3};
  for (std::size_t i = 0; i < form::kFields.size(); ++i) {
    const form::Rect label = form::Scaled(form::kLabels[i].rect, dpi);
    const form::Rect field = form::Scaled(form::kFields[i].rect, dpi);
    MoveWindow(labels[i], label.left, label.top, label.width, label.height, TRUE);
    MoveWindow(fields[i], field.left, field.top, field.width, field.height, TRUE);
    SendMessageW(labels[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(fields[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (field_font_ != nullptr) DeleteObject(field_font_);
  field_font_ = font;
}

void TForm1::FitClientArea() {
  const int width = form::Scaled(form::kClientWidth, dpi_);
  const int height = form::Scaled(form::kClientHeight, dpi_);
  RECT outer;
  GetWindowRect(window_, &outer);
  const SIZE size = zembra::win32::OuterSize(
      {width, height}, kStyle, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi_);
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps makes the client area lower than the sum says:
  // grow the window by what is missing.
  for (int round = 0; round < 2; ++round) {
    RECT client;
    GetClientRect(window_, &client);
    GetWindowRect(window_, &outer);
    const int missing_x = width - (client.right - client.left);
    const int missing_y = height - (client.bottom - client.top);
    if (missing_x == 0 && missing_y == 0) break;
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + missing_x,
                 outer.bottom - outer.top + missing_y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm1::CentreOnPrimaryScreen() {
  RECT outer;
  GetWindowRect(window_, &outer);
  const form::Point corner =
      form::CentredTopLeft({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                           outer.right - outer.left, outer.bottom - outer.top);
  SetWindowPos(window_, nullptr, corner.x, corner.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Show(int show_command) {
  CentreOnPrimaryScreen();
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
  SetFocus(Edit1);
}

bool TForm1::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  return false;
}

void TForm1::ShowError(const char* utf8_message) {
  MessageBoxW(window_, Wide(form::ErrorBoxText(utf8_message)).c_str(), Wide(form::kTitle).c_str(),
              MB_ICONERROR | MB_OK);
}

bool TForm1::Checked(UINT item) const {
  return (GetMenuState(N1, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

form::CheckMarks TForm1::Marks() const {
  return {Checked(ontop1), Checked(space1), Checked(modefl), Checked(modedo)};
}

TPatternWidth TForm1::CurrentWidth() const {
  return form::WidthOf(Marks());
}

HWND TForm1::EditOf(Field field) const {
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

HWND TForm1::FocusedField() const {
  for (HWND field : {Edit1, Edit2, Edit3}) {
    if (Focused(field)) return field;
  }
  return nullptr;
}

void TForm1::Edit1Change() {
  if (Focused(Edit1)) Follow(Field::decimal, Edit1);
}

void TForm1::Edit2Change() {
  if (Focused(Edit2)) Follow(Field::hex, Edit2);
}

void TForm1::Follow(Field entered, HWND field) {
  const std::wstring text = zembra::win32::WindowText(field);
  const zembra::FollowingTexts following = form::FollowEntry(
      entered, Utf16(text), CurrentWidth(), Checked(space1), decimal_separator_, bytes_);
  if (entered != Field::decimal) SetFieldText(Edit1, Wide(following.decimal()));
  if (entered != Field::hex) SetFieldText(Edit2, Wide(following.hex()));
  SetFieldText(Edit3, Wide(following.memory()));
}

void TForm1::ontop1Click() {
  const bool on_top = !Checked(ontop1);
  CheckMenuItem(N1, ontop1, MF_BYCOMMAND | (on_top ? MF_CHECKED : MF_UNCHECKED));
  SetWindowPos(window_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The check mark is the option; the next memory-order text follows it.
void TForm1::space1Click() {
  CheckMenuItem(N1, space1, MF_BYCOMMAND | (Checked(space1) ? MF_UNCHECKED : MF_CHECKED));
}

void TForm1::modeflClick() {
  SetWidth(TPatternWidth::pw32);
}

void TForm1::modedoClick() {
  SetWidth(TPatternWidth::pw64);
}

// Edit2's limit tells the width in force before the click; the check marks
// show the new one from the start.
void TForm1::SetWidth(TPatternWidth width) {
  CheckMenuRadioItem(N1, modefl, modedo, width == TPatternWidth::pw32 ? modefl : modedo,
                     MF_BYCOMMAND);
  const auto limit = static_cast<int>(SendMessageW(Edit2, EM_GETLIMITTEXT, 0, 0));
  form::SwitchWidth(
      limit, width,
      [this](int digits) { SendMessageW(Edit2, EM_LIMITTEXT, static_cast<WPARAM>(digits), 0); },
      [this](Field field) { SetFieldText(EditOf(field), L""); });
}

void TForm1::FormClose() {
  zembra::win32::SaveWindowOptions(form::OptionsOf<zembra::win32::WindowOptions>(Marks()));
}

void TForm1::N7Click() {
  if (HWND field = FocusedField()) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    const form::FieldState state{field == Edit1   ? Field::decimal
                                 : field == Edit2 ? Field::hex
                                                  : Field::memory,
                                 SendMessageW(field, EM_CANUNDO, 0, 0) != 0, end != start,
                                 GetWindowTextLengthW(field) > 0, ClipboardHasText()};
    for (const form::EditMenuRow& row : form::kEditMenu) {
      if (!row.command) continue;
      EnableMenuItem(
          N7, ItemOf(*row.command),
          MF_BYCOMMAND | (form::CommandEnabled(*row.command, state) ? MF_ENABLED : MF_GRAYED));
    }
  }
  // Without a focused field the items keep their flags; the twins follow them.
  for (const form::EditMenuRow& row : form::kEditMenu) {
    if (!row.command) continue;
    const UINT item = ItemOf(*row.command);
    const bool enabled = (GetMenuState(N7, item, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    EnableMenuItem(PopupMenu1, item, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

void TForm1::Undo1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_UNDO, 0, 0);
}

void TForm1::Cut1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_CUT, 0, 0);
}

void TForm1::Copy1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_COPY, 0, 0);
}

// The clipboard's text replaces the whole text, not only the selection.
void TForm1::Paste1Click() {
  if (HWND field = FocusedField()) {
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_PASTE, 0, 0);
  }
}

void TForm1::PasteSpecial1Click() {
  if (!ClipboardHasText()) return;
  const std::wstring text = ClipboardText(window_);
  const auto reversed = form::ReversedPaste(Utf16(text), CurrentWidth());
  SetFieldText(Edit2, reversed ? WideView(*reversed) : std::wstring_view(text));
}

void TForm1::Delete1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, WM_CLEAR, 0, 0);
}

void TForm1::SelectAll1Click() {
  if (HWND field = FocusedField()) SendMessageW(field, EM_SETSEL, 0, -1);
}

void TForm1::RunEditCommand(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return Undo1Click();
    case EditCommand::cut:
      return Cut1Click();
    case EditCommand::copy:
      return Copy1Click();
    case EditCommand::paste:
      return Paste1Click();
    case EditCommand::reversed_paste:
      return PasteSpecial1Click();
    case EditCommand::erase:
      return Delete1Click();
    case EditCommand::select_all:
      return SelectAll1Click();
  }
}

void TForm1::TakeShortcut(char key) {
  const form::EditMenuRow* row = form::ShortcutRow(key);
  if (row == nullptr || !row->command || FocusedField() == nullptr) return;
  N7Click();
  const UINT state = GetMenuState(PopupMenu1, ItemOf(*row->command), MF_BYCOMMAND);
  if ((state & (MF_GRAYED | MF_DISABLED)) == 0) RunEditCommand(*row->command);
}

void TForm1::ShowContextMenu(HWND field, LPARAM where) {
  if (GetFocus() != field) SetFocus(field);
  POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  if (where == -1) {
    // From the keyboard (Shift+F10, the menu key): below the field's left end.
    RECT rect;
    GetWindowRect(field, &rect);
    at = {rect.left, rect.bottom};
  }
  // Its opening runs N7Click (WM_INITMENUPOPUP); the chosen item comes back
  // as the window's command, as from the edit menu.
  TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                 nullptr);
}

void TForm1::ReadDecimalSeparator() {
  wchar_t point[8] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, point, 8);
  decimal_separator_ = form::DecimalSeparatorOf(
      length > 1 ? std::u16string_view(reinterpret_cast<const char16_t*>(point),
                                       static_cast<std::size_t>(length - 1))
                 : std::u16string_view(u"."));
}

void TForm1::Command(WORD id, WORD code, HWND control) {
  if (control != nullptr) {
    if (code == EN_CHANGE && control == Edit1) RunGuarded([this] { Edit1Change(); });
    if (code == EN_CHANGE && control == Edit2) RunGuarded([this] { Edit2Change(); });
    return;
  }
  if (id >= kShortcutBase && id < kShortcutBase + 4) {
    TakeShortcut(kShortcutKeys[id - kShortcutBase]);
    return;
  }
  switch (id) {
    case ontop1:
      RunGuarded([this] { ontop1Click(); });
      return;
    case space1:
      RunGuarded([this] { space1Click(); });
      return;
    case modefl:
      RunGuarded([this] { modeflClick(); });
      return;
    case modedo:
      RunGuarded([this] { modedoClick(); });
      return;
    default:
      break;
  }
  for (const form::EditMenuRow& row : form::kEditMenu) {
    if (row.command && id == ItemOf(*row.command)) {
      const EditCommand command = *row.command;
      RunGuarded([this, command] { RunEditCommand(command); });
      return;
    }
  }
  // IDOK and IDCANCEL, which the dialog keys (Enter, Escape) send: nothing.
}

LRESULT TForm1::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_INITMENUPOPUP: {
      const auto menu = reinterpret_cast<HMENU>(wparam);
      if (menu == N7 || menu == PopupMenu1) RunGuarded([this] { N7Click(); });
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lparam);
      if (control == Label1 || control == Label2 || control == Label3) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        SetBkColor(dc, RGB(0, 0, 0x80));
        return reinterpret_cast<LRESULT>(navy_);
      }
      break;  // the read-only field: the system's button face
    }
    case WM_ACTIVATE:
      // The field that had the focus gets it back; Edit1 at the first time.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (HWND field = FocusedField()) last_focus_ = field;
      } else if (HIWORD(wparam) == 0) {
        SetFocus(last_focus_ != nullptr ? last_focus_ : Edit1);
        return 0;
      }
      break;
    case WM_CLOSE:
      // A failed save abandons the close: the window stays as it was.
      if (RunGuarded([this] { FormClose(); })) DestroyWindow(window_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Logging off or shutting down ends the program without saving.
      if (wparam != 0) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      LayOut(static_cast<int>(HIWORD(wparam)));
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitClientArea();
      return 0;
    }
    case WM_SETTINGCHANGE:
      ReadDecimalSeparator();
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr || form->window_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // No exception leaves a window procedure: it is shown, and the program goes on.
  try {
    return form->Dispatch(message, wparam, lparam);
  } catch (const std::exception& error) {
    form->ShowError(error.what());
  }
  return 0;
}

LRESULT CALLBACK TForm1::FieldProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                   DWORD_PTR data) {
  if (message == WM_CONTEXTMENU) {
    auto* form = reinterpret_cast<TForm1*>(data);
    try {
      form->ShowContextMenu(field, lparam);
    } catch (const std::exception& error) {
      form->ShowError(error.what());
    }
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(field, FieldProc, 1);
  return DefSubclassProc(field, message, wparam, lparam);
}
