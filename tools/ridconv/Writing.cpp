/*
 * Writes through the shared port routine, with a limit that turns an interruption into a stop at a
 * line's end and then an Interrupted exception.
 */
#include "Writing.h"

#include <cstring>
#include <system_error>

#include "Interruptions.h"
#include "port/Port.h"

namespace ridconv {

std::size_t InterruptionLimit::total(const char* data, std::size_t size,
                                     std::size_t written) noexcept {
  if (!interrupted()) return size;
  reached_ = true;
  // Already between lines, so nothing more is let through; zero counts because data starts a line.
  if (written == 0 || data[written - 1] == '\n') return written;
  const void* lineEnd = std::memchr(data + written, '\n', size - written);
  return lineEnd != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineEnd) - data) + 1
                            : size;
}

void writeAll(int fd, std::string_view data) {
  InterruptionLimit limit;
  std::size_t written = 0;
  if (const int failure =
          vORNcommon::port::writeAll(fd, data.data(), data.size(), written, &limit)) {
    // With "NE=1\nNE=4" written, the last newline is at 4, so 9 - 4 - 1 = 4 bytes are unfinished.
    const std::size_t lastLineEnd = data.substr(0, written).rfind('\n');
    const std::size_t unfinished =
        lastLineEnd == std::string_view::npos ? written : written - lastLineEnd - 1;
    if (unfinished > 0) (void)vORNcommon::port::takeBack(fd, unfinished);
    throw std::system_error(failure, std::generic_category());
  }
  if (limit.reached()) throw Interrupted();
}

}  // namespace ridconv
