// The tests' system calls on Linux.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "TestPort.h"

extern char** environ;

namespace test_port {

std::string makeTempDir(const std::string& prefix) {
  // mkdtemp replaces the six X's in place, so it needs a writable string, and the same string then
  // holds the path of the directory made.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

std::time_t utcSeconds(std::tm utc) { return ::timegm(&utc); }

void setTimeZone(const char* zone) {
  if (zone != nullptr) {
    ::setenv("TZ", zone, 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

StderrRedirect::StderrRedirect(const std::string& path) {
  const int capture = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (capture < 0) return;
  // The copy of the old descriptor 2 is both what the destructor restores and the sign of success:
  // a failed open or dup leaves it negative, and descriptor 2 is then not touched.
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ >= 0) ::dup2(capture, STDERR_FILENO);
  ::close(capture);
}

StderrRedirect::~StderrRedirect() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

void* loadLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every function the library needs at once, so a missing one fails here with a
  // message rather than at its first call.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) error = ::dlerror();
  return library;
}

void* findSymbol(void* library, const char* name) { return ::dlsym(library, name); }

bool unloadLibrary(void* library, std::string& error) {
  if (::dlclose(library) == 0) return true;
  error = ::dlerror();
  return false;
}

bool replacedAllocatorReachesLibraries() { return true; }

bool makeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "mkfifo " + path);
  }
  return true;
}

bool namesAreUtf16() { return false; }

int runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& workDir, const std::string& inPath, const std::string& outPath,
               const std::string& errPath) {
  std::vector<std::string> argv = args;
  // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn; the
  // null pointer at the end marks the end of the list.
  std::vector<char*> argp;
  for (std::string& arg : argv) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto attach = [&](int fd, const std::string& path, int flags) {
    if (path.empty()) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), flags, 0600);
    }
  };
  attach(STDIN_FILENO, inPath, O_RDONLY);
  attach(STDOUT_FILENO, outPath, O_WRONLY | O_CREAT | O_TRUNC);
  attach(STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC);
  // File actions run in the child in the order they were added. The streams are opened before this
  // change of directory, so relative stream paths are resolved from the caller's directory, not
  // from `workDir`.
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so the result itself is the
  // code to throw.
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), program);

  int wstatus = 0;
  // A signal handled in this process can cut the wait short with EINTR; the child is still running
  // then, so the wait is taken up again.
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

std::string fullDevicePath() { return "/dev/full"; }

bool staysClosedDuring(int fd, const std::function<void()>& action) {
  // The copy is numbered 3 or higher, so it cannot land on another standard descriptor that
  // happens to be closed, and close-on-exec keeps it out of programs that `action` starts.
  const int saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  bool closed = false;
  try {
    action();
    // Opening a file takes the lowest free number, so one opened by `action` could land on `fd`.
    // This has to be asked before `fd` is restored below, after which it is open in any case.
    closed = ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
  } catch (...) {
    ::dup2(saved, fd);
    ::close(saved);
    throw;
  }
  ::dup2(saved, fd);
  ::close(saved);
  return closed;
}

bool fileIsOpen(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return false;
  DIR* descriptors = ::opendir("/proc/self/fd");
  if (descriptors == nullptr)
    throw std::system_error(errno, std::generic_category(), "/proc/self/fd");
  bool open = false;
  while (const dirent* entry = ::readdir(descriptors)) {
    struct stat target {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    // stat follows the link to the open file itself, and device and inode together identify it, so
    // a file opened under another name or through a symbolic link is still found. The test on the
    // first character skips "." and "..".
    if (entry->d_name[0] != '.' && ::stat(link.c_str(), &target) == 0 &&
        target.st_dev == file.st_dev && target.st_ino == file.st_ino) {
      open = true;
    }
  }
  ::closedir(descriptors);
  return open;
}

}  // namespace test_port
