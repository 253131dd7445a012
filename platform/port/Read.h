#ifndef VORN_PLATFORM_PORT_READ_H_
#define VORN_PLATFORM_PORT_READ_H_

// The one rule for reading a whole file, the same on every system, on top of
// the system calls of Port.h: a read that a signal interrupted is made
// again, and reading stops at the end of the file, at a failure or at a cap.

#include <cstddef>
#include <string>

namespace vORNcommon {
namespace port {

// Appends the whole content of the file at `path` to `contents`, bytes as
// they are, but stops reading once more than `limit` bytes have been
// appended, so that a file without end (a device, a FIFO) takes bounded
// memory: a caller that finds more than `limit` knows the file is too large.
// Returns 0, or the errno value of the failure (what was read before a
// failure stays in `contents`). Throws std::bad_alloc when the content does
// not fit in memory. The file never takes a standard descriptor 0, 1 or 2
// while it is read.
// REQUIRES: `path` holds no NUL byte.
[[nodiscard]] int readWholeFile(const std::string& path, std::string& contents, std::size_t limit);

}  // namespace port
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_PORT_READ_H_
