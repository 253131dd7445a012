#ifndef RIDCONV_CHUNK_READER_H_
#define RIDCONV_CHUNK_READER_H_

// The input of a batch, read in large blocks of whole lines.

#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace ridconv {

// Reading the input failed.
class ReadError : public std::system_error {
 public:
  using std::system_error::system_error;
};

class ChunkReader {
 public:
  explicit ChunkReader(int fd, std::size_t chunkSize = std::size_t{256} << 10);

  // Fills `chunk` with the next whole lines of the input, about chunkSize
  // bytes of them, or more when a single line is longer. Every line ends with
  // "\n" except the last line of an input that does not end with one.
  // Returns false, with `chunk` empty, at the end of the input. Throws
  // ReadError when reading fails. `chunk` keeps its capacity, so passing the
  // same vector again allocates nothing.
  bool next(std::vector<char>& chunk);

 private:
  // Appends what one read(2) gives; returns false at the end of the input.
  bool readMore(std::vector<char>& chunk, std::size_t limit);

  int fd_;
  std::size_t chunkSize_;
  std::vector<char> carry_;  // the start of a line that did not fit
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
