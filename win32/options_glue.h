// The window's one road to the settings file: the options read at start-up
// and written at close, through the settings library (settings/), which
// keeps zembra.ini beside zembra.exe, or in %APPDATA%\Zembra where the
// program's folder cannot be written.
#pragma once

#include "settings_file.h"

namespace zembra::win32 {

using WindowOptions = zembra::TOptions;

// The options from the settings file; the defaults for whatever is missing.
inline WindowOptions LoadWindowOptions() {
  return zembra::LoadOptions();
}

// Writes the options; throws zembra::Exception, whose what() is the UTF-8
// message "<full path> に書き込めません", when the file cannot be written.
inline void SaveWindowOptions(const WindowOptions& options) {
  zembra::SaveOptions(options);
}

}  // namespace zembra::win32
