// The one rule for reading a whole file, the same on every system.

#include "Read.h"

#include <cerrno>

#include "Port.h"

namespace vORNcommon {
namespace port {

int readWholeFile(const std::string& path, std::string& contents, std::size_t limit) {
  int fd = -1;
  if (const int failure = openForReading(path, fd)) return failure;
  const std::size_t start = contents.size();
  char chunk[64 * 1024];
  int failure = 0;
  for (;;) {
    std::size_t count = 0;
    failure = readOnce(fd, chunk, sizeof chunk, count);
    if (failure == EINTR) continue;
    if (failure != 0 || count == 0) break;
    try {
      contents.append(chunk, count);
    } catch (...) {
      close(fd);
      throw;
    }
    if (contents.size() - start > limit) break;
  }
  close(fd);
  return failure;
}

}  // namespace port
}  // namespace vORNcommon
