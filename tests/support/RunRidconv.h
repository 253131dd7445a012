#ifndef PRIDC_TESTS_SUPPORT_RUN_RIDCONV_H_
#define PRIDC_TESTS_SUPPORT_RUN_RIDCONV_H_

// Runs the built ridconv as a user would, with files for its standard
// streams, in a scratch directory of its own.

#include <string>
#include <vector>

#include "TestFiles.h"

namespace ridconv_test {

using pridc_test::readFile;
using pridc_test::TempDir;

struct Result {
  int status = -1;  // exit status; -1 when ridconv did not exit normally
  std::string out;
  std::string err;
};

// A standard stream ridconv is started without (its out or err is then "").
enum class Closed { kNone, kStdin, kStdout, kStderr };

// Runs ridconv with `args`, `input` as its stdin, in `dir`; "@DIR@" in an
// argument stands for the directory's path.
[[nodiscard]] Result runRidconv(const TempDir& dir, std::vector<std::string> args,
                                const std::string& input = "", Closed closed = Closed::kNone);

// The lines of `text`, each without its "\n".
[[nodiscard]] std::vector<std::string> lines(const std::string& text);

}  // namespace ridconv_test

#endif  // PRIDC_TESTS_SUPPORT_RUN_RIDCONV_H_
