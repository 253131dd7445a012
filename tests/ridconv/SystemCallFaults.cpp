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
//                       input poll had announced;
//   no-threads          no thread can be started (EAGAIN), as at a limit of
//                       processes or of memory;
//   worker-memory       memory runs out on every thread the process starts
//                       (operator new throws there), not on the first.

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

[[nodiscard]] bool injected(const char* fault) {
  const char* faults = std::getenv("PRIDC_SYSTEM_CALL_FAULTS");
  return faults != nullptr && std::strstr(faults, fault) != nullptr;
}

std::atomic<unsigned> g_waits{0};
std::atomic<bool> g_signalled{false};
std::atomic<unsigned> g_reads{0};

// Whether this thread is one the process started.
thread_local bool t_started = false;

struct Start {
  void* (*routine)(void*);
  void* argument;
};

void* startMarked(void* start) {
  const Start taken = *static_cast<Start*>(start);
  std::free(start);
  t_started = true;
  return taken.routine(taken.argument);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(
    pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (injected("no-threads")) return EAGAIN;
  auto* start = static_cast<Start*>(std::malloc(sizeof(Start)));
  if (start == nullptr) return EAGAIN;
  *start = Start{routine, argument};
  const int failure = next(thread, attributes, startMarked, start);
  if (failure != 0) std::free(start);
  return failure;
}

// The allocation of the C++ run-time, which takes its memory from malloc as
// this one does: what it allocated, this one's delete frees, and the other
// way round.
__attribute__((visibility("default"))) void* operator new(std::size_t size) {
  if (t_started && injected("worker-memory")) throw std::bad_alloc();
  void* memory = std::malloc(size > 0 ? size : 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

__attribute__((visibility("default"))) void operator delete(void* memory) noexcept {
  std::free(memory);
}

#ifdef __cpp_sized_deallocation
__attribute__((visibility("default"))) void operator delete(void* memory,
                                                            std::size_t /*size*/) noexcept {
  std::free(memory);
}
#endif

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
