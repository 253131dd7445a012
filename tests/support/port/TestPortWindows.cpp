// The tests' system calls on Windows.

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "TestPort.h"

namespace test_port {
namespace {

[[nodiscard]] std::string lastErrorText() {
  return std::to_string(::GetLastError()) + " (Win32 error)";
}

// The UTF-16 of the UTF-8 `text`, in which a surrogate may also stand on its
// own (WTF-8), so that a test can spell any UTF-16 string.
[[nodiscard]] std::wstring widen(const std::string& text) {
  std::wstring wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::uint32_t codePoint = lead;
    // The lead byte gives the length of the sequence and the top bits of the code point. The tests
    // go from the highest range down, so each needs only a lower bound; a continuation byte, 0x80
    // to 0xBF, cannot start a character.
    if (lead >= 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if (lead >= 0x80) {
      throw std::invalid_argument("not UTF-8: " + text);
    }
    // A sequence cut off by the end of the text is refused here, before the loop below reads its
    // bytes.
    if (text.size() - i < length) throw std::invalid_argument("not UTF-8: " + text);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw std::invalid_argument("not UTF-8: " + text);
      // Each continuation byte adds six bits. For "\xed\xa0\x80" the value goes from 0xD to 0x360
      // to 0xD800, a surrogate that is deliberately let through and becomes one unit below.
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    i += length;
    if (codePoint >= 0x10000) {
      // Above U+FFFF the value is split into two surrogates of ten bits each: U+1F600 leaves
      // 0xF600, which gives 0xD83D and 0xDE00.
      codePoint -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(codePoint);
    }
  }
  return wide;
}

// Quotes one argument so that the C run-time of the child splits it back
// out unchanged: backslashes are literal except before a quote.
void appendQuotedArgument(std::wstring& commandLine, const std::wstring& arg) {
  if (!commandLine.empty()) commandLine += L' ';
  // An empty argument needs its quotes too: without them it would leave only a space, and the
  // child would see one argument fewer.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += arg;
    return;
  }
  commandLine += L'"';
  // The loop has no end condition of its own because a run of backslashes must be counted before
  // it is known whether a quote, another character or the end follows.
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      commandLine.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // Doubling keeps the backslashes themselves, and one more escapes the quote: a single
      // backslash before a quote becomes three.
      commandLine.append(backslashes * 2 + 1, L'\\');
    } else {
      commandLine.append(backslashes, L'\\');
    }
    commandLine += *it;
  }
  commandLine += L'"';
}

// A handle the child inherits, on the file `path`; none for an empty path.
[[nodiscard]] HANDLE openInheritable(const std::string& path, bool forWriting) {
  if (path.empty()) return nullptr;
  // TRUE makes the handle inheritable; without it the child could not use the handle, even when
  // named in its startup information.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE file =
      ::CreateFileW(widen(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                    forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), path);
  }
  return file;
}

}  // namespace

std::string makeTempDir(const std::string& prefix) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::error_code error;
    // When the name is already taken, create_directory returns false, and the next attempt draws
    // another number, so a directory that exists is never handed out as new.
    if (std::filesystem::create_directory(candidate, error)) return candidate.u8string();
  }
  throw std::runtime_error("cannot create a temporary directory");
}

long currentThreadId() { return static_cast<long>(::GetCurrentThreadId()); }

std::time_t utcSeconds(std::tm utc) { return ::_mkgmtime(&utc); }

void setTimeZone(const char* zone) {
  ::_putenv_s("TZ", zone != nullptr ? zone : "");
  ::_tzset();
}

StderrRedirect::StderrRedirect(const std::string& path) {
  const int capture = ::_wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                               _S_IREAD | _S_IWRITE);
  if (capture < 0) return;
  // As on POSIX, `saved_` stays negative unless the old descriptor was copied, and the destructor
  // restores only what was saved.
  saved_ = ::_dup(2);
  if (saved_ >= 0) ::_dup2(capture, 2);
  ::_close(capture);
}

StderrRedirect::~StderrRedirect() {
  if (saved_ < 0) return;
  ::_dup2(saved_, 2);
  ::_close(saved_);
}

void* loadLibrary(const std::string& path, std::string& error) {
  const HMODULE library = ::LoadLibraryA(path.c_str());
  if (library == nullptr) error = "LoadLibrary " + path + ": " + lastErrorText();
  return reinterpret_cast<void*>(library);
}

void* findSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

bool unloadLibrary(void* library, std::string& error) {
  if (::FreeLibrary(static_cast<HMODULE>(library))) return true;
  error = "FreeLibrary: " + lastErrorText();
  return false;
}

bool replacedAllocatorReachesLibraries() { return false; }

bool makeFifo(const std::string&) { return false; }

bool namesAreUtf16() { return true; }

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& workDir, const std::string& inPath, const std::string& outPath,
               const std::string& errPath) {
  std::wstring commandLine;
  // args[0] opens the command line as the name the child sees; the file to run is passed to
  // CreateProcessW separately, so the two may differ.
  for (const std::string& arg : args) appendQuotedArgument(commandLine, widen(arg));

  const HANDLE input = openInheritable(inPath, false);
  const HANDLE output = openInheritable(outPath, true);
  const HANDLE error = openInheritable(errPath, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // With this flag the three handles are taken as given, so a null one starts the child without
  // that stream instead of with this process's own.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // The command line is passed through data() because CreateProcessW may write to it. The TRUE
  // lets the child inherit the stream handles.
  const BOOL started =
      ::CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, widen(workDir).c_str(), &startup, &process);
  // Kept before the handles are closed, since a later system call may overwrite the thread's last
  // error.
  const DWORD startError = ::GetLastError();
  // The child has handles of its own by now, so these are closed whether or not it started, ahead
  // of the throw below.
  for (const HANDLE handle : {input, output, error}) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  if (!started)
    throw std::system_error(static_cast<int>(startError), std::system_category(), program);

  ::WaitForSingleObject(process.hProcess, INFINITE);
  // The code is final only after the wait above; a process still running would report
  // STILL_ACTIVE.
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

// Windows has no such device. Under wine, though, "/dev/full" on the drive
// that maps the root of the Linux file system (Z:) is Linux's own: it is
// taken, by its full path, when a write to it fails as a full disk does.
std::string fullDevicePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetFullPathNameW(L"/dev/full", MAX_PATH, path, nullptr);
  // A length of MAX_PATH or more is the size the buffer would have needed, and `path` then holds
  // no usable result.
  if (length == 0 || length >= MAX_PATH) return "";
  const HANDLE device = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return "";
  DWORD written = 0;
  // Opening the path proves nothing, as an ordinary file could be there, so one byte is written.
  // The error is read only when that write failed, and before CloseHandle can change it.
  const bool refused =
      !::WriteFile(device, "x", 1, &written, nullptr) &&
      (::GetLastError() == ERROR_DISK_FULL || ::GetLastError() == ERROR_HANDLE_DISK_FULL);
  ::CloseHandle(device);
  return refused ? std::filesystem::path(path).u8string() : "";
}

bool staysClosedDuring(int fd, const std::function<void()>& action) {
  const int saved = ::_dup(fd);
  ::_close(fd);
  bool closed = false;
  try {
    action();
    // A result of -1 means that no file is open on `fd`. It is taken before the descriptor is put
    // back, which would hide the answer.
    closed = ::_get_osfhandle(fd) == -1;
  } catch (...) {
    ::_dup2(saved, fd);
    ::_close(saved);
    throw;
  }
  ::_dup2(saved, fd);
  ::_close(saved);
  return closed;
}

bool fileIsOpen(const std::string& path) {
  // Opening without sharing fails while any other handle is open on the file.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a sharing violation means that the file is open; any other failure, such as a missing
  // file, gives false.
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  ::CloseHandle(file);
  return false;
}

}  // namespace test_port
