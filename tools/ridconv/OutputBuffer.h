#ifndef RIDCONV_OUTPUT_BUFFER_H_
#define RIDCONV_OUTPUT_BUFFER_H_

// Output collected in one large buffer and written to a file descriptor only
// when the buffer fills up or is flushed.

#include <cstddef>
#include <string>
#include <string_view>

namespace ridconv {

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, std::size_t capacity = std::size_t{1} << 20);

  // Appends `text` and a newline.
  void writeLine(std::string_view text) {
    buffer_.append(text);
    buffer_ += '\n';
    if (buffer_.size() >= capacity_) flush();
  }

  // Appends `text` as it is.
  void write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= capacity_) flush();
  }

  // Writes what is buffered, as writeAll (Writing.h) writes: throws
  // Interrupted or std::system_error as it does.
  void flush();

 private:
  int fd_;
  std::size_t capacity_;
  std::string buffer_;
};

}  // namespace ridconv

#endif  // RIDCONV_OUTPUT_BUFFER_H_
