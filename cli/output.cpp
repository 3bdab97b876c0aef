#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zembra::cli {

void OutputBuffer::Write(const char* data, std::size_t size) noexcept {
  if (size <= sizeof buffer_ - size_) {
    std::memcpy(buffer_ + size_, data, size);
    size_ += size;
    return;
  }
  Flush();
  if (size >= sizeof buffer_) {
    write_all(data, size);
  } else {
    std::memcpy(buffer_, data, size);
    size_ = size;
  }
}

void OutputBuffer::Repeat(char c, std::size_t count) noexcept {
  while (count > 0) {
    if (size_ == sizeof buffer_) Flush();
    const std::size_t n = count < sizeof buffer_ - size_ ? count : sizeof buffer_ - size_;
    std::memset(buffer_ + size_, c, n);
    size_ += n;
    count -= n;
  }
}

void OutputBuffer::Flush() noexcept {
  write_all(buffer_, size_);
  size_ = 0;
}

void OutputBuffer::write_all(const char* data, std::size_t size) noexcept {
  while (size > 0 && error_ == 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace zembra::cli
