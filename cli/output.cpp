/*
 * Collects output in a fixed buffer and passes it on, in order, to a string or a file descriptor.
 * Write and Repeat fill the buffer and empty it through Flush when room runs out. The first write
 * error stays in error_, and later bytes for the descriptor are then dropped.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zembra::cli {
namespace {
// The count one write call takes: the Windows C runtime's write takes an
// unsigned int, so a larger piece goes in several calls there.
#ifdef _WIN32
using write_count = unsigned int;
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;
#else
using write_count = std::size_t;
constexpr std::size_t kMaxWrite = static_cast<std::size_t>(SSIZE_MAX);
#endif
}  // namespace

void OutputBuffer::Write(const char* data, std::size_t size) noexcept {
  if (size <= sizeof buffer_ - size_) {
    std::memcpy(buffer_ + size_, data, size);
    size_ += size;
    return;
  }
  // The bytes already waiting must go out first, or a large piece written directly below would
  // overtake them.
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
  if (into_ != nullptr) {
    into_->append(data, size);
    return;
  }
  // A write may take only part: of 10 bytes with 4 taken, the next turn offers the remaining 6.
  while (size > 0 && error_ == 0) {
    const auto count = static_cast<write_count>(size < kMaxWrite ? size : kMaxWrite);
    const auto written = ::write(fd_, data, count);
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
