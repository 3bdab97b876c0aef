// Whole-file reads and atomic whole-file saves for the settings file.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace zembra {

enum class FileReadStatus {
  ok,       // the bytes were read
  missing,  // nothing is at the path (also a symbolic link to nothing)
  failed,   // something is there but cannot be read as a regular file
};

struct FileBytes {
  FileReadStatus status = FileReadStatus::missing;
  std::string bytes;  // empty unless status is ok
};

// Reads the whole file at `path`, following symbolic links. A directory, a
// pipe or a device counts as failed, so a read never blocks.
FileBytes read_file_bytes(const QString& path);

// Replaces the content of the file at `path` by `bytes`, all or nothing: the
// bytes go to a new file in the same folder, are flushed to disk and the new
// file is renamed over the old one. A symbolic link at `path` is followed and
// the file it points to is replaced; the link stays. The new file gets the old
// one's permission bits and, where the process may set them, its owner and
// group. A file that does not exist is created.
// Returns false when any step fails: the old file is then untouched and no
// temporary file is left behind. Something at `path` that is not a regular
// file (a folder, a pipe) is never replaced.
bool save_file_atomically(const QString& path, std::string_view bytes);

}  // namespace zembra
