// The rule for where the settings file lies, in parts the tests can drive
// with any program path and configuration folder.
#pragma once

#include <filesystem>

namespace zembra {

// The settings file beside the program at `executable`: the program's file
// name without its last four characters, then ".ini"; a name of four
// characters or fewer is kept whole. Characters, not bytes: a UTF-8 sequence
// on Linux and a surrogate pair on Windows count as one, and a byte that is
// not UTF-8 counts as one.
std::filesystem::path SettingsFileBeside(const std::filesystem::path& executable);

// The settings file in the user's configuration folder `config_folder`:
// zembra/zembra.ini on Linux, Zembra\zembra.ini on Windows. Empty when the
// folder is empty.
std::filesystem::path SettingsFileInConfig(const std::filesystem::path& config_folder);

// The file beside the program when its folder can be written by the user or
// it exists and can be written, else the one in the configuration folder;
// the one beside the program also when there is no configuration folder.
std::filesystem::path ChooseSettingsFile(const std::filesystem::path& executable,
                                         const std::filesystem::path& config_folder);

}  // namespace zembra
