// A temporary folder for a test, removed with all it holds at the end, and
// whole-file reads and writes of the files in it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

// Makes a uniquely named folder under the system's temporary directory and owns it until
// destruction, when the whole tree is deleted. Tests take its path, build file names on it for the
// two free functions, and list its top level. Write failures are reported through GoogleTest,
// while cleanup errors are ignored.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() /
          ("zembra-test-" + std::to_string(random()) + std::to_string(random()));
      std::error_code error;
      // An existing directory yields false, so the path is only ever one created here and the
      // destructor cannot delete another's folder.
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
    EXPECT_FALSE(path_.empty()) << "no temporary folder could be made";
  }
  ~TemporaryFolder() {
    std::error_code error;
    // A test may have write-protected what it made.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      // Done before the increment, which must read a directory to descend into it; nofollow spares
      // a link's target.
      std::filesystem::permissions(
          it->path(), std::filesystem::perms::owner_all,
          std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, error);
    }
    std::filesystem::remove_all(path_, error);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The names in the folder, hidden ones too, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// A failed ASSERT leaves only this function; the calling test carries on.
inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << "cannot write " << file;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors that the destructor would swallow.
  ASSERT_TRUE(out.flush()) << "cannot write " << file;
}

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An unreadable file yields this marker rather than a test failure, which distinguishes it from
  // an empty file.
  if (!in) return "<cannot be read>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
