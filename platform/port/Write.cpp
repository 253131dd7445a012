// The one rule for writing, the same on every system.

#include "Write.h"

#include <cerrno>

#include "Port.h"

namespace vORNcommon {
namespace port {
namespace {

// Whether a write failed only because its non-blocking descriptor is full.
// EWOULDBLOCK is EAGAIN on Linux and a value of its own on some systems.
[[nodiscard]] bool mustWait(int failure) {
  if (failure == EAGAIN) return true;
  return failure == EWOULDBLOCK;
}

}  // namespace

int writeAll(int fd, const char* data, std::size_t size, std::size_t& written,
             WriteLimit* limit) noexcept {
  written = 0;
  while (written < size) {
    const std::size_t total = limit != nullptr ? limit->total(data, size, written) : size;
    if (written >= total) break;
    std::size_t count = 0;
    int failure = writeOnce(fd, data + written, total - written, count);
    if (failure == EINTR) continue;
    if (mustWait(failure)) {
      failure = waitUntilWritable(fd);
      if (failure == 0 || failure == EINTR) continue;
    }
    if (failure != 0) return failure;
    if (count == 0) return EIO;
    written += count;
  }
  return 0;
}

int writeLine(int fd, const char* data, std::size_t size, bool& midLine,
              WriteLimit* limit) noexcept {
  if (const int failure = checkFileSizeLimit(fd, size + (midLine ? 1 : 0))) return failure;
  std::size_t written = 0;
  if (midLine) {
    if (const int failure = writeAll(fd, "\n", 1, written)) return failure;
    midLine = false;
  }
  const int failure = writeAll(fd, data, size, written, limit);
  if (failure != 0 && written > 0 && !takeBack(fd, written)) midLine = true;
  return failure;
}

}  // namespace port
}  // namespace vORNcommon
