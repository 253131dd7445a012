#ifndef VORN_PLATFORM_PORT_WRITE_H_
#define VORN_PLATFORM_PORT_WRITE_H_

// The one rule for writing to a descriptor, shared by the default trace
// service and ridconv, on top of the system calls of Port.h:
// - a short write goes on with the rest;
// - a write that a signal interrupted is made again;
// - a non-blocking descriptor that is full is waited on, as a blocking one
//   would be;
// - a write that takes nothing and reports no error is an error (EIO):
//   retrying it could go on forever;
// - any other failure ends the write.
// Errors are errno values, to be read with std::generic_category().

#include <cstddef>

namespace vORNcommon {
namespace port {

// Lets the caller of writeAll stop early, e.g. at the end of a line once
// the run has been interrupted.
class WriteLimit {
 public:
  // Asked before every write, while bytes are left: `written` of the `size`
  // bytes at `data` are out. Returns how many of them in all are to be written: `size` to go
  // on, fewer (but not fewer than `written`) to stop there.
  [[nodiscard]] virtual std::size_t total(const char* data, std::size_t size,
                                          std::size_t written) noexcept = 0;

 protected:
  ~WriteLimit() = default;
};

// Writes the `size` bytes at `data` to `fd` by the rule above, or as many as
// `limit` (when not null) lets through. Returns 0, or the errno value of the
// write that failed. Either way `written` is how many bytes went out. Leaves
// errno as it found it.
[[nodiscard]] int writeAll(int fd, const char* data, std::size_t size, std::size_t& written,
                           WriteLimit* limit = nullptr) noexcept;

// Writes one line, `size` bytes at `data` that end with its newline, whole
// or not at all (or up to where `limit`, when not null, stops it), so that a
// line a full disk or a file-size limit refuses never leaves its first part
// glued to the next one:
// - a line that would cross the file-size limit is not written (EFBIG);
// - the first part of a line that a failure cut short is taken back from a
//   regular file that still ends with it;
// - where it cannot be (a pipe, a terminal, a file written to since),
//   `midLine` is set, and the next line written with it starts with a
//   newline of its own, ending the fragment.
// Returns 0, or the errno value of the failure. Leaves errno as it found it.
// REQUIRES: `midLine` is false for a destination nothing has been written to;
// the same flag goes with every line written to one destination.
[[nodiscard]] int writeLine(int fd, const char* data, std::size_t size, bool& midLine,
                            WriteLimit* limit = nullptr) noexcept;

}  // namespace port
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_PORT_WRITE_H_
