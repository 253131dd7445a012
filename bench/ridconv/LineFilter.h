#ifndef PRIDC_BENCH_RIDCONV_LINE_FILTER_H_
#define PRIDC_BENCH_RIDCONV_LINE_FILTER_H_

// The least a line filter does and still prints what ridconv prints for any
// input: stdin read in reads of 1 MiB into one static buffer, lines found by
// memchr, each result written in place into one static output buffer, which
// goes out in writes of 1 MiB or more. A line ends at "\n", without a "\r"
// just before it; a last line without "\n" counts too; a line longer than
// ridconv's cap gives an empty line, as ridconv prints it. No threads, no
// messages, no waiting for input to convert what has come: the floor that
// scripts/bench-ridconv times ridconv against.

#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace ridconv_floor {

// ridconv's cap on a line, without its line end.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 20;
// Room that `convert` may fill for one line, its "\n" included.
inline constexpr std::size_t kMaxResult = 32;

inline constexpr std::size_t kRead = std::size_t{1} << 20;

// Writes `size` bytes from `data` to stdout; false when writing fails.
inline bool writeOut(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(1, data, size);
    if (written < 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Calls `convert(begin, end, out)` for each line of stdin, [begin, end)
// without its line end, which writes the line's result and its "\n" at
// `out` (at most kMaxResult bytes) and returns their end. Returns the exit
// status: 1 when reading or writing fails.
template <typename Convert>
int filterLines(Convert convert) {
  // The start of a line that has not ended (up to the cap, and a "\r"), then
  // a read.
  static char input[kMaxLine + 1 + kRead];
  static char output[kRead + kMaxResult];
  char* out = output;
  std::size_t kept = 0;
  bool inLongLine = false;  // the start of this line was too long, and dropped
  for (;;) {
    const ssize_t count = ::read(0, input + kept, kRead);
    if (count < 0) return 1;
    const char* at = input;
    const char* const end = input + kept + count;
    if (count == 0) {
      // A last line without "\n": its "\r" is a part of it.
      if (inLongLine || kept > kMaxLine) {
        *out++ = '\n';
      } else if (kept > 0) {
        out = convert(at, end, out);
      }
      return writeOut(output, static_cast<std::size_t>(out - output)) ? 0 : 1;
    }
    for (const char* newline; (newline = static_cast<const char*>(std::memchr(
                                   at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
         at = newline + 1) {
      const char* lineEnd = newline > at && newline[-1] == '\r' ? newline - 1 : newline;
      if (inLongLine || static_cast<std::size_t>(lineEnd - at) > kMaxLine) {
        inLongLine = false;
        *out++ = '\n';
      } else {
        out = convert(at, lineEnd, out);
      }
      if (out - output >= static_cast<std::ptrdiff_t>(kRead)) {
        if (!writeOut(output, static_cast<std::size_t>(out - output))) return 1;
        out = output;
      }
    }
    kept = static_cast<std::size_t>(end - at);
    if (kept > kMaxLine + 1) {
      // Too long whatever follows: its bytes are not needed.
      inLongLine = true;
      kept = 0;
    }
    std::memmove(input, at, kept);
  }
}

}  // namespace ridconv_floor

#endif  // PRIDC_BENCH_RIDCONV_LINE_FILTER_H_
