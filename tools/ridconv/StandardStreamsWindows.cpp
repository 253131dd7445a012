// The standard streams on Windows. Pipes and files are read and written
// blocking, and a console read returns a line at a time, so nothing waits for
// readiness.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "ExitStatus.h"
#include "Interruptions.h"
#include "InterruptionsWindows.h"
#include "StandardStreams.h"

namespace ridconv {
namespace {

// A closed standard stream takes NUL, opened so that the stream's own
// direction fails.
void occupyIfClosed(int fd, int accessMode) {
  // -2: the descriptor exists but the process was started without a stream
  // for it.
  const intptr_t handle = ::_get_osfhandle(fd);
  if (handle != -1 && handle != -2) return;
  const int opened = ::_open("NUL", accessMode | _O_BINARY);
  if (opened < 0 || opened == fd) return;
  ::_dup2(opened, fd);
  ::_close(opened);
}

[[nodiscard]] bool isConsole(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR;
}

[[nodiscard]] unsigned int clampedSize(std::size_t size) {
  return static_cast<unsigned int>(size < (std::size_t{1} << 30) ? size : std::size_t{1} << 30);
}

}  // namespace

void prepareStandardStreams() {
  occupyIfClosed(kStandardInput, _O_WRONLY);
  occupyIfClosed(kStandardOutput, _O_RDONLY);
  occupyIfClosed(kStandardError, _O_RDONLY);
  for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) ::_setmode(fd, _O_BINARY);
}

std::size_t readSome(int fd, char* buffer, std::size_t size) {
  if (interrupted()) return 0;
  const int count = ::_read(fd, buffer, clampedSize(size));
  if (count > 0) return static_cast<std::size_t>(count);
  // Ctrl-C ends a console read with nothing read: give the handler a
  // moment to say so, rather than take it for the end of the input.
  if (isConsole(fd)) awaitInterruption(200);
  if (interrupted() || count == 0) return 0;
  throw std::system_error(errno, std::generic_category());
}

bool inputReady(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return true;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A probe that fails says nothing about the pipe (under wine it fails
      // on an anonymous pipe that is merely empty), so it counts as "not
      // ready": what is converted is written before the read, which may
      // wait. At worst, for a pipe whose writer has gone, that is one flush
      // before a read that returns at once.
      if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return false;
      return available > 0;
    }
    case FILE_TYPE_CHAR:
      return false;  // a console waits for a line
    default:
      return true;
  }
}

void endOutputClosed() { std::exit(kExitOutputClosed); }

}  // namespace ridconv
