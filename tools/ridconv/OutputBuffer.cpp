#include "OutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ridconv {

void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw std::system_error(errno, std::generic_category());
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  // Room for one more line beyond the flush point, so appending never
  // reallocates in the common case.
  buffer_.reserve(capacity_ + 4096);
}

void OutputBuffer::flush() {
  writeAll(fd_, buffer_);
  buffer_.clear();
}

}  // namespace ridconv
