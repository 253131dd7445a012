#ifndef RIDCONV_STANDARD_STREAMS_H_
#define RIDCONV_STANDARD_STREAMS_H_

// ridconv's standard streams, interruptions and processors, and its entry
// point: the one place where POSIX and Windows differ
// (StandardStreamsPosix.cpp, StandardStreamsWindows.cpp). Writing is the same
// everywhere (StandardStreams.cpp): it follows the one write rule that
// ridconv shares with the default services (port/Write.h).
//
// A run can be interrupted: SIGINT, SIGTERM or SIGHUP on POSIX, Ctrl-C,
// Ctrl-Break or closing the console on Windows. The first one only sets a
// flag, so that ridconv stops reading, ends its output on a whole line and
// then ends as interrupted; a second one, of any of these kinds, ends the
// process at once.

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/Write.h"

namespace ridconv {

// --- the entry point ---------------------------------------------------------

// Each system's file holds ridconv's entry point, which takes the arguments
// as its system gives them and hands them on to runRidconv (main.cpp): main
// on POSIX, arguments as bytes; wmain on Windows, arguments in UTF-16,
// converted to UTF-8.

struct CommandLineArguments {
  // Argument 0 is the program's name. Each is the bytes it was given as on
  // POSIX, its UTF-8 on Windows.
  std::vector<std::string> values;
  // Windows only: the position of the first argument that is no valid
  // UTF-16 (it holds a surrogate outside a pair), which no UTF-8 can carry.
  std::optional<std::size_t> notUnicode;
};

// Runs ridconv on `arguments` and returns its exit status (or ends the
// process as an interrupted run or a closed output ends it).
[[nodiscard]] int runRidconv(const CommandLineArguments& arguments);

// --- the streams, what differs -----------------------------------------------

// The descriptors of the standard streams, the same on every system.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Makes the standard streams safe to use:
// - a closed stdin, stdout or stderr is occupied by a descriptor on which
//   reading (stdin) or writing (stdout, stderr) fails, so that no file
//   opened later takes its place and a closed stdout is a write failure;
// - a write to a closed pipe fails with EPIPE instead of killing the process,
//   and one past the file-size limit (ulimit -f) with EFBIG instead of
//   SIGXFSZ;
// - interruptions are caught as described above (an interruption that the
//   parent set to be ignored stays ignored);
// - on Windows, the streams are binary, so output lines end in LF.
// REQUIRES: called first in main, before any file is opened or any thread
// started.
void prepareStandardStreams();

// Reads up to `size` bytes of `fd`, waiting until there is input, also on a
// descriptor set to non-blocking. Returns how many were read: 0 at the end of
// the input or once an interruption has arrived. Throws std::system_error
// when reading fails.
// REQUIRES: size > 0.
[[nodiscard]] std::size_t readSome(int fd, char* buffer, std::size_t size);

// True when a read of `fd` would return without waiting (input is there, the
// input has ended or reading would fail). Where the system cannot tell, false:
// taking input for ready when it is not would hold results back until it
// comes, while the other mistake costs one flush.
[[nodiscard]] bool inputReady(int fd);

// How many processors this process may run on (its affinity, as taskset or
// start /affinity set it), at least 1.
[[nodiscard]] unsigned usableProcessors();

// True once the run has been interrupted.
[[nodiscard]] bool interrupted();

// Runs `startThreads`, which starts threads, so that none of those threads
// takes an interruption: it must reach the thread that reads and writes, to
// cut its waits short.
void startThreadsWithoutInterrupts(const std::function<void()>& startThreads);

// Ends the process as an interrupted run ends: by the same signal on POSIX
// (a shell reports 128 + its number: 130 for SIGINT, 143 for SIGTERM), with
// status 130 on Windows.
// REQUIRES: interrupted(); everything to be written has been written.
[[noreturn]] void endInterrupted();

// Ends the process as a filter ends whose output nobody reads any more:
// quietly, by SIGPIPE on POSIX (a shell reports 141), with status 141 on
// Windows.
[[noreturn]] void endOutputClosed();

// --- writing, the same everywhere --------------------------------------------

// Output collected in one large buffer and written to a file descriptor only
// when the buffer fills up or is flushed, so that a batch of a million lines
// costs a few dozen write calls.

// The run was interrupted while writing; what was written ends on a whole
// line.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// Lets a write through until the run is interrupted, and from then on only
// to the end of the line it is in.
class InterruptionLimit final : public vORNcommon::port::WriteLimit {
 public:
  std::size_t total(const char* data, std::size_t size, std::size_t written) noexcept override;

  // Whether the run was interrupted while writing, so the write stopped at
  // the end of a line (or at the end of the data).
  [[nodiscard]] bool reached() const { return reached_; }

 private:
  bool reached_ = false;
};

// Writes all of `data` to `fd` by the one write rule (port/Write.h). Once
// the run is interrupted, finishes the line it is in and throws Interrupted.
// When writing fails, takes back the unfinished line it leaves in a regular
// file, so that no result is cut short into another value (NE=4 of NE=42),
// and throws std::system_error.
// REQUIRES: `data` starts at the start of a line.
void writeAll(int fd, std::string_view data);

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, std::size_t capacity = std::size_t{1} << 20);

  // Appends `text` and a newline.
  void writeLine(std::string_view text) {
    buffer_.append(text);
    buffer_ += '\n';
    if (buffer_.size() >= capacity_) flush();
  }

  // Appends `text` as it is.
  void write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= capacity_) flush();
  }

  // Writes what is buffered. Throws std::system_error when writing fails.
  void flush();

 private:
  int fd_;
  std::size_t capacity_;
  std::string buffer_;
};

}  // namespace ridconv

#endif  // RIDCONV_STANDARD_STREAMS_H_
