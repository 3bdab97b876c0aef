#include "settings_file.h"

#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "profile_bool.h"
#include "profile_file.h"
#include "profile_text.h"
#include "zembra/version.h"

namespace zembra {
namespace {

constexpr std::string_view kOptionSection = "OPTION";
constexpr std::string_view kVersionSection = "Zembra";

#if defined(Q_OS_LINUX)
// Where the running executable now lies: the link /proc/self/exe follows the
// file through renames of it and of its folders. When the file has been
// removed or replaced (an upgrade while the program runs), the system adds
// " (deleted)" to the path; the path without it is where the program's
// file was, and where a new one now lies.
std::string linked_executable_path() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  constexpr std::string_view kDeleted = " (deleted)";
  if (buffer.ends_with(kDeleted)) {
    // Unless the file's own name ends so: then the path is the running file.
    struct stat running {};
    struct stat named {};
    const bool same_file = ::stat("/proc/self/exe", &running) == 0 &&
                           ::stat(buffer.c_str(), &named) == 0 && running.st_dev == named.st_dev &&
                           running.st_ino == named.st_ino;
    if (!same_file) buffer.resize(buffer.size() - kDeleted.size());
  }
  return buffer;
}
#endif

// The full path of the running executable, from the system rather than from
// argv[0], which may be relative or any text at all.
QString executable_path() {
#if defined(Q_OS_LINUX)
  const std::string linked = linked_executable_path();
  if (!linked.empty()) return QFile::decodeName(QByteArray::fromStdString(linked));
#endif
  // Qt works this path out once and keeps it: it does not follow a move of
  // the program. It serves only where the system link is missing.
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath()
                                                 : QString();
}

bool read_option(std::string_view file_bytes, std::string_view key, bool default_value) {
  const std::optional<std::string> value = profile_read(file_bytes, kOptionSection, key);
  return read_profile_bool(value ? std::string_view(*value) : std::string_view(), default_value);
}

[[noreturn]] void throw_write_error(const QString& path) {
  const QString message = QFileInfo(path).absoluteFilePath() + QStringLiteral(" に書き込めません");
  throw Exception(message.toStdString());
}

// One write of one key, as its own atomic save of the whole file.
void write_key(const QString& path, std::string_view section, std::string_view key,
               std::string_view value) {
  const FileBytes old = read_file_bytes(path);
  if (old.status == FileReadStatus::failed) throw_write_error(path);
  // A file in an encoding that is not read is left as it is.
  const std::optional<std::string> bytes = profile_write(old.bytes, section, key, value);
  if (!bytes || !save_file_atomically(path, *bytes)) throw_write_error(path);
}

std::string_view bool_text(bool value) {
  return value ? "1" : "0";
}

}  // namespace

QString SettingsFilePath() {
  QString path = executable_path();
  path.chop(4);
  return path + QStringLiteral(".ini");
}

TOptions LoadOptions() {
  return LoadOptions(SettingsFilePath());
}

TOptions LoadOptions(const QString& path) {
  const FileBytes file = read_file_bytes(path);
  // A file that cannot be read is read as an empty one: every field its default.
  const std::string_view bytes =
      file.status == FileReadStatus::ok ? file.bytes : std::string_view();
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
  SaveOptions(options, SettingsFilePath());
}

void SaveOptions(const TOptions& options, const QString& path) {
  write_key(path, kVersionSection, "Version", kVersionText);
  write_key(path, kOptionSection, "OPT_01", bool_text(options.OnTop));
  write_key(path, kOptionSection, "OPT_02", bool_text(options.SpaceSeparated));
  write_key(path, kOptionSection, "OPT_03", bool_text(options.Width == TPatternWidth::pw32));
}

}  // namespace zembra
