#include "profile_file.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zembra {

FileBytes read_file_bytes(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {FileReadStatus::missing, {}};
  if (!info.isFile()) return {FileReadStatus::failed, {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {file.exists() ? FileReadStatus::failed : FileReadStatus::missing, {}};
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return {FileReadStatus::failed, {}};
  return {FileReadStatus::ok, std::string(data.constData(), static_cast<std::size_t>(data.size()))};
}

bool save_file_atomically(const QString& path, std::string_view bytes) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return false;

#if defined(Q_OS_UNIX)
  // QSaveFile copies the permissions as the running user sees them: a
  // read-only file saved by root comes back writable, and set-id bits are
  // lost. The mode, owner and group of the old file are copied from stat()
  // instead.
  struct stat old_stat {};
  const QByteArray native_path = QFile::encodeName(path);
  const bool had_file = ::stat(native_path.constData(), &old_stat) == 0;
#endif

  // QSaveFile follows symbolic links to the final file, writes a temporary
  // file beside it, syncs it to disk at commit and renames it over the final
  // file; a failure at any step removes the temporary file. It never falls
  // back to writing the file in place unless asked to.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;

#if defined(Q_OS_UNIX)
  if (had_file) {
    const int fd = file.handle();
    // Changing the owner may clear set-id bits, so it goes first. A user may
    // not give a file away; the file is then theirs, as any new file is.
    if (old_stat.st_uid != ::geteuid() || old_stat.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old_stat.st_uid, old_stat.st_gid);
    }
    // Where the file system keeps no mode bits, QSaveFile's copy stands.
    [[maybe_unused]] const int also_ignored = ::fchmod(fd, old_stat.st_mode & 07777);
  }
#endif

  const auto size = static_cast<qint64>(bytes.size());
  // QSaveFile::commit() renames the new file into place even when its last
  // buffered bytes could not be written (a full disk, a file size limit): a
  // short write at that point sets no error it looks at. The data is flushed
  // and synced here first, so a failure of either cancels the save.
  if (file.write(bytes.data(), size) != size || !file.flush()) {
    file.cancelWriting();
    return false;
  }
#if defined(Q_OS_UNIX)
  // File systems that cannot sync say so with EINVAL; that is no failure.
  if (::fsync(file.handle()) != 0 && errno != EINVAL) {
    file.cancelWriting();
    return false;
  }
#endif
  return file.commit();
}

}  // namespace zembra
