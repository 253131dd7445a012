#include "ChunkReader.h"

#include <unistd.h>

#include <cerrno>

namespace ridconv {

ChunkReader::ChunkReader(int fd, std::size_t chunkSize) : fd_(fd), chunkSize_(chunkSize) {}

bool ChunkReader::next(std::vector<char>& chunk) {
  chunk.assign(carry_.begin(), carry_.end());
  carry_.clear();
  std::size_t limit = chunkSize_;
  std::size_t searched = 0;
  for (;;) {
    while (!atEnd_ && chunk.size() < limit) {
      if (!readMore(chunk, limit)) atEnd_ = true;
    }
    if (atEnd_) return !chunk.empty();
    // The chunk ends after its last newline; the rest starts the next one.
    const char* begin = chunk.data();
    const char* end = begin + chunk.size();
    const char* lastNewline = nullptr;
    for (const char* p = end; p > begin + searched; --p) {
      if (p[-1] == '\n') {
        lastNewline = p - 1;
        break;
      }
    }
    if (lastNewline != nullptr) {
      carry_.assign(lastNewline + 1, end);
      chunk.resize(static_cast<std::size_t>(lastNewline + 1 - begin));
      return true;
    }
    // One line longer than the chunk: read on until it ends.
    searched = chunk.size();
    limit *= 2;
  }
}

bool ChunkReader::readMore(std::vector<char>& chunk, std::size_t limit) {
  const std::size_t filled = chunk.size();
  chunk.resize(limit);
  for (;;) {
    const ssize_t count = ::read(fd_, chunk.data() + filled, limit - filled);
    if (count >= 0) {
      chunk.resize(filled + static_cast<std::size_t>(count));
      return count > 0;
    }
    if (errno != EINTR) {
      const int readErrno = errno;
      chunk.resize(filled);
      throw ReadError(readErrno, std::generic_category());
    }
  }
}

}  // namespace ridconv
