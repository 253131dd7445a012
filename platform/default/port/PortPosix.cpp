// The default services' system calls on Linux and other POSIX systems.

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "Port.h"

namespace vORNcommon {
namespace port {
namespace {

// Moves `fd` to the lowest free descriptor from 3 up, so that a file never
// takes the place of a closed standard stream: what the host later writes to
// stdout or stderr must fail, not land in this file.
int moveAboveStandardDescriptors(int fd) {
  if (fd > kStandardError) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kStandardError + 1);
  const int dupErrno = errno;
  ::close(fd);
  errno = dupErrno;
  return moved;
}

}  // namespace

long currentThreadId() noexcept { return static_cast<long>(::syscall(SYS_gettid)); }

int openForAppend(const std::string& path, int& fd) noexcept {
  int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (opened >= 0) opened = moveAboveStandardDescriptors(opened);
  if (opened < 0) return errno;
  fd = opened;
  return 0;
}

int writeAll(int fd, const char* data, std::size_t size) noexcept {
  const int savedErrno = errno;
  int failure = 0;
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor its owner made non-blocking: wait until it takes more,
      // as a blocking one would, rather than cut the record short.
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (written <= 0) {
      // A write that takes nothing and reports no error would loop forever.
      failure = written < 0 ? errno : EIO;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  errno = savedErrno;
  return failure;
}

void close(int fd) noexcept {
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
}

int readWholeFile(const std::string& path, std::string& contents, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) fd = moveAboveStandardDescriptors(fd);
  if (fd < 0) return errno;
  const std::size_t start = contents.size();
  char chunk[64 * 1024];
  int failure = 0;
  for (;;) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failure = errno;
    if (count <= 0) break;
    try {
      contents.append(chunk, static_cast<std::size_t>(count));
    } catch (...) {
      ::close(fd);
      throw;
    }
    if (contents.size() - start > limit) break;
  }
  ::close(fd);
  return failure;
}

}  // namespace port
}  // namespace vORNcommon
