#ifndef RIDCONV_STANDARD_STREAMS_H_
#define RIDCONV_STANDARD_STREAMS_H_

// ridconv's standard streams, interruptions and processors, the one place
// where POSIX and Windows differ (StandardStreamsPosix.cpp, StandardStreamsWindows.cpp).
//
// A run can be interrupted: SIGINT, SIGTERM or SIGHUP on POSIX, Ctrl-C,
// Ctrl-Break or closing the console on Windows. The first one only sets a
// flag, so that ridconv stops reading, ends its output on a whole line and
// then ends as interrupted; a second one, of any of these kinds, ends the
// process at once.
//
// Writing is not here: it follows the one write rule that ridconv shares
// with the default services (port/Write.h, OutputBuffer.h).

#include <cstddef>
#include <functional>

namespace ridconv {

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
std::size_t readSome(int fd, char* buffer, std::size_t size);

// True when a read of `fd` would return without waiting (input is there, the
// input has ended or reading would fail).
bool inputReady(int fd);

// How many processors this process may run on (its affinity, as taskset or
// start /affinity set it), at least 1.
unsigned usableProcessors();

// True once the run has been interrupted.
bool interrupted();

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

}  // namespace ridconv

#endif  // RIDCONV_STANDARD_STREAMS_H_
