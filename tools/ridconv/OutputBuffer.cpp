#include "OutputBuffer.h"

#include "Writing.h"

namespace ridconv {

// One large buffer, so that a batch of a million lines costs a few dozen
// write calls.
OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  // Room for one more line beyond the flush point, so appending never
  // reallocates in the common case.
  buffer_.reserve(capacity_ + 4096);
}

void OutputBuffer::flush() {
  if (buffer_.empty()) return;
  writeAll(fd_, buffer_);
  buffer_.clear();
}

}  // namespace ridconv
