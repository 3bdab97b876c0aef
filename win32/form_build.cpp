// How the window is built and laid out: its class, menus and controls, the
// options applied, its size at the monitor's resolution and its place at
// the first showing.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "Unit1.h"
#include "error_text.h"
#include "form_layout.h"
#include "form_metrics.h"
#include "menu_items.h"
#include "options_glue.h"
#include "resource.h"
#include "win_text.h"

namespace form = zembra::form;
using form::EditCommand;
using form::Field;
using zembra::TPatternWidth;
using namespace zembra::win32;

namespace {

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
