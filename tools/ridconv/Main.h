#ifndef RIDCONV_MAIN_H_
#define RIDCONV_MAIN_H_

// ridconv's main, the same on every system. The entry point that calls it is
// the one file per system that takes the arguments from it: MainPosix.cpp
// (main, arguments as bytes) and MainWindows.cpp (wmain, arguments in UTF-16,
// converted to UTF-8).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ridconv {

struct CommandLineArguments {
  // Argument 0 is the program's name. Each is the bytes it was given as on
  // POSIX, its UTF-8 on Windows.
  std::vector<std::string> values;
  // Windows only: the position of the first argument that is no valid
  // UTF-16 (it holds a surrogate outside a pair), which no UTF-8 can carry.
  std::optional<std::size_t> notUnicode;
};

// Runs ridconv on `arguments` and returns its exit status (or ends the
// process as an interrupted run or a closed output ends it).
int runRidconv(const CommandLineArguments& arguments);

}  // namespace ridconv

#endif  // RIDCONV_MAIN_H_
