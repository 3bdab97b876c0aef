// Buffered output to a file descriptor, or to a string (for messages and
// tests): batch mode writes many short pieces and must not make a system
// call for each.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zembra::cli {

// Copies `size` bytes and returns one past the last written: a few loads and
// stores for the short texts written a line (up to 32 bytes, each copy by
// two that may overlap), the library's copy for longer ones.
inline char* CopyBytes(char* to, const char* from, std::size_t size) noexcept {
  char head[16], tail[16];
  if (size >= 16 && size <= 32) {
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + size - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + size - 16, tail, 16);
  } else if (size >= 8 && size < 16) {
    std::memcpy(head, from, 8);
    std::memcpy(tail, from + size - 8, 8);
    std::memcpy(to, head, 8);
    std::memcpy(to + size - 8, tail, 8);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) noexcept : fd_(fd) {}
  // Appends to `into`.
  explicit OutputBuffer(std::string& into) noexcept : into_(&into) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { Flush(); }

  void Put(char c) noexcept {
    if (size_ == sizeof buffer_) Flush();
    buffer_[size_++] = c;
  }
  void Write(const char* data, std::size_t size) noexcept;
  void Write(std::string_view text) noexcept { Write(text.data(), text.size()); }
  // Room for `size` bytes (at most the buffer's size) to be written in
  // place, then Commit(the end of what was written).
  char* Room(std::size_t size) noexcept {
    if (size > sizeof buffer_ - size_) Flush();
    return buffer_ + size_;
  }
  void Commit(const char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_); }
  // Writes `count` copies of `c`.
  void Repeat(char c, std::size_t count) noexcept;
  void Flush() noexcept;

  // The errno of the first failed write, 0 while all went well. After a
  // failure the rest is dropped.
  int error() const noexcept { return error_; }

 private:
  void write_all(const char* data, std::size_t size) noexcept;

  int fd_ = -1;
  std::string* into_ = nullptr;
  int error_ = 0;
  std::size_t size_ = 0;
  char buffer_[64 * 1024];
};

}  // namespace zembra::cli
