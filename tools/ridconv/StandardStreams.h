#ifndef RIDCONV_STANDARD_STREAMS_H_
#define RIDCONV_STANDARD_STREAMS_H_

// ridconv's standard streams: what differs between POSIX
// (StandardStreamsPosix.cpp) and Windows (StandardStreamsWindows.cpp).
// Writing to them is the same everywhere (Writing.h).

#include <cstddef>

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
// - on Windows, the streams are binary, so output lines end in LF.
// REQUIRES: called first, before any file is opened or any thread started.
void prepareStandardStreams();

// Reads up to `size` bytes of `fd`, waiting until there is input, also on a
// descriptor set to non-blocking. Returns how many were read: 0 at the end of
// the input or once an interruption (Interruptions.h) has arrived. Throws
// std::system_error when reading fails.
// REQUIRES: size > 0.
[[nodiscard]] std::size_t readSome(int fd, char* buffer, std::size_t size);

// True when a read of `fd` would return without waiting (input is there, the
// input has ended or reading would fail). Where the system cannot tell, false:
// taking input for ready when it is not would hold results back until it
// comes, while the other mistake costs one flush.
[[nodiscard]] bool inputReady(int fd);

// Ends the process as a filter ends whose output nobody reads any more:
// quietly, by SIGPIPE on POSIX (a shell reports 141), with status 141 on
// Windows.
[[noreturn]] void endOutputClosed();

}  // namespace ridconv

#endif  // RIDCONV_STANDARD_STREAMS_H_
