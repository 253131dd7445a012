#ifndef RIDCONV_EXIT_STATUS_H_
#define RIDCONV_EXIT_STATUS_H_

// The exit statuses of ridconv, which scripts test.

namespace ridconv {

// Every value converted.
inline constexpr int kExitSuccess = 0;
// At least one value failed (or the input or output failed); the others were
// still converted.
inline constexpr int kExitValueFailed = 1;
// Nothing was converted: a usage error, or a settings or trace file that
// cannot be used.
inline constexpr int kExitUsage = 2;
// The run was interrupted (SIGINT, Ctrl-C): on POSIX ridconv ends by the
// signal itself, which a shell reports as 128 + its number, this for SIGINT;
// on Windows this is the status.
inline constexpr int kExitInterrupted = 130;
// Nothing reads stdout any more: on POSIX ridconv ends by SIGPIPE, as other
// filters do, which a shell reports as this; on Windows this is the status.
inline constexpr int kExitOutputClosed = 141;

}  // namespace ridconv

#endif  // RIDCONV_EXIT_STATUS_H_
