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

// The settings file as a byte source for the profile reader; a missing file
// reads as an empty one.
class FileSource : public ByteSource {
 public:
  file_io::OpenStatus Open(const Path& path) { return status_ = file_.open(path); }
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    if (status_ == file_io::OpenStatus::missing) return 0;
    return file_.read(buffer, size);
  }
  bool Rewind() override { return status_ == file_io::OpenStatus::missing || file_.rewind(); }
  void Close() noexcept { file_.close(); }

 private:
  file_io::ReadFile file_;
  file_io::OpenStatus status_ = file_io::OpenStatus::missing;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(file_io::NewFile& file) : file_(file) {}
  bool Write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  file_io::NewFile& file_;
};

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
  const ProfileKey keys[] = {
      {kOptionSection, "OPT_01"}, {kOptionSection, "OPT_02"}, {kOptionSection, "OPT_03"}};
  std::optional<std::string> values[std::size(keys)];
  // A file that cannot be read is read as an empty one: every field its default.
  FileSource file;
  if (file.Open(path) == file_io::OpenStatus::ok) {
    profile_read_keys(file, keys, values, kProfileValueLimit);
  }
  const auto read = [&](std::size_t i, bool default_value) {
    return read_profile_bool(values[i] ? std::string_view(*values[i]) : std::string_view(),
                             default_value);
  };
  const TOptions defaults;
  TOptions options;
  options.OnTop = read(0, defaults.OnTop);
  options.SpaceSeparated = read(1, defaults.SpaceSeparated);
  options.Width =
      read(2, defaults.Width == TPatternWidth::pw32) ? TPatternWidth::pw32 : TPatternWidth::pw64;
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
  const ProfileWriteItem writes[] = {
      {kVersionSection, "Version", kVersionText},
      {kOptionSection, "OPT_01", bool_text(options.OnTop)},
      {kOptionSection, "OPT_02", bool_text(options.SpaceSeparated)},
      {kOptionSection, "OPT_03", bool_text(options.Width == TPatternWidth::pw32)},
  };
  // Other saves of the file wait from before the old file is read until the
  // new one is in its place.
  const file_io::SaveLock lock(path);
  FileSource old_file;
  if (old_file.Open(path) == file_io::OpenStatus::failed) throw_write_error(path);
  file_io::NewFile new_file;
  if (!new_file.create(path)) throw_write_error(path);
  FileSink sink(new_file);
  // A file in an encoding that is not read is left as it is.
  if (profile_write_keys(old_file, sink, writes) != ProfileStatus::ok) throw_write_error(path);
  // Windows does not replace a file that is open, also by this program.
  old_file.Close();
  if (!new_file.commit()) throw_write_error(path);
}

std::string PathToUtf8(const Path& path) {
  return file_io::PathToUtf8(path);
}

}  // namespace zembra
