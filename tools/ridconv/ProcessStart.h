#ifndef RIDCONV_PROCESS_START_H_
#define RIDCONV_PROCESS_START_H_

// The start of the process, the one step of a run that differs between
// POSIX (ProcessStartPosix.cpp) and Windows (ProcessStartWindows.cpp): the
// entry point in main.cpp takes its arguments as its system gives them and
// hands them to startProcess, which returns them as ridconv reads them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
// Windows gives a program its arguments in UTF-16 through wmain, which the C
// run-time calls when ridconv is linked with -municode; main would get them
// in the ANSI code page. No header declares wmain.
#define RIDCONV_MAIN wmain
int wmain(int argc, wchar_t** argv);
#else
// POSIX gives a program its arguments as bytes.
#define RIDCONV_MAIN main
#endif

namespace ridconv {

// One argument as the entry point gets it.
#ifdef _WIN32
using SystemArgument = wchar_t*;
#else
using SystemArgument = char*;
#endif

struct CommandLineArguments {
  // Argument 0 is the program's name. Each is the bytes it was given as on
  // POSIX, its UTF-8 on Windows.
  std::vector<std::string> values;
  // Windows only: the position of the first argument that is no valid
  // UTF-16 (it holds a surrogate outside a pair), which no UTF-8 can carry.
  std::optional<std::size_t> notUnicode;
};

// Takes the entry point's arguments and makes the process ready to run: its
// standard streams safe (prepareStandardStreams), its interruptions caught
// (catchInterruptions) and, on Windows, the console showing UTF-8.
// REQUIRES: called first in the entry point, before any file is opened or
// any thread started.
[[nodiscard]] CommandLineArguments startProcess(int argc, SystemArgument argv[]);

}  // namespace ridconv

#endif  // RIDCONV_PROCESS_START_H_
