// The file layer on Windows: the wide-character file functions, so that any
// path the system gives works.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <string>

#include "file_io.h"

namespace zembra::file_io {
namespace {

// Reads, replaces and locates files through the wide-character Windows calls. Content goes from
// NewFile::create through write to commit, which flushes a hidden-style temporary file beside the
// target and moves it over the old one; until that move succeeds, discard can undo everything.
// SaveLock works apart from the two file classes: its constructor waits for other savers of the
// same path, and its destructor lets the next one in. In all three classes a null handle_ means
// nothing is held, so closing twice is harmless.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Turns the null that marks a closed object into the value Windows itself uses for no file, so a
// read or rewind without an open file fails in the system call and is reported as an error.
HANDLE as_handle(void* handle) {
  return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

void close_quietly(void*& handle) noexcept {
  if (handle != nullptr) ::CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
}

// A bare name such as "a.ini" has no parent path, so the current folder stands in for it.
Path folder_of(const Path& file) {
  return file.has_parent_path() ? file.parent_path() : Path(L".");
}

}  // namespace

// ---- ReadFile ----

ReadFile::~ReadFile() {
  close_quietly(handle_);
}

OpenStatus ReadFile::open(const Path& path) {
  close_quietly(handle_);
  // The attributes are asked for first because they tell a missing path from an unreadable one,
  // and a folder from a file, before anything is opened.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OpenStatus::missing
                                                                          : OpenStatus::failed;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenStatus::failed;
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return OpenStatus::failed;
  handle_ = handle;
  // Names of devices and pipes can open like files; only a disk file is accepted.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    close_quietly(handle_);
    return OpenStatus::failed;
  }
  return OpenStatus::ok;
}

std::optional<std::size_t> ReadFile::read(char* buffer, std::size_t size) {
  DWORD count = 0;
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. A caller wanting more must
  // read again until the count is 0.
  const DWORD asked = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (::ReadFile(as_handle(handle_), buffer, asked, &count, nullptr) == 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

void ReadFile::close() noexcept {
  close_quietly(handle_);
}

bool ReadFile::rewind() {
  LARGE_INTEGER zero{};
  return ::SetFilePointerEx(as_handle(handle_), zero, nullptr, FILE_BEGIN) != 0;
}

// ---- SaveLock ----

// Windows does not let a file that another program holds open be replaced,
// so the lock cannot be taken on the settings file itself, and a lock file
// beside it would be one more file in the user's folder. The lock is taken on
// a file in the user's temporary folder named after the settings file's full
// path (in upper case: Windows paths ignore case).
SaveLock::SaveLock(const Path& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    // The result has two meanings: the length without the terminator when the path fits, or the
    // size needed with it when it does not. A path of 300 characters first gives 301 against a
    // buffer of 260; the second call gives 300, which fits, and the text is cut to that.
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a of the UTF-16 units
  for (const wchar_t unit : full) {
    // Unsigned overflow wraps, as the hash needs. Two paths with the same hash would share a lock
    // file and merely wait for each other.
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
  }
  // The name takes 7 + 16 + 5 = 28 characters and a terminator, within the 32.
  wchar_t name[32];
  std::swprintf(name, std::size(name), L"zembra-%016llx.lock",
                static_cast<unsigned long long>(hash));
  std::error_code error;
  const Path lock_file = std::filesystem::temp_directory_path(error) / name;
  if (error) return;
  // Every saver must be able to open this same file, hence full sharing and OPEN_ALWAYS; the
  // waiting happens in LockFileEx, not here.
  const HANDLE handle = ::CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  OVERLAPPED whole{};
  // Without the fail-immediately flag this blocks until the holder lets go. The range may reach
  // past the end of the file, so an empty file can be locked.
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
    ::CloseHandle(handle);
    return;
  }
  handle_ = handle;
}

SaveLock::~SaveLock() {
  close_quietly(handle_);  // closing releases the lock
}

// ---- NewFile ----

NewFile::~NewFile() {
  discard();
}

// The handle is closed before the delete, because the temporary file was opened without sharing
// and could not be deleted while open. After a successful commit temporary_ is empty and nothing
// is deleted.
void NewFile::discard() noexcept {
  close_quietly(handle_);
  if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
  temporary_.clear();
}

bool NewFile::create(const Path& path) {
  discard();
  target_ = path;
  const DWORD attributes = ::GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  } else {
    const DWORD error = ::GetLastError();
    // Only a missing file is acceptable; a missing folder gives a different error and fails, so
    // the folder must exist before create is called.
    if (error != ERROR_FILE_NOT_FOUND) return false;
  }
  // The new file lies in the target's own folder so that the final move stays on one volume. For
  // "a.ini" and process 1234 the name begins ".a.ini.1234.".
  const std::wstring base = (folder_of(target_) / (L"." + target_.filename().native())).native() +
                            L"." + std::to_wstring(::GetCurrentProcessId()) + L".";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const Path name = base + std::to_wstring(::GetTickCount() + attempt) + L".tmp";
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handle;
      temporary_ = name;
      return true;
    }
    // Only a name already taken is worth another number; other errors would come back on each
    // attempt.
    if (::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool NewFile::write(std::string_view bytes) {
  if (handle_ == nullptr) return false;
  while (!bytes.empty()) {
    const DWORD asked = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    DWORD count = 0;
    // A write that succeeds with no bytes counts as a failure, since the loop would otherwise
    // never advance.
    if (::WriteFile(as_handle(handle_), bytes.data(), asked, &count, nullptr) == 0 || count == 0) {
      return false;
    }
    bytes.remove_prefix(count);
  }
  return true;
}

bool NewFile::commit() {
  if (handle_ == nullptr) return false;
  // The content must reach the disk before the move, or a crash could leave the target's name on
  // incomplete data.
  if (::FlushFileBuffers(as_handle(handle_)) == 0) {
    discard();
    return false;
  }
  // The handle shares nothing, so the move would fail while it is open.
  close_quietly(handle_);
  // A program that reads the old file at this moment (a load) keeps it from
  // being replaced for as long as it holds it open: a short wait.
  bool moved = false;
  // Fifty attempts with 20 ms between them wait about a second in all.
  for (int attempt = 0; attempt < 50 && !moved; ++attempt) {
    moved = ::MoveFileExW(temporary_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
      ::Sleep(20);
    }
  }
  if (!moved) {
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

// ---- Places ----

Path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller
    // length proves the path whole. The buffer doubles from 260 up to 33280, where the search
    // gives up.
    if (length < buffer.size()) {
      buffer.resize(length);
      return Path(std::move(buffer));
    }
    if (buffer.size() >= 0x8000) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// The known-folder call gives the folder even where the environment was
// emptied or changed; the variable APPDATA serves only when it fails.
Path UserConfigFolder() {
  PWSTR folder = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
    Path path(folder);
    ::CoTaskMemFree(folder);
    return path;
  }
  ::CoTaskMemFree(folder);
  if (const wchar_t* variable = ::_wgetenv(L"APPDATA"); variable != nullptr && variable[0] != 0) {
    return Path(variable);
  }
  return {};
}

// Access rights on Windows are lists that only an attempt can read: a
// hidden file is made there and removed at once.
bool CanWriteInFolder(const Path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  const Path probe = folder / (L".zembra-" + std::to_wstring(::GetCurrentProcessId()) + L".probe");
  // Delete-on-close makes CloseHandle remove the probe, so no separate delete is needed.
  const HANDLE handle = ::CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool CanWriteFile(const Path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  // Opening for writing tests the access rights; OPEN_EXISTING neither creates nor truncates, so
  // the content is untouched.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool MakeFolders(const Path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The answer comes from the folder's presence, because create_directories also returns false
  // when there was nothing to make.
  return std::filesystem::is_directory(folder, error);
}

std::string PathToUtf8(const Path& path) {
  const std::wstring& wide = path.native();
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
  }
  return text;
}

}  // namespace zembra::file_io

namespace zembra {

// Converts in two calls, the first only counting UTF-16 units. The explicit length means the input
// needs no terminator and none is counted; a failed count gives an empty string.
std::wstring Utf8ToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
  }
  return wide;
}

}  // namespace zembra
