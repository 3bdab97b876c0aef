// The three options kept between runs in the settings file beside the
// program: where that file lies, how the options are read from it and how
// they are written back.
//
// The file is an INI file (rules in profile_text.h) with the section OPTION
// (OPT_01 on top, OPT_02 spaced memory order, OPT_03 32-bit patterns, each "1"
// or "0") and the section Zembra (Version, written, never read). It is read
// and written one key at a time; each write is an atomic save of the whole
// file (profile_file.h), so the file on disk is always either the old one or
// the new one, and every line a write does not touch is kept.
#pragma once

#include <stdexcept>

#include <QString>

#include "pattern_width.h"

namespace zembra {

struct TOptions {
  bool OnTop = true;
  bool SpaceSeparated = false;
  TPatternWidth Width = TPatternWidth::pw32;
  friend bool operator==(const TOptions&, const TOptions&) = default;
};

// The error a failed save raises; what() is the UTF-8 message "<path> に書き込めません".
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The full path of the running executable with its last four characters
// removed and ".ini" appended, whatever those four characters are:
// /opt/zembra/zembra-gui gives /opt/zembra/zembra.ini. On Linux the
// executable's path comes from /proc/self/exe. Computed afresh at each call.
QString SettingsFilePath();

// Reads OPT_01, OPT_02 and OPT_03 of the section OPTION. Never fails: a
// missing or unreadable file, section, key or value gives that field's
// default (the defaults of TOptions). A file of any content is read without
// harm; it is read whole, once.
TOptions LoadOptions();  // from SettingsFilePath()
TOptions LoadOptions(const QString& path);

// Writes, in this order, kVersionText of the section Zembra, then OPT_01,
// OPT_02 and OPT_03 of the section OPTION ("1" true, "0" false; OPT_03 "1"
// for pw32). Each write is its own atomic save; the first that fails throws
// Exception with "<full path> に書き込めません", the writes after it are not
// made and those before it stay in the file. A failed write leaves the file as
// it was and no temporary file behind. A file that exists but cannot be read
// is not written (its lines could not be kept).
void SaveOptions(const TOptions& options);  // to SettingsFilePath(); throws zembra::Exception
void SaveOptions(const TOptions& options, const QString& path);

}  // namespace zembra
