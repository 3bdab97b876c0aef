// The entry point of zembra.exe: the common controls, the one window, the
// message loop. The program ends with exit code 0 in every case; an error at
// start-up is shown in the error box first.
#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "Unit1.h"
#include "error_text.h"
#include "resource.h"
#include "win_text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  namespace form = zembra::form;
  using zembra::win32::Wide;
  try {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    TForm1 Form1(instance);
    HACCEL shortcuts = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_EDIT_KEYS));
    Form1.Show(show_command);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      HWND window = Form1.Handle();
      // The shortcut keys first, then the dialog keys (Tab between the
      // fields, selecting the whole text of the field it enters).
      if (window != nullptr && TranslateAcceleratorW(window, shortcuts, &message)) continue;
      if (window != nullptr && IsDialogMessageW(window, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  } catch (const std::exception& error) {
    MessageBoxW(nullptr, Wide(form::ErrorBoxText(error.what())).c_str(), Wide(form::kTitle).c_str(),
                MB_ICONERROR | MB_OK);
  }
  return 0;
}
