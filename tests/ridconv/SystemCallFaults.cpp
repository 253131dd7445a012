// Misbehaviour that real systems allow and that no test could time, put into
// ridconv by preloading this library (LD_PRELOAD) where a test names it in
// PRIDC_SYSTEM_CALL_FAULTS:
//   poll-eintr          every other poll that may wait fails at once with
//                       EINTR, as when a signal that ridconv does not catch
//                       (SIGWINCH, SIGCHLD with a handler) comes;
//   signal-before-poll  SIGINT comes just before the first wait for input:
//                       after ridconv last looked at its flag, before poll;
//   read-eagain         every other read of stdin fails with EAGAIN, as on a
//                       descriptor shared with another reader that took the
//                       input poll had announced.

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

[[nodiscard]] bool injected(const char* fault) {
  const char* faults = std::getenv("PRIDC_SYSTEM_CALL_FAULTS");
  return faults != nullptr && std::strstr(faults, fault) != nullptr;
}

std::atomic<unsigned> g_waits{0};
std::atomic<bool> g_signalled{false};
std::atomic<unsigned> g_reads{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) int poll(pollfd* fds, nfds_t count, int timeout) {
  using Poll = int (*)(pollfd*, nfds_t, int);
  static const auto next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  if (timeout != 0) {
    if (count > 0 && fds[0].fd == STDIN_FILENO && injected("signal-before-poll") &&
        !g_signalled.exchange(true)) {
      (void)::raise(SIGINT);
    }
    if (injected("poll-eintr") && g_waits.fetch_add(1) % 2 == 0) {
      errno = EINTR;
      return -1;
    }
  }
  return next(fds, count, timeout);
}

extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer,
                                                               std::size_t count) {
  using Read = ssize_t (*)(int, void*, std::size_t);
  static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  if (fd == STDIN_FILENO && injected("read-eagain") && g_reads.fetch_add(1) % 2 == 0) {
    errno = EAGAIN;
    return -1;
  }
  return next(fd, buffer, count);
}
