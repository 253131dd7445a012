#ifndef RIDCONV_OUTPUT_BUFFER_H_
#define RIDCONV_OUTPUT_BUFFER_H_

// Output collected in one large buffer and written to a file descriptor only
// when the buffer fills up or is flushed, so that a batch of a million lines
// costs a few dozen write calls.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "port/Write.h"

namespace ridconv {

// The run was interrupted while writing; what was written ends on a whole
// line.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// Lets a write through until the run is interrupted, and from then on only
// to the end of the line it is in.
class InterruptionLimit final : public vORNcommon::port::WriteLimit {
 public:
  std::size_t total(const char* data, std::size_t size, std::size_t written) noexcept override;

  // Whether the run was interrupted while writing, so the write stopped at
  // the end of a line (or at the end of the data).
  bool reached() const { return reached_; }

 private:
  bool reached_ = false;
};

// Writes all of `data` to `fd` by the one write rule (port/Write.h). Once
// the run is interrupted, finishes the line it is in and throws Interrupted.
// When writing fails, takes back the unfinished line it leaves in a regular
// file, so that no result is cut short into another value (NE=4 of NE=42),
// and throws std::system_error.
// REQUIRES: `data` starts at the start of a line.
void writeAll(int fd, std::string_view data);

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

  // Writes what is buffered. Throws std::system_error when writing fails.
  void flush();

 private:
  int fd_;
  std::size_t capacity_;
  std::string buffer_;
};

}  // namespace ridconv

#endif  // RIDCONV_OUTPUT_BUFFER_H_
