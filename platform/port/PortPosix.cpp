// The default services' system calls on Linux and other POSIX systems.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "Port.h"

namespace vORNcommon {
namespace port {
namespace {

// Moves `fd` to the lowest free descriptor from 3 up, so that a file never
// takes the place of a closed standard stream: what the host later writes to
// stdout or stderr must fail, not land in this file.
[[nodiscard]] int moveAboveStandardDescriptors(int fd) {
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

int writeOnce(int fd, const char* data, std::size_t size, std::size_t& written) noexcept {
  const int savedErrno = errno;
  const ssize_t count = ::write(fd, data, size);
  const int failure = count < 0 ? errno : 0;
  errno = savedErrno;
  written = count > 0 ? static_cast<std::size_t>(count) : 0;
  return failure;
}

int waitUntilWritable(int fd) noexcept {
  const int savedErrno = errno;
  pollfd writable{fd, POLLOUT, 0};
  const int failure = ::poll(&writable, 1, -1) < 0 ? errno : 0;
  errno = savedErrno;
  return failure;
}

int checkFileSizeLimit(int fd, std::size_t size) noexcept {
  const int savedErrno = errno;
  int failure = 0;
  rlimit limit{};
  struct stat file {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
    // An appending write lands at the end of the file, any other one where
    // the descriptor stands.
    off_t at = file.st_size;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_APPEND) == 0) {
      const off_t offset = ::lseek(fd, 0, SEEK_CUR);
      if (offset >= 0) at = offset;
    }
    const auto end = static_cast<std::uintmax_t>(at) + size;
    if (end > static_cast<std::uintmax_t>(limit.rlim_cur)) failure = EFBIG;
  }
  errno = savedErrno;
  return failure;
}

bool takeBack(int fd, std::size_t size) noexcept {
  const int savedErrno = errno;
  struct stat file {};
  // Where this descriptor's last write ended; an appending one stands there
  // too.
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  const bool stillLast = end >= 0 && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
                         file.st_size == end && static_cast<std::uintmax_t>(end) >= size;
  const off_t start = end - static_cast<off_t>(size);
  const bool takenBack =
      stillLast && ::ftruncate(fd, start) == 0 && ::lseek(fd, start, SEEK_SET) == start;
  errno = savedErrno;
  return takenBack;
}

void close(int fd) noexcept {
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
}

bool sameFile(int fd, int other) noexcept {
  const int savedErrno = errno;
  struct stat first {};
  struct stat second {};
  const bool same = ::fstat(fd, &first) == 0 && S_ISREG(first.st_mode) &&
                    ::fstat(other, &second) == 0 && first.st_dev == second.st_dev &&
                    first.st_ino == second.st_ino;
  errno = savedErrno;
  return same;
}

int openForReading(const std::string& path, int& fd) {
  const int savedErrno = errno;
  int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened >= 0) opened = moveAboveStandardDescriptors(opened);
  const int failure = opened < 0 ? errno : 0;
  errno = savedErrno;
  if (failure == 0) fd = opened;
  return failure;
}

int readOnce(int fd, char* buffer, std::size_t size, std::size_t& count) noexcept {
  const int savedErrno = errno;
  const ssize_t got = ::read(fd, buffer, size);
  const int failure = got < 0 ? errno : 0;
  errno = savedErrno;
  count = got > 0 ? static_cast<std::size_t>(got) : 0;
  return failure;
}

bool pinModuleHolding(const void* address) noexcept {
  const int savedErrno = errno;
  Dl_info info{};
  bool pinned = false;
  // A second reference to the module, by the name it was loaded under, that
  // is never dropped: RTLD_NOLOAD loads nothing new, and RTLD_NODELETE keeps
  // the module past the last dlclose. The program itself, which is never
  // unloaded, is loaded under no name that RTLD_NOLOAD finds.
  if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    pinned = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    // A failure leaves no message behind for the host's own dlerror().
    if (!pinned) static_cast<void>(::dlerror());
  }
  errno = savedErrno;
  return pinned;
}

}  // namespace port
}  // namespace vORNcommon
