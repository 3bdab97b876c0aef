// The three options kept between runs in the settings file: where that file
// lies, how the options are read from it and how they are written back.
//
// The file is an INI file (rules in profile_text.h) with the section OPTION
// (OPT_01 on top, OPT_02 spaced memory order, OPT_03 32-bit patterns, each "1"
// or "0") and the section Zembra (Version, written, never read).
//
// Paths are std::filesystem::path, as the system gives them: bytes on Linux,
// UTF-16 on Windows. Nothing here uses a toolkit; the window's glue turns the
// texts it shows into its own strings.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pattern_width.h"

namespace zembra {

struct TOptions {
  bool OnTop = true;
  bool SpaceSeparated = false;
  TPatternWidth Width = TPatternWidth::pw32;
  friend bool operator==(const TOptions&, const TOptions&) = default;
};

// The error a failed save raises. what() is the UTF-8 message
// "<path> に書き込めません", the file's full path in it as PathToUtf8 gives it;
// path() is the file's full path as the system spells it.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& utf8_message, std::filesystem::path path = {})
      : std::runtime_error(utf8_message), path_(std::move(path)) {}
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

// Where the settings file lies, worked out afresh at each call:
// - beside the program, named after it: the program's file name without its
//   last four characters, then ".ini" (zembra-gui gives zembra.ini,
//   zembra.exe gives zembra.ini); a name of four characters or fewer is kept
//   whole (zg gives zg.ini). This file is used when the program's folder can
//   be written by the user, or when the file exists and can be written;
// - otherwise in the user's configuration folder: $XDG_CONFIG_HOME/zembra/
//   zembra.ini (~/.config/zembra/zembra.ini when the variable is not set) on
//   Linux, %APPDATA%\Zembra\zembra.ini on Windows. Its folder is made by the
//   first save.
// The program's path comes from the system (/proc/self/exe on Linux, the
// module's file name on Windows), never from its arguments.
std::filesystem::path SettingsFilePath();

// Reads OPT_01, OPT_02 and OPT_03 of the section OPTION. Never fails: a
// missing or unreadable file, section, key or value gives that field's
// default (the defaults of TOptions).
TOptions LoadOptions();  // from SettingsFilePath()
TOptions LoadOptions(const std::filesystem::path& path);

// Writes Version (kVersionText, "1.1b") of the section Zembra, then OPT_01, OPT_02 and OPT_03
// of the section OPTION ("1" true, "0" false; OPT_03 "1" for pw32), as one
// change of the file: under a lock that other saves of the same file wait
// for, the old file is read and the new one put in its place whole, so that
// two programs saving at once leave the options of one of them. Every line the
// save does not write is kept byte for byte. A save that fails throws
// Exception ("<full path> に書き込めません") and leaves the old file as it
// was, with no temporary file behind. A file that exists but cannot be read,
// or is in an encoding that is not read, is not written (its lines could not
// be kept). The folder of the file in the user's configuration folder is
// made when missing.
void SaveOptions(const TOptions& options);  // to SettingsFilePath(); throws zembra::Exception
void SaveOptions(const TOptions& options, const std::filesystem::path& path);

// `path` as UTF-8 text for messages: on Linux its bytes, each byte that is
// not part of UTF-8 shown as U+FFFD; on Windows its UTF-16, an unpaired
// surrogate shown as U+FFFD.
std::string PathToUtf8(const std::filesystem::path& path);

#if defined(_WIN32)
// UTF-8 text (an Exception's what()) as UTF-16, for the wide Windows functions
// such as MessageBoxW.
std::wstring Utf8ToWide(std::string_view utf8);
#endif

}  // namespace zembra
