// Interruptions on POSIX systems: SIGINT, SIGTERM and SIGHUP.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Interruptions.h"
#include "InterruptionsPosix.h"

namespace ridconv {
namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kInterruptionCount = sizeof kInterruptions / sizeof kInterruptions[0];

// The first interruption's signal, 0 before one arrives.
volatile sig_atomic_t g_signal = 0;

// Which of kInterruptions are caught; one the parent set to be ignored is
// not. Written while they are blocked, before any can reach the handler.
bool g_caught[kInterruptionCount] = {};

// Both ends of a pipe that the handler writes a byte to, so that a wait for
// input that starts just after the flag was checked still ends at once.
int g_wakeRead = -1;
int g_wakeWrite = -1;

// A signal handler of C language linkage, as the system calls it; static, so
// that it stays inside this file (in an anonymous namespace alone, a function
// of C linkage would still be a global symbol).
extern "C" {
static void onInterruption(int signal) {
  const int savedErrno = errno;
  if (g_signal == 0) g_signal = signal;
  // From now on every interruption that was caught takes its default
  // action, whatever its kind, so that a second one ends the process at
  // once. (The handler runs with all of them blocked: one that is already
  // on its way takes the default action as soon as the handler returns.)
  for (int i = 0; i < kInterruptionCount; ++i) {
    // signal() fails only for a number that is not a signal's.
    if (g_caught[i]) (void)::signal(kInterruptions[i], SIG_DFL);
  }
  const char byte = 0;
  // Non-blocking: a full pipe already holds a wake-up.
  if (g_wakeWrite >= 0) (void)!::write(g_wakeWrite, &byte, 1);
  errno = savedErrno;
}
}  // extern "C"

[[nodiscard]] sigset_t interruptionSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterruptions) sigaddset(&set, signal);
  return set;
}

// Whether the parent set `signal` to be ignored (nohup, a background job):
// it stays ignored.
[[nodiscard]] bool ignoredByParent(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Returns whether `signal` is now caught.
[[nodiscard]] bool catchInterruption(int signal) {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  action.sa_mask = interruptionSet();
  // No SA_RESTART, so that a blocked read or write returns with EINTR.
  action.sa_flags = 0;
  return ::sigaction(signal, &action, nullptr) == 0;
}

void openWakePipe() {
  int wake[2];
  if (::pipe(wake) != 0) return;
  for (const int end : wake) {
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  g_wakeRead = wake[0];
  g_wakeWrite = wake[1];
}

}  // namespace

void catchInterruptions() {
  openWakePipe();
  // Held back until every handler is in place, so that the first one resets
  // all of them.
  const sigset_t interruptions = interruptionSet();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &interruptions, &previous);
  for (int i = 0; i < kInterruptionCount; ++i) {
    g_caught[i] = !ignoredByParent(kInterruptions[i]) && catchInterruption(kInterruptions[i]);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

int interruptionDescriptor() { return g_wakeRead; }

bool interrupted() { return g_signal != 0; }

void startThreadsWithoutInterrupts(const std::function<void()>& startThreads) {
  const sigset_t blocked = interruptionSet();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    startThreads();
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void endInterrupted() {
  const int signal = g_signal;
  // signal() and raise() fail only for a number that is not a signal's:
  // their results say nothing here.
  (void)::signal(signal, SIG_DFL);
  const sigset_t set = interruptionSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace ridconv
