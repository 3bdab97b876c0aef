// The few file operations the settings file needs, one implementation per
// platform (file_io_posix.cpp, file_io_win32.cpp). Paths are kept as the
// system gives them: bytes on Linux, UTF-16 on Windows; nothing here decodes
// or re-encodes a path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zembra::file_io {

using Path = std::filesystem::path;

enum class OpenStatus {
  ok,       // the file is open for reading
  missing,  // nothing is at the path (also a symbolic link to nothing)
  failed,   // something is there but cannot be read as a regular file
};

// A regular file open for reading. Opening never blocks (a pipe or a device
// at the path counts as failed).
class ReadFile {
 public:
  ReadFile() = default;
  ~ReadFile();
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  OpenStatus open(const Path& path);
  // Reads up to `size` bytes into `buffer`: the count read, 0 at the end of
  // the file, nullopt when the system reports an error.
  std::optional<std::size_t> read(char* buffer, std::size_t size);
  // Back to the first byte.
  bool rewind();
  // Lets go of the file (before it is replaced: Windows does not replace a
  // file that is open).
  void close() noexcept;

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The advisory lock that makes one save of the file at `path` one
// read-modify-write: held from before the old file is read until the new one
// is in place. Other saves of the same file wait for it; readers never do.
// Where the system offers no lock there, the save goes on without one.
class SaveLock {
 public:
  explicit SaveLock(const Path& path);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The new content of the file at `path`, written to a new file beside it and
// put in its place by commit(), all or nothing (except where the folder
// cannot be written but the file can: see in_place_). A symbolic link at `path` is
// followed: the file it names is replaced, the link stays. The new file gets
// the old one's permissions and, where the process may set them, its owner
// and group. Destroyed without a successful commit, it leaves the old file
// as it was and no new file behind.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Fails when something at `path` is not a regular file, when the old file
  // is write-protected against the user, or when no new file can be made.
  bool create(const Path& path);
  bool write(std::string_view bytes);
  // Flushes the new file to disk and renames it over the old one.
  bool commit();

 private:
  void discard() noexcept;
  bool commit_in_place();
  // The old file can be written but its folder cannot: the new content is
  // put together elsewhere and written over the old file at commit, which
  // is then not all or nothing.
  bool in_place_ = false;
  Path target_;     // the file replaced (symbolic links resolved)
  Path temporary_;  // the new file while it is written
#if defined(_WIN32)
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The full path of the running executable, from the system; empty when the
// system does not say.
Path ExecutablePath();

// The user's folder for configuration files: $XDG_CONFIG_HOME, else
// ~/.config, on Linux; the roaming application-data folder on Windows. Empty
// when neither the system nor the environment names one.
Path UserConfigFolder();

// Whether the user may make files in `folder` (it exists and can be written).
bool CanWriteInFolder(const Path& folder);
// Whether a regular file is at `path` (links followed) that the user may write.
bool CanWriteFile(const Path& path);
// Makes `folder` and the folders above it that are missing, for the user
// alone where new. True when it exists afterwards.
bool MakeFolders(const Path& folder);

// `path` as UTF-8 text for messages: on Linux its bytes, each byte that is
// not part of valid UTF-8 shown as U+FFFD; on Windows its UTF-16 converted,
// an unpaired surrogate shown as U+FFFD.
std::string PathToUtf8(const Path& path);

}  // namespace zembra::file_io
