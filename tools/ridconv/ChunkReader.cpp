#include "ChunkReader.h"

#include <algorithm>

#include "StandardStreams.h"

namespace ridconv {

ChunkReader::ChunkReader(int fd, std::size_t readSize)
    : fd_(fd), readSize_(std::clamp<std::size_t>(readSize, 1, kMaxLineLength)) {}

bool ChunkReader::next(Chunk& chunk, const std::function<void()>& beforeWaiting) {
  chunk.afterLongLine = false;
  std::vector<char>& text = chunk.text;
  text.assign(partial_.begin(), partial_.end());
  partial_.clear();
  if (atEnd_) {
    text.clear();
    return false;
  }

  if (!inputReady(fd_)) beforeWaiting();
  const std::size_t kept = text.size();
  text.resize(kept + readSize_);
  std::size_t count = 0;
  try {
    count = readSome(fd_, text.data() + kept, readSize_);
  } catch (const std::system_error& error) {
    text.clear();
    throw ReadError(error.code());
  }
  text.resize(kept + count);
  if (count == 0) {
    atEnd_ = true;
    // An interrupted run converts no more; at the true end, the last line
    // may have no newline, and a long one is reported all the same.
    if (interrupted()) {
      text.clear();
      return false;
    }
    chunk.afterLongLine = inLongLine_;
    inLongLine_ = false;
    return !chunk.empty();
  }

  // Only the first line of `text` can be longer than the cap: what follows
  // its end came in this one read.
  const auto firstLineEnd =
      std::find(text.begin() + static_cast<std::ptrdiff_t>(kept), text.end(), '\n');
  if (inLongLine_ || static_cast<std::size_t>(firstLineEnd - text.begin()) > kMaxLineLength) {
    if (firstLineEnd == text.end()) {
      inLongLine_ = true;
      text.clear();
      return true;
    }
    inLongLine_ = false;
    chunk.afterLongLine = true;
    text.erase(text.begin(), firstLineEnd + 1);
  }

  // The chunk ends after its last newline; the rest starts the next one.
  const auto lastLineEnd = std::find(text.rbegin(), text.rend(), '\n').base();
  partial_.assign(lastLineEnd, text.end());
  text.erase(lastLineEnd, text.end());
  return true;
}

}  // namespace ridconv
