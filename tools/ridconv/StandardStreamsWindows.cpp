// The standard streams and interruptions on Windows, and ridconv's entry
// point there. Pipes and files are read and written blocking, and a console
// read returns a line at a time, so nothing waits for readiness; Ctrl-C,
// Ctrl-Break and closing the console are interruptions.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <system_error>

#include "ExitStatus.h"
#include "StandardStreams.h"

namespace ridconv {
namespace {

std::atomic<bool> g_interrupted{false};
// Set with the flag: a console read that Ctrl-C cut short can return before
// the handler, which runs on a thread of its own, has set the flag.
HANDLE g_interruptedEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (g_interrupted.exchange(true)) return FALSE;  // the second one: the default ends the process
  if (g_interruptedEvent != nullptr) ::SetEvent(g_interruptedEvent);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The console is going away and ends the process when this returns:
  // meanwhile the main thread finishes its line and exits.
  ::Sleep(INFINITE);
  return TRUE;
}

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
  g_interruptedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

std::size_t readSome(int fd, char* buffer, std::size_t size) {
  if (g_interrupted) return 0;
  const int count = ::_read(fd, buffer, clampedSize(size));
  if (count > 0) return static_cast<std::size_t>(count);
  // Ctrl-C ends a console read with nothing read: give the handler a
  // moment to say so, rather than take it for the end of the input.
  if (isConsole(fd) && g_interruptedEvent != nullptr) {
    ::WaitForSingleObject(g_interruptedEvent, 200);
  }
  if (g_interrupted || count == 0) return 0;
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

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned count = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
    for (; process != 0; process &= process - 1) ++count;
  }
  return count > 0 ? count : 1;
}

bool interrupted() { return g_interrupted; }

void startThreadsWithoutInterrupts(const std::function<void()>& startThreads) {
  // The console handler runs on a thread of its own; no thread takes it.
  startThreads();
}

void endInterrupted() { std::exit(kExitInterrupted); }

void endOutputClosed() { std::exit(kExitOutputClosed); }

}  // namespace ridconv

// ridconv's entry point on Windows. Windows gives a program its arguments in
// UTF-16; main would get them in the ANSI code page, which has no character
// for most of them ("NE=名" would arrive as "NE=?"). ridconv takes them as
// they are (wmain, linked with -municode, so the C run-time splits the command
// line as it does for main) and converts them to UTF-8 once: from here on,
// values, file names and messages are the same bytes as on Linux, and the
// default services open files by their UTF-16 names.
//
// wmain also keeps ridconv out of ACE's entry point, which ace/OS_main.h makes
// of a main on Windows; ACE then sets itself up when it is first used, as in
// any host of the library with its own main.

namespace {

// The UTF-8 of `text`; false when it holds a surrogate outside a pair.
[[nodiscard]] bool toUtf8(const wchar_t* text, std::string& utf8) {
  utf8.clear();
  const std::size_t length = std::wcslen(text);
  if (length == 0) return true;
  if (length > INT_MAX / 3) return false;
  const int wideLength = static_cast<int>(length);
  const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, nullptr,
                                         0, nullptr, nullptr);
  if (size <= 0) return false;
  utf8.resize(static_cast<std::size_t>(size));
  return ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, utf8.data(), size,
                               nullptr, nullptr) == size;
}

UINT g_consoleOutputCodePage = 0;

void restoreConsoleOutputCodePage() { ::SetConsoleOutputCP(g_consoleOutputCodePage); }

// Results and messages are UTF-8; a console shows them as such only with its
// output code page set to UTF-8. The console outlives ridconv and belongs to
// whoever started it, so its own code page is put back at exit.
void useUtf8Console() {
  const UINT current = ::GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8) return;  // no console, or UTF-8 already
  if (!::SetConsoleOutputCP(CP_UTF8)) return;
  g_consoleOutputCodePage = current;
  std::atexit(restoreConsoleOutputCodePage);
}

}  // namespace

// The entry point that -municode has the C run-time call, with the arguments
// in UTF-16. No header declares it.
int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  ridconv::CommandLineArguments arguments;
  arguments.values.resize(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!toUtf8(argv[i], arguments.values[at]) && i > 0 && !arguments.notUnicode) {
      arguments.notUnicode = at;
    }
  }
  useUtf8Console();
  return ridconv::runRidconv(arguments);
}
