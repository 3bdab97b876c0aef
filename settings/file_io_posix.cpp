// The file layer on Linux and other POSIX systems.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_io.h"

namespace zembra::file_io {
namespace {

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(path, flags | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

void close_quietly(int& fd) noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The file a symbolic link at `path` names, followed to its end; `path`
// itself when it is no link.
Path final_file(const Path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const Path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved;
}

Path folder_of(const Path& file) {
  return file.has_parent_path() ? file.parent_path() : Path(".");
}

}  // namespace

// ---- ReadFile ----

ReadFile::~ReadFile() {
  close_quietly(fd_);
}

OpenStatus ReadFile::open(const Path& path) {
  close_quietly(fd_);
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  fd_ = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd_ < 0)
    return errno == ENOENT || errno == ENOTDIR ? OpenStatus::missing : OpenStatus::failed;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close_quietly(fd_);
    return OpenStatus::failed;
  }
  return OpenStatus::ok;
}

std::optional<std::size_t> ReadFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) return std::nullopt;
  }
}

void ReadFile::close() noexcept {
  close_quietly(fd_);
}

bool ReadFile::rewind() {
  return ::lseek(fd_, 0, SEEK_SET) == 0;
}

// ---- SaveLock ----

// The lock is taken on the folder of the file: the file itself is replaced
// by every save, so a lock on it would be a lock on a file that is gone, and
// a lock file beside it would be one more file in the user's folder.
SaveLock::SaveLock(const Path& path) {
  fd_ = open_retrying(folder_of(final_file(path)).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close_quietly(fd_);
      return;
    }
  }
}

SaveLock::~SaveLock() {
  close_quietly(fd_);  // closing releases the lock
}

// ---- NewFile ----

NewFile::~NewFile() {
  discard();
}

void NewFile::discard() noexcept {
  in_place_ = false;
  close_quietly(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool NewFile::create(const Path& path) {
  discard();
  target_ = final_file(path);
  struct stat old {};
  const bool had_file = ::stat(target_.c_str(), &old) == 0;
  if (had_file) {
    if (!S_ISREG(old.st_mode)) return false;
    // A write-protected file stays as it is, though its folder would let it
    // be replaced.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }

  std::string name =
      (folder_of(target_) / ("." + target_.filename().native() + ".XXXXXX")).native();
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // A file the user may write in a folder they may not: the new content
    // is put together in the temporary folder and written over the old.
    if (!had_file || (errno != EACCES && errno != EPERM && errno != EROFS)) return false;
    std::error_code error;
    const Path temporary_folder = std::filesystem::temp_directory_path(error);
    if (error) return false;
    std::string spare = (temporary_folder / ".zembra-settings.XXXXXX").native();
    fd_ = ::mkostemp(spare.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    ::unlink(spare.c_str());
    in_place_ = true;
    return true;
  }
  temporary_ = name;

  if (had_file) {
    // Changing the owner may clear set-id bits, so it goes first. A user may
    // not give a file away; the file is then theirs, as any new file is.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
    }
    [[maybe_unused]] const int also_ignored = ::fchmod(fd_, old.st_mode & 07777);
  } else {
    // As any new file: readable and writable as the user's umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    [[maybe_unused]] const int ignored = ::fchmod(fd_, 0666 & ~mask);
  }
  return true;
}

bool NewFile::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool NewFile::commit() {
  if (fd_ < 0) return false;
  if (in_place_) return commit_in_place();
  // File systems that cannot sync say so with EINVAL; that is no failure.
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    discard();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  int folder = open_retrying(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    close_quietly(folder);
  }
  return true;
}

// Not all or nothing: a failure midway leaves the file part old, part new.
// Only a file in a folder the user may not write is saved so.
bool NewFile::commit_in_place() {
  int target = open_retrying(target_.c_str(), O_WRONLY);
  bool ok = target >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
  off_t size = 0;
  char buffer[1 << 16];
  while (ok) {
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < count;) {
      const ssize_t written =
          ::pwrite(target, buffer + done, static_cast<std::size_t>(count - done), size + done);
      if (written < 0 && errno == EINTR) continue;
      ok = written > 0;
      if (ok) done += written;
    }
    size += count;
  }
  ok = ok && ::ftruncate(target, size) == 0 && (::fsync(target) == 0 || errno == EINVAL);
  if (target >= 0 && ::close(target) != 0) ok = false;
  close_quietly(fd_);
  return ok;
}

// ---- Places ----

Path ExecutablePath() {
#if defined(__linux__)
  // Where the running executable now lies: the link /proc/self/exe follows
  // the file through renames of it and of its folders. When the file has
  // been removed or replaced (an upgrade while the program runs), the system
  // adds " (deleted)" to the path; the path without it is where the
  // program's file was, and where a new one now lies.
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
  return Path(std::move(buffer));
#else
  return {};
#endif
}

Path UserConfigFolder() {
  // A relative $XDG_CONFIG_HOME is to be ignored, as the base-directory
  // rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return Path(config);
  }
  const char* home = std::getenv("HOME");
  std::string home_text = home != nullptr ? home : "";
  if (home_text.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
      home_text = entry->pw_dir;
    }
  }
  if (home_text.empty()) return {};
  return Path(home_text) / ".config";
}

bool CanWriteInFolder(const Path& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool CanWriteFile(const Path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool MakeFolders(const Path& folder) {
  Path made;
  for (const Path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PathToUtf8(const Path& path) {
  const std::string& bytes = path.native();
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    unsigned least = 0;
    unsigned code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07u, least = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0x80) {
      length = 0;
    }
    bool valid = length > 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3Fu);
    }
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (valid) {
      text.append(bytes, i, length);
      i += length;
    } else {
      text += "\xEF\xBF\xBD";  // U+FFFD for one byte that is not UTF-8
      ++i;
    }
  }
  return text;
}

}  // namespace zembra::file_io
