#ifndef VORN_PLATFORM_PORT_PORT_H_
#define VORN_PLATFORM_PORT_PORT_H_

// What the default services (and the C surface) need of the operating
// system, and nothing more.
// PortPosix.cpp implements it for Linux and other POSIX systems,
// PortWindows.cpp for Windows; the build compiles exactly one of them, and
// each holds only what differs between the systems. The rest of the default
// services is portable C++ on top of these calls, and so are the one rule for
// writing (Write.h), which ridconv shares, and the one for reading a whole
// file (Read.h): both link this seam as a static library of their own.
//
// Files are C run-time descriptors on both systems (on Windows those of the
// CRT the library is linked with). Errors are errno values, to be read with
// std::generic_category(), so messages read the same everywhere.
//
// A path is the file's name as bytes on POSIX. On Windows, whose names are
// UTF-16, it is UTF-8, and the file is opened by the name it spells; a path
// that is not valid UTF-8 names no file and fails with EILSEQ, which POSIX
// file functions never give.

#include <cstddef>
#include <string>

namespace vORNcommon {
namespace port {

// The descriptor of the process's standard error.
constexpr int kStandardError = 2;

// An identifier of the calling thread as the system's own tools show it (the
// kernel thread id on Linux, the thread id on Windows).
// REQUIRES: never fails; cheap enough to call for every trace record.
[[nodiscard]] long currentThreadId() noexcept;

// Opens `path` for appending, creating it if needed (readable and writable
// by everyone the umask allows). The descriptor is not inherited by child
// processes and is never one of the standard descriptors 0, 1 and 2, even
// when the process was started with one of them closed. A directory fails
// with EISDIR. Returns 0 and sets `fd`, or returns the errno value of the
// failure and leaves `fd` alone.
// REQUIRES: `path` holds no NUL byte.
[[nodiscard]] int openForAppend(const std::string& path, int& fd) noexcept;

// One write system call of up to `size` bytes at `data` to `fd`, the bytes
// as they are: no line-end translation, whatever mode the descriptor is in.
// Returns 0 and sets `written` to how many went out (which may be 0), or
// returns the errno value of the failure (EINTR and EAGAIN included: the
// rule for those is writeAll's, in Write.h). Leaves errno as it found it.
// REQUIRES: size > 0.
[[nodiscard]] int writeOnce(int fd, const char* data, std::size_t size,
                            std::size_t& written) noexcept;

// Waits until `fd`, which its owner made non-blocking, takes more bytes.
// Returns 0, EINTR when a signal cut the wait short, or the errno value of
// the failure. Leaves errno as it found it.
[[nodiscard]] int waitUntilWritable(int fd) noexcept;

// Whether `size` more bytes written to `fd` stay within the process's file
// size limit (RLIMIT_FSIZE), which applies to regular files alone: 0 when
// they do (or no limit applies), EFBIG when the write would cross it. A
// write that crosses it is cut short by the system, and one that starts at
// it raises SIGXFSZ, which ends the process unless it is ignored: a host's
// signal dispositions are its own, so a write that would cross the limit is
// not made at all. Leaves errno as it found it.
[[nodiscard]] int checkFileSizeLimit(int fd, std::size_t size) noexcept;

// Removes the last `size` bytes written to `fd`, when it is a regular file
// that still ends where those bytes ended: nothing was appended after them,
// by this process or another. The next write lands where they started.
// Returns whether they were removed. Leaves errno as it found it.
[[nodiscard]] bool takeBack(int fd, std::size_t size) noexcept;

// Opens `path` for reading. The descriptor is not inherited by child
// processes and is never one of the standard descriptors 0, 1 and 2. A
// directory fails with EISDIR, on opening or on the first read. Returns 0 and
// sets `fd`, or returns the errno value of the failure and leaves `fd` alone.
// Throws std::bad_alloc when there is no memory for the system's form of the
// name.
// REQUIRES: `path` holds no NUL byte.
[[nodiscard]] int openForReading(const std::string& path, int& fd);

// One read system call of up to `size` bytes of `fd` into `buffer`, the bytes
// as they are. Returns 0 and sets `count` to how many were read (0 at the end
// of the file), or returns the errno value of the failure (EINTR included:
// the rule for it is readWholeFile's, in Read.h). Leaves errno as it found it.
// REQUIRES: size > 0.
[[nodiscard]] int readOnce(int fd, char* buffer, std::size_t size, std::size_t& count) noexcept;

// Closes a descriptor that openForAppend or openForReading returned.
void close(int fd) noexcept;

// Whether the descriptors `fd` and `other` are open on the same regular file
// (the same device and inode on POSIX, the same volume and file index on
// Windows), so that writing through both would make two writers at two
// offsets. False for pipes, terminals and devices, which have no offset to
// get wrong, and when either descriptor cannot tell. Leaves errno as it
// found it.
[[nodiscard]] bool sameFile(int fd, int other) noexcept;

// Keeps the module (shared library, DLL) whose code or data holds `address`
// loaded for the rest of the process, whatever its host unloads (dlclose,
// FreeLibrary): for the callbacks a host hands over, which are called for
// as long as the process runs. Returns whether `address` lies in a module,
// now pinned; false for the heap, the stack or code made at run time, which
// no module holds. Leaves errno as it found it.
[[nodiscard]] bool pinModuleHolding(const void* address) noexcept;

}  // namespace port
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_PORT_PORT_H_
