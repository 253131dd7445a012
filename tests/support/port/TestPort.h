#ifndef PRIDC_TESTS_SUPPORT_PORT_TEST_PORT_H_
#define PRIDC_TESTS_SUPPORT_PORT_TEST_PORT_H_

// What the tests need of the operating system. TestPortPosix.cpp implements
// it for Linux, TestPortWindows.cpp for Windows; every test is written
// against this header alone.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace test_port {

// Creates a new, empty directory under the system's temporary directory,
// its name starting with `prefix`, and returns its path. Throws
// std::runtime_error when it cannot.
[[nodiscard]] std::string makeTempDir(const std::string& prefix);

// The id the default trace service writes for the calling thread.
[[nodiscard]] long currentThreadId();

// The time_t of the UTC calendar time `utc` (timegm, _mkgmtime).
[[nodiscard]] std::time_t utcSeconds(std::tm utc);

// Sets the time zone of the C library (TZ) to `zone`, or back to the
// system's when `zone` is null.
void setTimeZone(const char* zone);

// Points the process's standard error (descriptor 2) at the file `path`,
// created or truncated, for the lifetime of the object.
class StderrRedirect {
 public:
  explicit StderrRedirect(const std::string& path);
  ~StderrRedirect();
  StderrRedirect(const StderrRedirect&) = delete;
  StderrRedirect& operator=(const StderrRedirect&) = delete;

  [[nodiscard]] bool ok() const { return saved_ >= 0; }

 private:
  int saved_ = -1;
};

// A shared library loaded at run time (dlopen, LoadLibrary).
// Returns null and sets `error` when it cannot be loaded.
[[nodiscard]] void* loadLibrary(const std::string& path, std::string& error);
// The address of the exported symbol `name` (as the linker spells it), or null.
[[nodiscard]] void* findSymbol(void* library, const char* name);
// Unloads; returns false and sets `error` when the system refuses.
[[nodiscard]] bool unloadLibrary(void* library, std::string& error);

// Whether an operator new that a test program replaces is also the one the
// shared libraries it loads call. True with ELF's symbol resolution; false
// for DLLs, which bind to the C++ run-time's own.
[[nodiscard]] bool replacedAllocatorReachesLibraries();

// Creates a named pipe (FIFO) at `path`, which blocks whoever opens it for
// reading. Returns false where the system has no such thing (Windows), and
// throws std::system_error when creating one fails.
bool makeFifo(const std::string& path);

// True where file names and program arguments are UTF-16 (Windows): a
// program gets its arguments as UTF-8, and a path that is not valid UTF-8
// names no file. False where they are bytes (POSIX).
[[nodiscard]] bool namesAreUtf16();

// Runs `program` with `args` (args[0] is the program name it sees) in the
// directory `workDir`, its standard input read from the file `inPath` and
// its standard output and error written to the files `outPath` and
// `errPath`; an empty path starts it without that stream (the descriptor
// closed on POSIX, no handle on Windows). Arguments and paths are bytes on
// POSIX and UTF-8 on Windows, where the program gets them in UTF-16; there a
// surrogate encoded on its own (as WTF-8 does: "\xed\xa0\x80" for U+D800)
// stays a lone surrogate, so that a test can give a program an argument that
// is no valid UTF-16. Waits for it and returns its exit
// status, or -1 when it did not exit normally (a signal). Throws std::system_error when it cannot
// start.
[[nodiscard]] int runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workDir, const std::string& inPath,
                             const std::string& outPath, const std::string& errPath);

// The path of a device that refuses every write with ENOSPC (/dev/full), or
// an empty string where the system has none (Windows, unless it runs under
// wine). Tests ask through PRIDC_FULL_DEVICE_OR_SKIP (TestFiles.h).
[[nodiscard]] std::string fullDevicePath();

// Runs `action` with the standard descriptor `fd` (0, 1 or 2) closed, then
// puts it back. Returns true when `fd` was still closed after `action`: no
// file that `action` opened took its place.
[[nodiscard]] bool staysClosedDuring(int fd, const std::function<void()>& action);

// Whether the file at `path` is open: some descriptor of this process refers
// to it (Linux), or some handle keeps it from being opened without sharing
// (Windows).
[[nodiscard]] bool fileIsOpen(const std::string& path);

}  // namespace test_port

#endif  // PRIDC_TESTS_SUPPORT_PORT_TEST_PORT_H_
