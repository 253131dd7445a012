#ifndef RIDCONV_WRITING_H_
#define RIDCONV_WRITING_H_

// Writing to a standard stream, the same on every system: by the one write
// rule that ridconv shares with the default services (port/Write.h), and
// only up to the end of a line once the run is interrupted.

#include <cstddef>
#include <exception>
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
  [[nodiscard]] bool reached() const { return reached_; }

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

}  // namespace ridconv

#endif  // RIDCONV_WRITING_H_
