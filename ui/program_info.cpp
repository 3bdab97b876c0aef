/*
 * Scans the raw argument list for a help or version request, turns the request into text and
 * writes that text to standard output. The scan yields a kind, the text function maps the kind to
 * a string, and the printing function turns the outcome of the write into an exit status. No state
 * is kept and no Qt call is made, so all of it can run before the application object exists.
 */
#include "program_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "zembra/version.h"

namespace zembra::ui {

ProgramInfo RequestedProgramInfo(int argc, const char* const* argv) {
  // Stops at a null entry as well as at argc, because a string_view must not be built from a null
  // pointer.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") return ProgramInfo::help;
    if (argument == "-V" || argument == "--version") return ProgramInfo::version;
  }
  return ProgramInfo::none;
}

std::string ProgramInfoText(ProgramInfo info) {
  switch (info) {
    case ProgramInfo::help:
      return "Usage: zembra-gui [OPTION]\n"
             "Show how a floating-point number is stored: one window with the decimal\n"
             "text, the IEEE 754 bit pattern in hexadecimal (32 or 64 bits) and its bytes\n"
             "in little-endian memory order. Type into the decimal or the hexadecimal\n"
             "field and the other two follow at every keystroke.\n"
             "\n"
             "  -h, --help     show this help and exit\n"
             "  -V, --version  show the version and exit\n"
             "\n"
             "Other arguments are ignored, but for Qt's own (such as -platform NAME).\n"
             "\n"
             "The options of the settings menu are kept in zembra.ini beside the program\n"
             "when its folder can be written or a writable zembra.ini is already there,\n"
             "otherwise in $XDG_CONFIG_HOME/zembra/ (by default ~/.config/zembra/).\n"
             "\n"
             "zembra-cli runs the same conversions for scripts. Manual: zembra-gui(1).\n";
    case ProgramInfo::version:
      return "zembra-gui " + std::string(kVersionText) + "\n";
    case ProgramInfo::none:
      break;
  }
  return {};
}

int PrintProgramInfo(ProgramInfo info) {
  const std::string text = ProgramInfoText(info);
  // Cleared first, so that a value found after a failure comes from the calls below.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush stands first so that it runs even after a short write; buffered text may fail to go
  // out just here.
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fprintf(stderr, "zembra-gui: cannot write to standard output: %s\n",
               std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

}  // namespace zembra::ui
