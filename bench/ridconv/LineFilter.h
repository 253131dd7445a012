#ifndef PRIDC_BENCH_RIDCONV_LINE_FILTER_H_
#define PRIDC_BENCH_RIDCONV_LINE_FILTER_H_

// The least a line filter does: stdin read in large blocks, each line handed
// to `convert`, which appends its result to the output, and the output
// written in large blocks. No chunks, no threads, no line cap, no messages:
// the floor that scripts/bench-ridconv times ridconv against.

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ridconv_floor {

// Writes all of `data` to stdout; false when writing fails.
inline bool writeOut(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(1, data.data(), data.size());
    if (written < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Calls `convert(line, output)` for each line of stdin, without its "\n",
// and ends each result with "\n". Returns the exit status.
template <typename Convert>
int filterLines(Convert&& convert) {
  constexpr std::size_t kBlock = std::size_t{256} << 10;
  constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  std::vector<char> input;
  std::size_t kept = 0;  // the start of a line that has not ended yet
  std::string output;
  for (;;) {
    input.resize(kept + kBlock);
    const ssize_t count = ::read(0, input.data() + kept, kBlock);
    if (count < 0) return 1;
    std::string_view text(input.data(), kept + static_cast<std::size_t>(count));
    if (count == 0) {
      // A last line without a newline counts too.
      if (!text.empty()) {
        convert(text, output);
        output += '\n';
      }
      return writeOut(output) ? 0 : 1;
    }
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(end + 1)) {
      convert(text.substr(0, end), output);
      output += '\n';
    }
    if (output.size() >= kFlushAt) {
      if (!writeOut(output)) return 1;
      output.clear();
    }
    kept = text.size();
    std::memmove(input.data(), text.data(), kept);
  }
}

}  // namespace ridconv_floor

#endif  // PRIDC_BENCH_RIDCONV_LINE_FILTER_H_
