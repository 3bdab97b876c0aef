/*
 * Picks the path of the settings file from the program's path and the user's configuration folder.
 * The place beside the program wins if writable. Its name is cut by whole characters, so none is
 * split.
 */
#include "settings_place.h"

#include "file_io.h"

namespace zembra {
namespace {

using Path = std::filesystem::path;
using NameText = Path::string_type;

// How many code units the last character of `name` takes.
std::size_t last_character_size(const NameText& name) {
#if defined(_WIN32)
  const bool pair = name.size() >= 2 && name.back() >= 0xDC00 && name.back() <= 0xDFFF &&
                    name[name.size() - 2] >= 0xD800 && name[name.size() - 2] <= 0xDBFF;
  return pair ? 2 : 1;
#else
  // Up to three continuation bytes after a lead byte that announces them.
  std::size_t continuation = 0;
  // The size check keeps the lead byte's index inside a name made only of continuation bytes.
  while (continuation < 3 && continuation + 1 < name.size() &&
         (static_cast<unsigned char>(name[name.size() - 1 - continuation]) & 0xC0) == 0x80) {
    ++continuation;
  }
  if (continuation == 0) return 1;
  const auto lead = static_cast<unsigned char>(name[name.size() - 1 - continuation]);
  const std::size_t announced = lead >= 0xF0 && lead <= 0xF4  ? 3
                                : lead >= 0xE0 && lead < 0xF0 ? 2
                                : lead >= 0xC2 && lead < 0xE0 ? 1
                                                              : 0;
  // A mismatch counts as one byte: C3 A9 gives 2, but A9 after an ASCII letter gives 1.
  return announced == continuation ? continuation + 1 : 1;
#endif
}

}  // namespace

Path SettingsFileBeside(const Path& executable) {
  NameText name = executable.filename().native();
  NameText kept = name;
  for (int removed = 0; removed < 4; ++removed) {
    if (kept.empty()) {
      kept = name;  // four characters or fewer: the whole name
      break;
    }
    kept.resize(kept.size() - last_character_size(kept));
  }
  // Exactly four characters are used up by the last pass, after the loop's own check, so the name
  // is restored here.
  if (kept.empty()) kept = name;
  return executable.parent_path() / (kept + Path(".ini").native());
}

Path SettingsFileInConfig(const Path& config_folder) {
  // Joining to an empty folder would give a relative path; empty tells the caller there is none.
  if (config_folder.empty()) return {};
#if defined(_WIN32)
  return config_folder / L"Zembra" / L"zembra.ini";
#else
  return config_folder / "zembra" / "zembra.ini";
#endif
}

Path ChooseSettingsFile(const Path& executable, const Path& config_folder) {
  const Path beside = SettingsFileBeside(executable);
  if (file_io::CanWriteInFolder(beside.parent_path()) || file_io::CanWriteFile(beside)) {
    return beside;
  }
  const Path in_config = SettingsFileInConfig(config_folder);
  // Without a configuration folder, the path beside the program is returned although both write
  // checks failed.
  return in_config.empty() ? beside : in_config;
}

}  // namespace zembra
