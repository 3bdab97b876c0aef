// What the window program answers without opening a window: --help and
// --version. Decided from the arguments before Qt starts, so neither needs
// a display.
#pragma once

#include <string>

namespace zembra::ui {

enum class ProgramInfo { none, help, version };

// The first of -h, --help, -V, --version among the arguments after the
// program's name, up to a "--"; none when there is none. Every other
// argument is left to Qt and otherwise ignored.
ProgramInfo RequestedProgramInfo(int argc, const char* const* argv);

// The text to print for `info`, ending in a line break (empty for none).
std::string ProgramInfoText(ProgramInfo info);

// Writes that text to standard output; the exit status: 0, or 1 with a
// message on standard error when it could not be written (a full disk, a
// closed pipe).
int PrintProgramInfo(ProgramInfo info);

}  // namespace zembra::ui
