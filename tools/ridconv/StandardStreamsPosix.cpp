// The standard streams, interruptions and processors on POSIX systems.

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
namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The first interruption's signal, 0 before one arrives.
volatile sig_atomic_t g_signal = 0;

// Both ends of a pipe that the handler writes a byte to, so that a wait for
// input that starts just after the flag was checked still ends at once.
int g_wakeRead = -1;
int g_wakeWrite = -1;

extern "C" void onInterruption(int signal) {
  const int savedErrno = errno;
  if (g_signal == 0) g_signal = signal;
  const char byte = 0;
  // Non-blocking: a full pipe already holds a wake-up.
  if (g_wakeWrite >= 0) (void)!::write(g_wakeWrite, &byte, 1);
  errno = savedErrno;
}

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

void catchInterruption(int signal) {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART, so that a blocked read or write returns with EINTR; after
  // the first one the default action applies again, so a second ends the
  // process at once.
  action.sa_flags = SA_RESETHAND;
  struct sigaction previous {};
  if (::sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
    ::sigaction(signal, &previous, nullptr);
  }
}

sigset_t interruptionSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterruptions) sigaddset(&set, signal);
  return set;
}

// Waits until `fd` is ready for `events`; with `wakeable`, an interruption
// ends the wait too. Returns false when it did.
bool waitFor(int fd, short events, bool wakeable) {
  pollfd fds[2] = {{fd, events, 0}, {g_wakeRead, POLLIN, 0}};
  const nfds_t count = wakeable && g_wakeRead >= 0 ? 2 : 1;
  for (;;) {
    if (wakeable && g_signal != 0) return false;
    const int ready = ::poll(fds, count, -1);
    if (ready > 0) return fds[0].revents != 0;
    if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category());
    if (g_signal != 0) return false;
  }
}

}  // namespace

void prepareStandardStreams() {
  occupyIfClosed(STDIN_FILENO, O_WRONLY);
  occupyIfClosed(STDOUT_FILENO, O_RDONLY);
  occupyIfClosed(STDERR_FILENO, O_RDONLY);

  ::signal(SIGPIPE, SIG_IGN);

  int wake[2];
  if (::pipe(wake) == 0) {
    for (const int end : wake) {
      ::fcntl(end, F_SETFD, FD_CLOEXEC);
      ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    g_wakeRead = wake[0];
    g_wakeWrite = wake[1];
  }
  for (const int signal : kInterruptions) catchInterruption(signal);
}

std::size_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    if (!waitFor(fd, POLLIN, true)) return 0;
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
    if (errno != EINTR) return true;
  }
  return ready.revents != 0;
}

std::size_t writeSome(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t count = ::write(fd, data, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) return 0;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      throw std::system_error(errno, std::generic_category());
    }
    // The write must go on after an interruption, to finish its line, so
    // the wake-up pipe plays no part here; poll(2) itself returns on EINTR.
    if (!waitFor(fd, POLLOUT, false)) return 0;
  }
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
  ::signal(signal, SIG_DFL);
  const sigset_t set = interruptionSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

void endOutputClosed() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

}  // namespace ridconv
