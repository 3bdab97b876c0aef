#include "settings_file.h"

#include <optional>
#include <string>
#include <string_view>

#include "file_io.h"
#include "profile_bool.h"
#include "profile_text.h"
#include "settings_place.h"
#include "zembra/version.h"

namespace zembra {
namespace {

using Path = std::filesystem::path;

constexpr std::string_view kOptionSection = "OPTION";
constexpr std::string_view kVersionSection = "Zembra";

struct FileBytes {
  file_io::OpenStatus status = file_io::OpenStatus::missing;
  std::string bytes;
};

FileBytes read_file_bytes(const Path& path) {
  file_io::ReadFile file;
  FileBytes result;
  result.status = file.open(path);
  if (result.status != file_io::OpenStatus::ok) return result;
  char buffer[1 << 16];
  for (;;) {
    const std::optional<std::size_t> count = file.read(buffer, sizeof buffer);
    if (!count) return {file_io::OpenStatus::failed, {}};
    if (*count == 0) return result;
    result.bytes.append(buffer, *count);
  }
}

bool read_option(std::string_view file_bytes, std::string_view key, bool default_value) {
  const std::optional<std::string> value = profile_read(file_bytes, kOptionSection, key);
  return read_profile_bool(value ? std::string_view(*value) : std::string_view(), default_value);
}

[[noreturn]] void throw_write_error(const Path& path) {
  std::error_code error;
  Path full = std::filesystem::absolute(path, error);
  if (error) full = path;
  full.make_preferred();
  throw Exception(PathToUtf8(full) + " に書き込めません", full);
}

std::string_view bool_text(bool value) {
  return value ? "1" : "0";
}

}  // namespace

Path SettingsFilePath() {
  const Path executable = file_io::ExecutablePath();
  const Path config = file_io::UserConfigFolder();
  if (executable.empty()) {
    const Path in_config = SettingsFileInConfig(config);
    return in_config.empty() ? Path("zembra.ini") : in_config;
  }
  return ChooseSettingsFile(executable, config);
}

TOptions LoadOptions() {
  return LoadOptions(SettingsFilePath());
}

TOptions LoadOptions(const Path& path) {
  const FileBytes file = read_file_bytes(path);
  // A file that cannot be read is read as an empty one: every field its default.
  const std::string_view bytes =
      file.status == file_io::OpenStatus::ok ? std::string_view(file.bytes) : std::string_view();
  const TOptions defaults;
  TOptions options;
  options.OnTop = read_option(bytes, "OPT_01", defaults.OnTop);
  options.SpaceSeparated = read_option(bytes, "OPT_02", defaults.SpaceSeparated);
  options.Width = read_option(bytes, "OPT_03", defaults.Width == TPatternWidth::pw32)
                      ? TPatternWidth::pw32
                      : TPatternWidth::pw64;
  return options;
}

void SaveOptions(const TOptions& options) {
  const Path path = SettingsFilePath();
  // The configuration folder is made when first needed; the program's own
  // folder always exists.
  if (path.has_parent_path() && !file_io::CanWriteInFolder(path.parent_path())) {
    file_io::MakeFolders(path.parent_path());
  }
  SaveOptions(options, path);
}

void SaveOptions(const TOptions& options, const Path& path) {
  const file_io::SaveLock lock(path);
  FileBytes old = read_file_bytes(path);
  if (old.status == file_io::OpenStatus::failed) throw_write_error(path);
  // The four writes, in their order, on the old file's text; a file in an
  // encoding that is not read is left as it is.
  const std::pair<std::string_view, std::string_view> writes[] = {
      {kVersionSection, "Version"},
      {kOptionSection, "OPT_01"},
      {kOptionSection, "OPT_02"},
      {kOptionSection, "OPT_03"},
  };
  const std::string_view values[] = {kVersionText, bool_text(options.OnTop),
                                     bool_text(options.SpaceSeparated),
                                     bool_text(options.Width == TPatternWidth::pw32)};
  std::string text = std::move(old.bytes);
  for (std::size_t i = 0; i < std::size(writes); ++i) {
    std::optional<std::string> next =
        profile_write(text, writes[i].first, writes[i].second, values[i]);
    if (!next) throw_write_error(path);
    text = std::move(*next);
  }
  file_io::NewFile file;
  if (!file.create(path) || !file.write(text) || !file.commit()) throw_write_error(path);
}

std::string PathToUtf8(const Path& path) {
  return file_io::PathToUtf8(path);
}

}  // namespace zembra
