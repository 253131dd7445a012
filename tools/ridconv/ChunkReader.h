#ifndef RIDCONV_CHUNK_READER_H_
#define RIDCONV_CHUNK_READER_H_

// The input of a batch, read as it arrives and handed on in whole lines.

#include <cstddef>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

namespace ridconv {

// The longest input line taken, without its newline. DNs are short; a
// longer line is skipped, so memory stays bounded whatever the input.
inline constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

// Reading the input failed.
class ReadError : public std::system_error {
 public:
  using std::system_error::system_error;
};

// Lines of the input, as one read gave them.
struct Chunk {
  // A line longer than kMaxLineLength ended just before `text`; its bytes
  // were dropped.
  bool afterLongLine = false;
  // Whole lines, each ending with "\n" except the last line of an input that
  // does not end with one.
  std::vector<char> text;

  bool empty() const { return !afterLongLine && text.empty(); }
};

class ChunkReader {
 public:
  // REQUIRES: 0 < readSize <= kMaxLineLength, so that no line longer than
  // the cap can be whole within one read.
  explicit ChunkReader(int fd, std::size_t readSize = std::size_t{256} << 10);

  // Reads once and fills `chunk` with the lines that this read completed,
  // which may be none. Before a read that would wait for input, calls
  // `beforeWaiting`: whoever converts the lines writes out its results then,
  // so that each result is written before ridconv waits for more input.
  // Returns false, with `chunk` empty, at the end of the input or once the
  // run has been interrupted. Throws ReadError when reading fails. `chunk`
  // keeps its capacity, so passing the same one again allocates nothing.
  bool next(Chunk& chunk, const std::function<void()>& beforeWaiting);

 private:
  int fd_;
  std::size_t readSize_;
  std::vector<char> partial_;  // the start of a line that has not ended yet
  bool inLongLine_ = false;    // dropping the rest of a line that is too long
  bool atEnd_ = false;
};

// Calls `onLine(line)` for each line of `text`, without its line end: "\n",
// or "\r\n" as in files made on Windows. A last line without one counts too;
// any other carriage return is part of the line.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      onLine(text);
      return;
    }
    const bool crlf = newline > 0 && text[newline - 1] == '\r';
    onLine(text.substr(0, crlf ? newline - 1 : newline));
    text.remove_prefix(newline + 1);
  }
}

}  // namespace ridconv

#endif  // RIDCONV_CHUNK_READER_H_
