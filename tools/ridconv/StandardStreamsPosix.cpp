// The standard streams, interruptions and processors on POSIX systems, and
// ridconv's entry point there.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "StandardStreams.h"

namespace ridconv {

static_assert(kStandardInput == STDIN_FILENO && kStandardOutput == STDOUT_FILENO &&
              kStandardError == STDERR_FILENO);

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

// A closed standard stream takes /dev/null, opened so that the stream's own
// direction fails with EBADF. Opening takes the lowest free descriptor, which
// is `fd` itself when the ones below it are open.
void occupyIfClosed(int fd, int accessMode) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int opened = ::open("/dev/null", accessMode);
  if (opened < 0 || opened == fd) return;
  ::dup2(opened, fd);
  ::close(opened);
}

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

// Waits until `fd` has input, or an interruption arrives. Returns false when
// one did.
[[nodiscard]] bool waitForInput(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {g_wakeRead, POLLIN, 0}};
  const nfds_t count = g_wakeRead >= 0 ? 2 : 1;
  for (;;) {
    if (g_signal != 0) return false;
    const int ready = ::poll(fds, count, -1);
    if (ready > 0) return fds[0].revents != 0;
    if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category());
  }
}

}  // namespace

void prepareStandardStreams() {
  occupyIfClosed(kStandardInput, O_WRONLY);
  occupyIfClosed(kStandardOutput, O_RDONLY);
  occupyIfClosed(kStandardError, O_RDONLY);

  // signal() and raise() below fail only for a number that is not a
  // signal's: their results say nothing here.
  (void)::signal(SIGPIPE, SIG_IGN);

  int wake[2];
  if (::pipe(wake) == 0) {
    for (const int end : wake) {
      ::fcntl(end, F_SETFD, FD_CLOEXEC);
      ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    g_wakeRead = wake[0];
    g_wakeWrite = wake[1];
  }
  // Ignored, the signal becomes an EFBIG failure of the write, which is
  // reported like any other.
  (void)::signal(SIGXFSZ, SIG_IGN);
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

std::size_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    if (!waitForInput(fd)) return 0;
    const ssize_t count = ::read(fd, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      throw std::system_error(errno, std::generic_category());
    }
  }
}

bool inputReady(int fd) {
  pollfd ready{fd, POLLIN, 0};
  while (::poll(&ready, 1, 0) < 0) {
    // Not known to be ready: the wait in readSome reports the failure.
    if (errno != EINTR) return false;
  }
  return ready.revents != 0;
}

unsigned usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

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
  (void)::signal(signal, SIG_DFL);
  const sigset_t set = interruptionSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(signal);
  std::_Exit(128 + signal);
}

void endOutputClosed() {
  (void)::signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

}  // namespace ridconv

// ridconv's entry point on POSIX, where arguments are bytes and reach ridconv
// as they are.
int main(int argc, char** argv) {
  ridconv::CommandLineArguments arguments;
  arguments.values.assign(argv, argv + argc);
  return ridconv::runRidconv(arguments);
}
