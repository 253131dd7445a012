#ifndef RIDCONV_INTERRUPTIONS_H_
#define RIDCONV_INTERRUPTIONS_H_

// Interruptions of a run: SIGINT, SIGTERM or SIGHUP on POSIX
// (InterruptionsPosix.cpp), Ctrl-C, Ctrl-Break or closing the console on
// Windows (InterruptionsWindows.cpp). The first one only sets a flag, so that
// ridconv stops reading, ends its output on a whole line and then ends as
// interrupted; a second one, of any of these kinds, ends the process at once.

#include <functional>

namespace ridconv {

// Catches interruptions from here on; one that the parent set to be ignored
// stays ignored.
// REQUIRES: called once, after prepareStandardStreams (StandardStreams.h), so
// that no descriptor it opens takes a standard stream's place, and before
// any thread is started.
void catchInterruptions();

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

}  // namespace ridconv

#endif  // RIDCONV_INTERRUPTIONS_H_
