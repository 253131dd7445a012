// The standard streams on POSIX systems.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "Interruptions.h"
#include "InterruptionsPosix.h"
#include "StandardStreams.h"

namespace ridconv {

static_assert(kStandardInput == STDIN_FILENO && kStandardOutput == STDOUT_FILENO &&
              kStandardError == STDERR_FILENO);

namespace {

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

// Waits until `fd` has input, or an interruption arrives. Returns false when
// one did.
[[nodiscard]] bool waitForInput(int fd) {
  const int wake = interruptionDescriptor();
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  const nfds_t count = wake >= 0 ? 2 : 1;
  for (;;) {
    if (interrupted()) return false;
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

  // signal() and raise() in this file fail only for a number that is not a
  // signal's: their results say nothing here.
  (void)::signal(SIGPIPE, SIG_IGN);
  // Ignored, the signal becomes an EFBIG failure of the write, which is
  // reported like any other.
  (void)::signal(SIGXFSZ, SIG_IGN);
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
