#include "OutputBuffer.h"

#include "StandardStreams.h"

namespace ridconv {

void writeAll(int fd, std::string_view data) {
  bool atLineStart = true;
  bool finishingLine = false;
  while (!data.empty()) {
    if (!finishingLine && interrupted()) {
      if (atLineStart) throw Interrupted();
      // The rest of the line in progress, and nothing after it.
      finishingLine = true;
      const std::size_t lineEnd = data.find('\n');
      if (lineEnd != std::string_view::npos) data = data.substr(0, lineEnd + 1);
    }
    const std::size_t written = writeSome(fd, data.data(), data.size());
    if (written == 0) continue;
    atLineStart = data[written - 1] == '\n';
    data.remove_prefix(written);
  }
  if (finishingLine) throw Interrupted();
}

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
