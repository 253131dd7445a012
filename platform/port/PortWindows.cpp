// The default services' system calls on Windows.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <new>
#include <string>

#include "Port.h"

namespace vORNcommon {
namespace port {
namespace {

// The errno value that says what a Win32 error code says, for the errors a
// file open or write can meet.
[[nodiscard]] int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

// The UTF-16 name that the UTF-8 `path` spells. Returns 0, or EILSEQ when
// `path` is not valid UTF-8 (a stray byte, an overlong form, a surrogate), for
// which no name could be chosen without guessing; ENOMEM when memory ran out.
// The ANSI functions would read `path` in the code page instead, which has no
// character for most of Unicode.
[[nodiscard]] int wideName(const std::string& path, std::wstring& name) noexcept {
  name.clear();
  if (path.empty()) return 0;
  if (path.size() > INT_MAX) return ENAMETOOLONG;
  const int size = static_cast<int>(path.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (length <= 0) return EILSEQ;
  try {
    name.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, name.data(),
                            length) != length) {
    return EILSEQ;
  }
  return 0;
}

// Moves `fd` to a descriptor from 3 up, so that a file never takes the place
// of a standard stream the process was started without.
[[nodiscard]] int moveAboveStandardDescriptors(int fd) {
  int held[kStandardError + 1];
  int heldCount = 0;
  while (fd >= 0 && fd <= kStandardError) {
    held[heldCount++] = fd;
    fd = ::_dup(fd);
  }
  const int dupErrno = errno;
  while (heldCount > 0) ::_close(held[--heldCount]);
  errno = dupErrno;
  return fd;
}

// What an open of `name` that failed with `failure` reports. Windows refuses
// to open a directory as a file with "access denied"; both opens say what
// POSIX says instead, which is what is wrong.
[[nodiscard]] int openFailure(const std::wstring& name, int failure) {
  const int savedErrno = errno;
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  errno = savedErrno;
  const bool directory =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return directory ? EISDIR : failure;
}

}  // namespace

long currentThreadId() noexcept { return static_cast<long>(::GetCurrentThreadId()); }

int openForAppend(const std::string& path, int& fd) noexcept {
  std::wstring name;
  if (const int failure = wideName(path, name)) return failure;
  const int savedErrno = errno;
  // FILE_APPEND_DATA alone makes every write land at the end of the file at
  // once, as O_APPEND does; the CRT's own _O_APPEND seeks before each write.
  SECURITY_ATTRIBUTES notInherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  const HANDLE file = ::CreateFileW(name.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &notInherited, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return openFailure(name, errnoOf(::GetLastError()));
  int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (opened < 0) {
    ::CloseHandle(file);
    errno = savedErrno;
    return EMFILE;
  }
  opened = moveAboveStandardDescriptors(opened);
  const int failure = opened < 0 ? errno : 0;
  errno = savedErrno;
  if (failure == 0) fd = opened;
  return failure;
}

int writeOnce(int fd, const char* data, std::size_t size, std::size_t& written) noexcept {
  written = 0;
  // The CRT would turn "\n" into "\r\n" on a descriptor in text mode (the
  // standard streams start in it): write to the system handle instead, so
  // the bytes are the same on every platform.
  const int savedErrno = errno;
  const intptr_t handle = ::_get_osfhandle(fd);
  errno = savedErrno;
  if (handle == -1 || handle == -2) return EBADF;
  const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
  DWORD count = 0;
  if (!::WriteFile(reinterpret_cast<HANDLE>(handle), data, chunk, &count, nullptr)) {
    const DWORD error = ::GetLastError();
    // A handle not opened for writing: POSIX says EBADF.
    return error == ERROR_ACCESS_DENIED ? EBADF : errnoOf(error);
  }
  written = count;
  return 0;
}

// Pipes, files and consoles are written blocking here: no write reports
// EAGAIN, so there is nothing to wait for.
int waitUntilWritable(int) noexcept { return 0; }

// Windows has no file-size limit of the process.
int checkFileSizeLimit(int, std::size_t) noexcept { return 0; }

// Not done on Windows: the trace file's handle, opened for appending alone,
// cannot shorten the file. A record cut short there stays, and the next one
// starts on a line of its own.
bool takeBack(int, std::size_t) noexcept { return false; }

void close(int fd) noexcept {
  const int savedErrno = errno;
  ::_close(fd);
  errno = savedErrno;
}

bool sameFile(int fd, int other) noexcept {
  const int savedErrno = errno;
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  const auto handleOf = [](int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  };
  const HANDLE firstHandle = handleOf(fd);
  const HANDLE secondHandle = handleOf(other);
  // Only files on a disk have an index; pipes and consoles fail here.
  const bool same = firstHandle != INVALID_HANDLE_VALUE && secondHandle != INVALID_HANDLE_VALUE &&
                    ::GetFileType(firstHandle) == FILE_TYPE_DISK &&
                    ::GetFileInformationByHandle(firstHandle, &first) &&
                    ::GetFileInformationByHandle(secondHandle, &second) &&
                    first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                    first.nFileIndexHigh == second.nFileIndexHigh &&
                    first.nFileIndexLow == second.nFileIndexLow;
  errno = savedErrno;
  return same;
}

int openForReading(const std::string& path, int& fd) {
  std::wstring name;
  if (const int failure = wideName(path, name)) {
    if (failure == ENOMEM) throw std::bad_alloc();
    return failure;
  }
  const int savedErrno = errno;
  int opened = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  int failure = 0;
  if (opened < 0) {
    failure = openFailure(name, errno);
  } else {
    opened = moveAboveStandardDescriptors(opened);
    if (opened < 0) failure = errno;
  }
  errno = savedErrno;
  if (failure == 0) fd = opened;
  return failure;
}

int readOnce(int fd, char* buffer, std::size_t size, std::size_t& count) noexcept {
  const int savedErrno = errno;
  const unsigned int chunk = size > 0x10000000 ? 0x10000000 : static_cast<unsigned int>(size);
  const int got = ::_read(fd, buffer, chunk);
  const int failure = got < 0 ? errno : 0;
  errno = savedErrno;
  count = got > 0 ? static_cast<std::size_t>(got) : 0;
  return failure;
}

bool pinModuleHolding(const void* address) noexcept {
  const int savedErrno = errno;
  const DWORD savedError = ::GetLastError();
  HMODULE module = nullptr;
  const bool pinned =
      ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           static_cast<LPCWSTR>(address), &module) != 0;
  ::SetLastError(savedError);
  errno = savedErrno;
  return pinned;
}

}  // namespace port
}  // namespace vORNcommon
